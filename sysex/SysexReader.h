#pragma once

#include "model/ImageCheck.h"

#include <cstdint>
#include <span>
#include <string>

class CMmt8Document;

// Splits a byte buffer it does not own into SysEx messages, F0 to the next F7, and hands each
// to OnMessage until a message is refused or something else stands between messages.
class CSysexReader {
public:
    explicit CSysexReader(std::span<const uint8_t> aBytes) : bytes(aBytes) {}
    virtual ~CSysexReader() = default;

    // The buffer is not empty, starts with F0 and ends with F7.
    virtual bool IsValid() const;
    // The base accepts every message and does nothing with it.
    virtual bool OnMessage(std::span<const uint8_t> message);
    // Bytes in accepted messages; 0 means nothing was accepted.
    virtual uint32_t Walk();

protected:
    std::span<const uint8_t> bytes;
};

// A dump message's image checked against itself, with the message's sizes.
struct DumpCheck {
    ImageCheck image;
    uint32_t size = 0;      // bytes of the message
    uint32_t announced = 0; // bytes of the message its end address names; 0 when unknown
};
// Checks the image that follows the dump header; a message without its F7 counts as cut.
DumpCheck CheckDump(std::span<const uint8_t> message);
// The reason a damaged dump is refused: "It is cut short: N of the M bytes the dump
// announces" or "Its records do not add up: ...".
std::string GetDamageText(const DumpCheck& check);

// What a loader does with a dump whose image does not add up.
enum class DamagedDump { Refuse, Salvage };

// Recognises the device's dump message and decodes it into the document. Each accepted
// message decodes over the document in turn. A damaged dump is refused, or with Salvage
// decoded without the records that are not whole.
class CMmt8DumpReader : public CSysexReader {
public:
    CMmt8DumpReader(std::span<const uint8_t> aBytes, CMmt8Document& aDocument,
                    DamagedDump aDamaged = DamagedDump::Refuse)
        : CSysexReader(aBytes), document(aDocument), damaged(aDamaged) {}
    bool OnMessage(std::span<const uint8_t> message) override;

    // The check of the last dump message seen; its size is 0 while none was.
    const DumpCheck& GetCheck() const { return check; }
    // A dump message was refused, or salvaged, for its damage.
    bool FoundDamage() const { return foundDamage; }

private:
    CMmt8Document& document;
    DamagedDump damaged;
    DumpCheck check;
    bool foundDamage = false;
};

// The line that says why bytes the dump reader refused hold no dump: "It holds no SysEx
// message", "It is a SysEx message from another maker (Yamaha)", or the damage of the dump.
std::string GetRefusalText(std::span<const uint8_t> bytes);

// Names a received buffer: "Alesis MMT8", "unknown" or "invalid"; isDump is set for the first.
std::string IdentifyDump(std::span<const uint8_t> buffer, bool* isDump = nullptr);
