#include "model/ImageCodec.h"

#include "model/Mmt8Document.h"
#include "streams/Format.h"

size_t Unpack7Bit(std::span<const uint8_t> packed, size_t count, uint8_t* image) {
    if (count > packed.size())
        count = packed.size();
    const uint8_t* p = packed.data();
    size_t written = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (int k = 0; k < 7; ++k)
            image[written++] = static_cast<uint8_t>(p[i + k] << (k + 1) | p[i + k + 1] >> (6 - k));
    }
    const size_t rest = count - i;
    for (size_t k = 0; k < rest; ++k) {
        // The last byte takes its low bits from the look-ahead byte, when there is one.
        const uint8_t next = i + k + 1 < packed.size() ? p[i + k + 1] : 0;
        image[written++] = static_cast<uint8_t>(p[i + k] << (k + 1) | next >> (6 - k));
    }
    return written;
}

size_t GetUnpackedSize(size_t count) {
    return (count / 8 + 1) * 7;
}

std::vector<uint8_t> Pack7Bit(std::span<const uint8_t> image) {
    std::vector<uint8_t> packed((image.size() * 8 + 6) / 7);
    uint8_t* out = packed.data();
    uint32_t bits = 0;
    int held = 0;
    for (uint8_t byte : image) {
        bits = (bits << 8 | byte) & 0x7FFF;
        held += 8;
        *out++ = static_cast<uint8_t>(bits >> (held - 7) & 0x7F);
        held -= 7;
        if (held == 7) {
            *out++ = static_cast<uint8_t>(bits & 0x7F);
            held = 0;
        }
    }
    if (held > 0)
        *out++ = static_cast<uint8_t>(bits << (7 - held) & 0x7F);
    return packed;
}

std::vector<uint8_t> EncodeDump(const CMmt8Document& document) {
    const std::vector<uint8_t> image = document.EncodeImage();
    const std::vector<uint8_t> packed = Pack7Bit(image);
    std::vector<uint8_t> message;
    message.reserve(sizeof kDumpHeader + packed.size() + 1);
    message.insert(message.end(), std::begin(kDumpHeader), std::end(kDumpHeader));
    message.insert(message.end(), packed.begin(), packed.end());
    message.push_back(0xF7);
    return message;
}

std::string GetMemoryText(uint32_t imageSize, bool* exceeds) {
    const bool over = imageSize > kDeviceCapacity;
    if (exceeds != nullptr)
        *exceeds = over;
    if (over)
        return Format("Size %d bytes, exceeds Alesis MMT8 memory capacity by %d bytes",
                      static_cast<int>(imageSize), static_cast<int>(imageSize - kDeviceCapacity));
    return Format("Memory available: %u%%",
                  (kDeviceCapacity - imageSize) * 100 / (kDeviceCapacity - kEmptyImageSize));
}
