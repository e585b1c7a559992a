/*
 * Splits a buffer into messages running from F0 to the next F7 and hands each to OnMessage, which
 * the dump reader overrides to unpack and decode it. IsValid looks only at the two ends of the
 * buffer; Walk finds the boundaries in between.
 */
#include "sysex/SysexReader.h"

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
} // namespace

bool CSysexReader::IsValid() const {
    return !bytes.empty() && bytes.front() == kSysexStart && bytes.back() == kSysexEnd;
}

bool CSysexReader::OnMessage(std::span<const uint8_t>) {
    return true;
}

// Stops at the first byte that is not F0, a missing F7 or a refused message, and returns the bytes
// accepted up to there.
uint32_t CSysexReader::Walk() {
    uint32_t consumed = 0;
    std::span<const uint8_t> rest = bytes;
    while (!rest.empty()) {
        if (rest.front() != kSysexStart)
            break;
        const void* end = std::memchr(rest.data(), kSysexEnd, rest.size());
        if (end == nullptr)
            break;
        const size_t length =
            static_cast<size_t>(static_cast<const uint8_t*>(end) - rest.data()) + 1;
        if (!OnMessage(rest.first(length)))
            break;
        consumed += static_cast<uint32_t>(length);
        rest = rest.subspan(length);
    }
    return consumed;
}

bool CMmt8DumpReader::OnMessage(std::span<const uint8_t> message) {
    const size_t length = message.size();
    // The length test comes first, so that bytes 3 and 4 exist when they are compared.
    if (length < 5 || message[3] != kDumpHeader[3] || message[4] != kDumpHeader[4])
        return false;
    // The packed image lies between the header and F7; its last byte serves as look-ahead.
    if (length < 7)
        return false;
    // Five header bytes, the look-ahead byte and F7 make seven: a message of 600 bytes gives a
    // count of 593 and passes 594 bytes, offsets 5 to 598, to Unpack7Bit.
    const size_t count = length - 7;
    std::vector<uint8_t> image(GetUnpackedSize(count));
    const size_t imageSize = Unpack7Bit(message.subspan(5, count + 1), count, image.data());
    // Too short to fill the system block: not a dump the device could have sent.
    if (imageSize < kSystemBlockSize)
        return false;
    std::copy_n(image.begin(), kSystemBlockSize, document.systemBlock.begin());
    document.Decode(std::span<const uint8_t>(image.data(), imageSize));
    return true;
}

// Compares the header only, so a positive answer does not mean that the dump will decode.
std::string IdentifyDump(std::span<const uint8_t> buffer, bool* isDump) {
    if (isDump != nullptr)
        *isDump = false;
    if (buffer.empty() || buffer.front() != kSysexStart)
        return "invalid";
    if (buffer.size() < 6 ||
        !std::equal(std::begin(kDumpHeader), std::end(kDumpHeader), buffer.begin()))
        return "unknown";
    if (isDump != nullptr)
        *isDump = true;
    return "Alesis MMT8";
}
