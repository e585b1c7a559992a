#pragma once

#include "streams/ByteBuffer.h"

#include <cstdint>
#include <string>

// A byte buffer with a read position: the typed little-endian carrier of clipboard data.
// A get that would read past the end consumes nothing and fails the stream: every get after
// it does nothing, so a chain of gets is checked once, at its end.
class CStream : public CByteBuffer {
public:
    CStream() = default;
    CStream(const void* bytes, uint32_t length);

    bool IsStoring() const { return !loading; }

    CStream& PutU8(uint8_t value);
    CStream& PutU32(uint32_t value);
    CStream& PutString(const std::string& text);
    CStream& PutBlob(const CByteBuffer& other);

    CStream& GetU8(uint8_t& value);
    CStream& GetU32(uint32_t& value);
    CStream& GetString(std::string& text);
    CStream& GetBlob(CByteBuffer& other);

    // False, and the stream failed, when fewer than cb bytes are left or it failed before.
    bool CheckBufferOverrun(uint32_t cb);
    bool Failed() const { return !message.empty(); }
    // Why the stream failed: "CStream::CheckBufferOverrun: buffer overrun, cb=%d\n".
    const std::string& GetMessage() const { return message; }
    // Loads from a copy of the bytes, from their start, no longer failed.
    void SetLoadData(const void* bytes, uint32_t n);
    void Rewind() { position = 0; }
    uint32_t GetPosition() const { return position; }

private:
    uint32_t position = 0;
    bool loading = false;
    std::string message; // of the first overrun
};
