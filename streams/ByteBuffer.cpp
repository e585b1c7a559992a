/*
 * Keeps appended bytes in one malloc block, with size counting the used part and capacity the
 * allocated part. Growth happens in Write alone, which the copying members also go through, so a
 * copy is sized by its contents and not by the source's capacity.
 */
#include "streams/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

CByteBuffer::CByteBuffer(const void* bytes, uint32_t length) {
    Write(bytes, length);
}

CByteBuffer::CByteBuffer(const CByteBuffer& other) {
    Write(other.data, other.size);
}

// The source is left empty with a null block, so its destructor frees nothing and it can be filled
// again.
CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : data(std::exchange(other.data, nullptr)), capacity(std::exchange(other.capacity, 0)),
      size(std::exchange(other.size, 0)) {}

CByteBuffer& CByteBuffer::operator=(const CByteBuffer& other) {
    // Without this check, self-assignment would empty the buffer before copying from it.
    if (this != &other) {
        SetEmpty();
        Write(other.data, other.size);
    }
    return *this;
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
    if (this != &other) {
        Free();
        data = std::exchange(other.data, nullptr);
        capacity = std::exchange(other.capacity, 0);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

CByteBuffer::~CByteBuffer() {
    Free();
}

// The bytes must not lie in this buffer, since realloc may move the block before they are copied.
bool CByteBuffer::Write(const void* bytes, uint32_t n) {
    if (n == 0)
        return true;
    if (data == nullptr || uint64_t{size} + n > capacity) {
        // Small buffers grow by 255, larger ones by a quarter, to keep appends amortised.
        uint64_t grow = capacity <= 1020 ? 255 : capacity / 4 + 255;
        if (n > grow)
            grow = n;
        // With size 250, capacity 255 and n = 10, the new capacity is 250 + 255 = 505.
        const uint64_t newCapacity = uint64_t{size} + grow;
        if (newCapacity > UINT32_MAX)
            return false;
        auto* block = static_cast<uint8_t*>(std::realloc(data, newCapacity));
        if (block == nullptr)
            return false;
        // Stored only after the null check, because a failed realloc leaves the old block
        // allocated and still owned here.
        data = block;
        capacity = static_cast<uint32_t>(newCapacity);
    }
    std::memcpy(data + size, bytes, n);
    size += n;
    return true;
}

void CByteBuffer::Free() {
    std::free(data);
    data = nullptr;
    capacity = 0;
    size = 0;
}
