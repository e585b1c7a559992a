#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

// Lock-free byte queue for one writer and one reader, one of them the JACK process callback.
// Nothing here allocates or blocks once it is built.
class CByteRing {
public:
    // capacity is rounded up to a power of two.
    explicit CByteRing(size_t capacity) {
        size_t size = 1;
        while (size < capacity)
            size <<= 1;
        data.resize(size);
        mask = size - 1;
    }

    size_t ReadSpace() const {
        return head.load(std::memory_order_acquire) - tail.load(std::memory_order_relaxed);
    }
    size_t WriteSpace() const {
        return data.size() -
               (head.load(std::memory_order_relaxed) - tail.load(std::memory_order_acquire));
    }

    size_t Write(const uint8_t* bytes, size_t n) {
        const size_t w = head.load(std::memory_order_relaxed);
        n = std::min(n, WriteSpace());
        const size_t start = w & mask;
        const size_t first = std::min(n, data.size() - start);
        std::memcpy(data.data() + start, bytes, first);
        std::memcpy(data.data(), bytes + first, n - first);
        head.store(w + n, std::memory_order_release);
        return n;
    }

    size_t Peek(uint8_t* bytes, size_t n) const {
        const size_t r = tail.load(std::memory_order_relaxed);
        n = std::min(n, ReadSpace());
        const size_t start = r & mask;
        const size_t first = std::min(n, data.size() - start);
        std::memcpy(bytes, data.data() + start, first);
        std::memcpy(bytes + first, data.data(), n - first);
        return n;
    }

    void Advance(size_t n) {
        tail.store(tail.load(std::memory_order_relaxed) + n, std::memory_order_release);
    }

    size_t Read(uint8_t* bytes, size_t n) {
        n = Peek(bytes, n);
        Advance(n);
        return n;
    }

private:
    std::vector<uint8_t> data;
    size_t mask = 0;
    std::atomic<size_t> head{0}; // bytes ever written
    std::atomic<size_t> tail{0}; // bytes ever read
};
