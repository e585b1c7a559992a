#include "model/ImageCodec.h"

#include "model/Mmt8Document.h"
#include "streams/Format.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

uint64_t BigEndian(uint64_t value) {
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(value);
    return value;
}

uint64_t LittleEndian(uint64_t value) {
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(value);
    return value;
}

} // namespace

size_t Unpack7Bit(std::span<const uint8_t> packed, size_t count, uint8_t* image) {
    if (count > packed.size())
        count = packed.size();
    const uint8_t* p = packed.data();
    size_t written = 0;
    size_t i = 0;
    // Eight packed bytes carry 56 bits: gather them and store them as seven bytes (the room
    // GetUnpackedSize gives lets each group store eight).
    for (; i + 8 <= count; i += 8, written += 7) {
        uint64_t in;
        std::memcpy(&in, p + i, 8);
        in = LittleEndian(in);
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k)
            bits |= (in >> (8 * k) & 0x7F) << (57 - 7 * k);
        const uint64_t out = BigEndian(bits);
        std::memcpy(image + written, &out, 8);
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

namespace {

size_t PackedSize(size_t imageSize) {
    return (imageSize * 8 + 6) / 7;
}

// Packs the image into out, which has room for PackedSize bytes.
void PackInto(std::span<const uint8_t> image, uint8_t* out) {
    const uint8_t* in = image.data();
    size_t i = 0;
    // Seven image bytes make eight packed ones; each group reads eight while one is left over.
    for (; i + 8 <= image.size(); i += 7, out += 8) {
        uint64_t bits;
        std::memcpy(&bits, in + i, 8);
        bits = BigEndian(bits);
        uint64_t word = 0;
        for (int k = 0; k < 8; ++k)
            word |= (bits >> (57 - 7 * k) & 0x7F) << (8 * k);
        word = LittleEndian(word);
        std::memcpy(out, &word, 8);
    }
    for (; i + 7 <= image.size(); i += 7, out += 8) {
        uint64_t bits = 0;
        for (int k = 0; k < 7; ++k)
            bits = bits << 8 | in[i + k];
        for (int k = 0; k < 8; ++k)
            out[k] = static_cast<uint8_t>(bits >> (49 - 7 * k) & 0x7F);
    }
    // The last piece is filled with zero bits on the right.
    uint32_t bits = 0;
    int held = 0;
    for (; i < image.size(); ++i) {
        bits = (bits << 8 | in[i]) & 0x7FFF;
        held += 8;
        *out++ = static_cast<uint8_t>(bits >> (held - 7) & 0x7F);
        held -= 7;
    }
    if (held > 0)
        *out = static_cast<uint8_t>(bits << (7 - held) & 0x7F);
}

} // namespace

std::vector<uint8_t> Pack7Bit(std::span<const uint8_t> image) {
    std::vector<uint8_t> packed(PackedSize(image.size()));
    PackInto(image, packed.data());
    return packed;
}

std::vector<uint8_t> EncodeDump(const CMmt8Document& document) {
    const std::vector<uint8_t> image = document.EncodeImage();
    std::vector<uint8_t> message(sizeof kDumpHeader + PackedSize(image.size()) + 1);
    std::copy(std::begin(kDumpHeader), std::end(kDumpHeader), message.begin());
    PackInto(image, message.data() + sizeof kDumpHeader);
    message.back() = 0xF7;
    return message;
}

std::string GetMemoryText(uint32_t imageSize, bool* exceeds) {
    const bool over = imageSize > kUsableCapacity;
    if (exceeds != nullptr)
        *exceeds = over;
    if (over)
        return Format("Size %d bytes, exceeds Alesis MMT8 memory capacity by %d bytes",
                      static_cast<int>(imageSize), static_cast<int>(imageSize - kUsableCapacity));
    return Format("Memory available: %u%%",
                  (kDeviceMemorySize - imageSize) * 100 / (kDeviceMemorySize - kEmptyImageSize));
}
