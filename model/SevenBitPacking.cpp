#include "model/SevenBitPacking.h"

#include "model/ImageCodec.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVANE_X86_VECTOR 1
#endif

namespace {

uint64_t BigEndian(uint64_t value) {
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(value);
    return value;
}

uint64_t LittleEndian(uint64_t value) {
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(value);
    return value;
}

// Unpacks from packed byte `from`, a multiple of 8, on.
size_t UnpackPortable(std::span<const uint8_t> packed, size_t count, size_t from, uint8_t* image) {
    const uint8_t* p = packed.data();
    size_t written = from / 8 * 7;
    size_t i = from;
    // Eight packed bytes carry 56 bits: gather them and store them as seven bytes (the room
    // GetUnpackedSize gives lets each group store eight).
    for (; i + 8 <= count; i += 8, written += 7) {
        uint64_t in;
        std::memcpy(&in, p + i, 8);
        in = LittleEndian(in);
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k)
            bits |= (in >> (8 * k) & 0x7F) << (57 - 7 * k);
        const uint64_t out = BigEndian(bits);
        std::memcpy(image + written, &out, 8);
    }
    const size_t rest = count - i;
    for (size_t k = 0; k < rest; ++k) {
        // The last byte takes its low bits from the look-ahead byte, when there is one.
        const uint8_t next = i + k + 1 < packed.size() ? p[i + k + 1] : 0;
        image[written++] = static_cast<uint8_t>(p[i + k] << (k + 1) | next >> (6 - k));
    }
    return written;
}

// Packs from image byte `from`, a multiple of 7, on.
void PackPortable(std::span<const uint8_t> image, size_t from, uint8_t* out) {
    const uint8_t* in = image.data();
    size_t i = from;
    out += from / 7 * 8;
    // Seven image bytes make eight packed ones; each group reads eight while one is left over.
    for (; i + 8 <= image.size(); i += 7, out += 8) {
        uint64_t bits;
        std::memcpy(&bits, in + i, 8);
        bits = BigEndian(bits);
        uint64_t word = 0;
        for (int k = 0; k < 8; ++k)
            word |= (bits >> (57 - 7 * k) & 0x7F) << (8 * k);
        word = LittleEndian(word);
        std::memcpy(out, &word, 8);
    }
    for (; i + 7 <= image.size(); i += 7, out += 8) {
        uint64_t bits = 0;
        for (int k = 0; k < 7; ++k)
            bits = bits << 8 | in[i + k];
        for (int k = 0; k < 8; ++k)
            out[k] = static_cast<uint8_t>(bits >> (49 - 7 * k) & 0x7F);
    }
    // The last piece is filled with zero bits on the right.
    uint32_t bits = 0;
    int held = 0;
    for (; i < image.size(); ++i) {
        bits = (bits << 8 | in[i]) & 0x7FFF;
        held += 8;
        *out++ = static_cast<uint8_t>(bits >> (held - 7) & 0x7F);
        held -= 7;
    }
    if (held > 0)
        *out = static_cast<uint8_t>(bits << (7 - held) & 0x7F);
}

#ifdef ORVANE_X86_VECTOR

// Two groups of eight packed bytes at a time: pairs of 7-bit pieces join into 14-bit words,
// pairs of words into 28-bit halves, the two halves into the group's 56 bits, whose seven
// bytes are then put in memory order. Returns how many packed bytes it took, a multiple of 16.
__attribute__((target("ssse3"))) size_t UnpackVector(const uint8_t* packed, size_t count,
                                                     uint8_t* image) {
    const __m128i low7 = _mm_set1_epi8(0x7F);
    const __m128i pieceWeights = _mm_set1_epi16(0x0180);    // first * 128 + second
    const __m128i wordWeights = _mm_set1_epi32(0x00014000); // first * 16384 + second
    const __m128i order = _mm_setr_epi8(6, 5, 4, 3, 2, 1, 0, 14, 13, 12, 11, 10, 9, 8, -1, -1);
    size_t i = 0;
    // Each step stores 16 bytes, 14 of them image: GetUnpackedSize leaves room for that.
    for (; i + 16 <= count; i += 16, image += 14) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + i));
        v = _mm_maddubs_epi16(pieceWeights, _mm_and_si128(v, low7));
        v = _mm_madd_epi16(v, wordWeights);
        // The second half's low bits also land above bit 56, where no byte is taken from.
        v = _mm_or_si128(_mm_slli_epi64(v, 28), _mm_srli_epi64(v, 32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(image), _mm_shuffle_epi8(v, order));
    }
    return i;
}

// Two groups of seven image bytes at a time. Piece k of a group lies in the 16 bits of image
// bytes floor(7k / 8) and the one after; multiplying those by a power of two moves the piece to
// the bottom of the high half. Returns how many image bytes it took, a multiple of 14.
__attribute__((target("ssse3"))) size_t PackVector(const uint8_t* image, size_t size,
                                                   uint8_t* out) {
    // Each piece's two bytes, high byte first in memory order, as a 16-bit lane.
    const __m128i first = _mm_setr_epi8(1, 0, 1, 0, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5, -1, 6);
    const __m128i second = _mm_setr_epi8(8, 7, 8, 7, 9, 8, 10, 9, 11, 10, 12, 11, 13, 12, -1, 13);
    // 2^(16 - s) takes the high half of a lane shifted right by s: 9, 2, 3, 4, 5, 6, 7, 8.
    const __m128i shifts =
        _mm_setr_epi16(1 << 7, 1 << 14, 1 << 13, 1 << 12, 1 << 11, 1 << 10, 1 << 9, 1 << 8);
    const __m128i low7 = _mm_set1_epi16(0x7F);
    size_t i = 0;
    // Each step reads 16 bytes and uses 14.
    for (; i + 16 <= size; i += 14, out += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + i));
        const __m128i a = _mm_and_si128(_mm_mulhi_epu16(_mm_shuffle_epi8(v, first), shifts), low7);
        const __m128i b = _mm_and_si128(_mm_mulhi_epu16(_mm_shuffle_epi8(v, second), shifts), low7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
    }
    return i;
}

#else

size_t UnpackVector(const uint8_t*, size_t, uint8_t*) {
    return 0;
}

size_t PackVector(const uint8_t*, size_t, uint8_t*) {
    return 0;
}

#endif

bool UseVector(PackingPath path) {
    return path == PackingPath::kVector && GetPackingPath() == PackingPath::kVector;
}

} // namespace

bool IsPackingPathAvailable(PackingPath path) {
    if (path == PackingPath::kPortable)
        return true;
#ifdef ORVANE_X86_VECTOR
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

PackingPath GetPackingPath() {
    static const PackingPath path = IsPackingPathAvailable(PackingPath::kVector)
                                        ? PackingPath::kVector
                                        : PackingPath::kPortable;
    return path;
}

size_t Unpack7Bit(PackingPath path, std::span<const uint8_t> packed, size_t count, uint8_t* image) {
    if (count > packed.size())
        count = packed.size();
    const size_t from = UseVector(path) ? UnpackVector(packed.data(), count, image) : 0;
    return UnpackPortable(packed, count, from, image);
}

size_t Unpack7Bit(std::span<const uint8_t> packed, size_t count, uint8_t* image) {
    return Unpack7Bit(GetPackingPath(), packed, count, image);
}

size_t GetUnpackedSize(size_t count) {
    return (count / 8 + 1) * 7;
}

size_t GetPackedSize(size_t imageSize) {
    return (imageSize * 8 + 6) / 7;
}

void PackInto(PackingPath path, std::span<const uint8_t> image, uint8_t* out) {
    const size_t from = UseVector(path) ? PackVector(image.data(), image.size(), out) : 0;
    PackPortable(image, from, out);
}

std::vector<uint8_t> Pack7Bit(std::span<const uint8_t> image) {
    std::vector<uint8_t> packed(GetPackedSize(image.size()));
    PackInto(GetPackingPath(), image, packed.data());
    return packed;
}
