#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Growable heap block that events, text dumps and MIDI input append to.
class CByteBuffer {
public:
    CByteBuffer() = default;
    CByteBuffer(const void* bytes, uint32_t length);
    CByteBuffer(const CByteBuffer& other);
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(const CByteBuffer& other);
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;
    ~CByteBuffer();

    // False when memory is exhausted; the buffer is then unchanged.
    bool Write(const void* bytes, uint32_t n);
    bool WriteU8(uint8_t value) { return Write(&value, 1); }
    void SetEmpty() { size = 0; }
    void Free();

    uint8_t* GetData() { return data; }
    const uint8_t* GetData() const { return data; }
    uint32_t GetSize() const { return size; }
    uint32_t GetCapacity() const { return capacity; }
    std::span<const uint8_t> Bytes() const { return {data, size}; }

private:
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t size = 0;
};
