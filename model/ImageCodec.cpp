/*
 * Both functions turn the size or content of a memory image into what leaves the program: the
 * framed message for the device, and the line that shows memory use.
 */
#include "model/ImageCodec.h"

#include "model/Mmt8Document.h"
#include "model/SevenBitPacking.h"
#include "streams/Format.h"

#include <algorithm>

std::vector<uint8_t> EncodeDump(const CMmt8Document& document) {
    // Kept between calls: a fresh image of this size costs page faults each time.
    static thread_local std::vector<uint8_t> image;
    document.EncodeImage(image);
    std::vector<uint8_t> message(sizeof kDumpHeader + GetPackedSize(image.size()) + 1);
    std::copy(std::begin(kDumpHeader), std::end(kDumpHeader), message.begin());
    PackInto(GetPackingPath(), image, message.data() + sizeof kDumpHeader);
    message.back() = 0xF7;
    return message;
}

std::string GetMemoryText(uint32_t imageSize, bool* exceeds) {
    const bool over = imageSize > kUsableCapacity;
    if (exceeds != nullptr)
        *exceeds = over;
    // Returning here also keeps the subtraction below from wrapping: the image is then at most the
    // device's whole memory.
    if (over)
        return Format("Size %d bytes, exceeds %s memory capacity by %d bytes",
                      static_cast<int>(imageSize), kDeviceName,
                      static_cast<int>(imageSize - kUsableCapacity));
    // An image of 530 bytes gives 100%; one of 64176 bytes gives 8000 / 63726, rounded down to 0%.
    return Format("Memory available: %u%%",
                  (kDeviceMemorySize - imageSize) * 100 / (kDeviceMemorySize - kEmptyImageSize));
}
