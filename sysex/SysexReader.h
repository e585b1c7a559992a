#pragma once

#include <cstdint>
#include <span>
#include <string>

class CMmt8Document;

// Splits a byte buffer it does not own into SysEx messages, F0 to the next F7, and hands each
// to OnMessage until a message is refused or something else stands between messages.
class CSysexReader {
public:
    explicit CSysexReader(std::span<const uint8_t> bytes) : bytes(bytes) {}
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

// Recognises the device's dump message and decodes it into the document. Each accepted
// message decodes over the document in turn.
class CMmt8DumpReader : public CSysexReader {
public:
    CMmt8DumpReader(std::span<const uint8_t> bytes, CMmt8Document& document)
        : CSysexReader(bytes), document(document) {}
    bool OnMessage(std::span<const uint8_t> message) override;

private:
    CMmt8Document& document;
};

// Names a received buffer: "Alesis MMT8", "unknown" or "invalid"; isDump is set for the first.
std::string IdentifyDump(std::span<const uint8_t> buffer, bool* isDump = nullptr);
