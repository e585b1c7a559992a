/*
 * Cuts a buffer into SysEx messages, recognises the device's dumps among them and explains why
 * other bytes are refused. Walk finds each message and hands it to OnMessage, which in the dump
 * reader unpacks the image, checks it and decodes it into the document. CheckDump and
 * GetRefusalText use the same unpacking and checking without a document, so their verdicts agree
 * with the reader's. Walk doesn't call IsValid; a caller that needs the whole buffer framed has to
 * ask for that itself.
 */
#include "sysex/SysexReader.h"

#include "model/ImageCodec.h"
#include "model/MidiNames.h"
#include "model/Mmt8Document.h"
#include "model/SevenBitPacking.h"
#include "streams/Format.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;

// Only bytes 3 and 4 are compared, whereas IdentifyDump demands the whole header.
bool HasDumpHeader(std::span<const uint8_t> message) {
    return message.size() >= 5 && message[3] == kDumpHeader[3] && message[4] == kDumpHeader[4];
}

// The image between the header and F7; the byte before F7 serves as look-ahead.
std::vector<uint8_t> UnpackImage(std::span<const uint8_t> message) {
    if (message.size() < 7)
        return {};
    // Takes off 5 header bytes, the look-ahead byte and F7: a 20-byte message has 13 packed bytes,
    // and the span passed on holds 14.
    const size_t count = message.size() - 7;
    std::vector<uint8_t> image(GetUnpackedSize(count));
    // Shrinks the image to the size Unpack7Bit reports, so the checks see no unused tail.
    image.resize(Unpack7Bit(message.subspan(5, count + 1), count, image.data()));
    return image;
}

DumpCheck CheckUnpacked(std::span<const uint8_t> message, std::span<const uint8_t> image) {
    DumpCheck check;
    check.image = CheckImage(image);
    check.size = static_cast<uint32_t>(message.size());
    if (check.image.announced != 0) {
        // The full message length: header, packed image and the closing F7, comparable with
        // check.size.
        check.announced =
            static_cast<uint32_t>(sizeof kDumpHeader + GetPackedSize(check.image.announced) + 1);
    }
    return check;
}

std::string CutShortText(const DumpCheck& check) {
    return Format("It is cut short: %u of the %u bytes the dump announces", check.size,
                  check.announced);
}
} // namespace

bool CSysexReader::IsValid() const {
    // Looks at the two ends only. F0 01 F7 22 F7 passes, though Walk accepts just its first 3
    // bytes and stops at 22.
    return !bytes.empty() && bytes.front() == kSysexStart && bytes.back() == kSysexEnd;
}

bool CSysexReader::OnMessage(std::span<const uint8_t>) {
    return true;
}

uint32_t CSysexReader::Walk() {
    uint32_t consumed = 0;
    std::span<const uint8_t> rest = bytes;
    while (!rest.empty()) {
        if (rest.front() != kSysexStart)
            break;
        const void* end = std::memchr(rest.data(), kSysexEnd, rest.size());
        if (end == nullptr)
            break;
        // The + 1 takes in the F7 itself. A message is thus at least 2 bytes long and the loop
        // always moves forward.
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
    if (!HasDumpHeader(message))
        return false;
    const std::vector<uint8_t> image = UnpackImage(message);
    // Replaced by each dump message, while foundDamage stays set once any of them was damaged.
    check = CheckUnpacked(message, image);
    if (check.image.IsDamaged()) {
        foundDamage = true;
        // Too short to fill the system block: not even salvage has anything to go on.
        if (damaged == DamagedDump::Refuse || image.size() < kSystemBlockSize)
            return false;
    }
    // Reads kSystemBlockSize bytes without a test of its own: the test above covers damaged
    // images, and for the others it relies on CheckImage's verdict.
    std::copy_n(image.begin(), kSystemBlockSize, document.systemBlock.begin());
    document.Decode(image);
    // Comes after Decode, so that it empties what was just decoded from records that aren't whole.
    if (check.image.IsDamaged())
        ClearDamaged(document, check.image);
    return true;
}

DumpCheck CheckDump(std::span<const uint8_t> message) {
    return CheckUnpacked(message, UnpackImage(message));
}

std::string GetDamageText(const DumpCheck& check) {
    switch (check.image.verdict) {
    case ImageCheck::Verdict::CutShort:
        return CutShortText(check);
    case ImageCheck::Verdict::RecordsDoNotAddUp:
        return "Its records do not add up: " + check.image.problem;
    default:
        return {};
    }
}

std::string GetRefusalText(std::span<const uint8_t> bytes) {
    constexpr const char* kNoSysex = "It holds no SysEx message";
    if (bytes.empty() || bytes.front() != kSysexStart)
        return kNoSysex;
    const auto* end =
        static_cast<const uint8_t*>(std::memchr(bytes.data(), kSysexEnd, bytes.size()));
    // Without an F7 the whole buffer is taken as the message, so a cut dump can still be measured.
    const auto message =
        end == nullptr ? bytes : bytes.first(static_cast<size_t>(end - bytes.data()) + 1);
    if (HasDumpHeader(message)) {
        const DumpCheck check = CheckDump(message);
        // Damage is reported only for a closed message. An unclosed one is judged by length first:
        // 499 bytes of an announced 500 give the cut-short text, and if no shortfall is known, the
        // missing F7 is named.
        if (end != nullptr && check.image.IsDamaged())
            return GetDamageText(check);
        if (end == nullptr && check.announced > check.size)
            return CutShortText(check);
        if (end == nullptr)
            return "It is cut short: the F7 that closes its SysEx message is missing";
        // The dump is whole; what follows it is not.
        return "It does not end with a complete SysEx message";
    }
    // Also guards the reads of message[1] and message[2] below.
    if (message.size() < 3)
        return kNoSysex;
    const uint8_t id = message[1];
    if (id == 0x7E || id == 0x7F)
        return "It is a universal SysEx message, not a memory dump";
    // A zero ID byte means that two more bytes complete the maker's ID: F0 00 20 33 ... is shown
    // as "ID 00 20 33".
    if (id == 0x00) {
        if (message.size() >= 4 && message[2] == kDumpHeader[2] && message[3] == kDumpHeader[3])
            return "It is an Alesis SysEx message, not a memory dump";
        return Format("It is a SysEx message from another maker (ID 00 %02X %02X)", message[2],
                      message.size() >= 4 ? message[3] : 0);
    }
    const std::string name = ManufacturerName(id);
    return Format("It is a SysEx message from another maker (%s)",
                  name == "<unknown>" ? Format("ID %02X", id).c_str() : name.c_str());
}

std::string IdentifyDump(std::span<const uint8_t> buffer, bool* isDump) {
    // Cleared first, so every early return reports false.
    if (isDump != nullptr)
        *isDump = false;
    if (buffer.empty() || buffer.front() != kSysexStart)
        return "invalid";
    // The size test must come first, as std::equal reads as many buffer bytes as the header has.
    // Neither the closing F7 nor the image is checked here.
    if (buffer.size() < 6 ||
        !std::equal(std::begin(kDumpHeader), std::end(kDumpHeader), buffer.begin()))
        return "unknown";
    if (isDump != nullptr)
        *isDump = true;
    return kDeviceName;
}
