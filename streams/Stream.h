#pragma once

#include "streams/ByteBuffer.h"

#include <cstdint>
#include <string>

// A byte buffer with a read position: the typed little-endian carrier of clipboard data.
// Gets that would read past the end throw CStreamException and consume nothing.
class CStream : public CByteBuffer {
public:
    CStream() = default;
    CStream(const void* bytes, uint32_t length);

    bool IsStoring() const { return loading == 0; }

    CStream& PutU8(uint8_t value);
    CStream& PutU32(uint32_t value);
    CStream& PutString(const std::string& text);
    CStream& PutBlob(const CByteBuffer& other);

    CStream& GetU8(uint8_t& value);
    CStream& GetU32(uint32_t& value);
    CStream& GetString(std::string& text);
    CStream& GetBlob(CByteBuffer& other);

    void CheckBufferOverrun(uint32_t cb) const;
    void SetLoadData(const void* bytes, uint32_t n);
    void Rewind() { position = 0; }
    uint32_t GetPosition() const { return position; }

private:
    uint32_t position = 0;
    uint32_t loading = 0;
};
