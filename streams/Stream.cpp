/*
 * Writes typed values one after another into the underlying byte buffer and reads them back in the
 * same order. The put methods append through Write, while the get methods ask CheckBufferOverrun
 * first and then advance position. A non-empty message is the failed state itself, so whatever
 * clears it revives the stream.
 */
#include "streams/Stream.h"

#include "streams/Format.h"

#include <cstring>

CStream::CStream(const void* bytes, uint32_t length) : CByteBuffer(bytes, length) {
    loading = bytes != nullptr && length != 0;
}

CStream& CStream::PutU8(uint8_t value) {
    Write(&value, 1);
    return *this;
}

CStream& CStream::PutU32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Write(bytes, 4);
    return *this;
}

CStream& CStream::PutString(const std::string& text) {
    PutU32(static_cast<uint32_t>(text.size()));
    Write(text.data(), static_cast<uint32_t>(text.size()));
    return *this;
}

CStream& CStream::PutBlob(const CByteBuffer& other) {
    PutU32(other.GetSize());
    Write(other.GetData(), other.GetSize());
    return *this;
}

CStream& CStream::GetU8(uint8_t& value) {
    if (CheckBufferOverrun(1))
        value = GetData()[position++];
    return *this;
}

// On failure value keeps what the caller had in it.
CStream& CStream::GetU32(uint32_t& value) {
    if (!CheckBufferOverrun(4))
        return *this;
    const uint8_t* p = GetData() + position;
    value = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    position += 4;
    return *this;
}

CStream& CStream::GetString(std::string& text) {
    uint32_t length = 0;
    // A failed read leaves length at 0, so text ends up empty.
    GetU32(length);
    text.clear();
    if (length != 0 && CheckBufferOverrun(length)) {
        text.assign(reinterpret_cast<const char*>(GetData()) + position, length);
        position += length;
    }
    return *this;
}

CStream& CStream::GetBlob(CByteBuffer& other) {
    uint32_t length = 0;
    GetU32(length);
    // Zero length or an overrun leaves other untouched.
    if (length != 0 && CheckBufferOverrun(length)) {
        other.Write(GetData() + position, length);
        position += length;
    }
    return *this;
}

bool CStream::CheckBufferOverrun(uint32_t cb) {
    if (Failed())
        return false;
    // The sum is taken in 64 bits: position 8 with cb 0xFFFFFFFF would wrap to 7 in 32 bits and
    // pass.
    if (uint64_t{position} + cb <= GetSize())
        return true;
    message = Format("CStream::CheckBufferOverrun: buffer overrun, cb=%lld\n",
                     static_cast<long long>(cb));
    return false;
}

void CStream::SetLoadData(const void* bytes, uint32_t n) {
    position = 0;
    SetEmpty();
    Write(bytes, n);
    loading = true;
    message.clear();
}
