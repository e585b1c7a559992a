#pragma once

// The dump's 7-bit packing in two forms that give the same bytes: portable code, and vector
// instructions for processors that have them. Unpack7Bit and Pack7Bit take the fastest form the
// processor runs; the forms are named here so that they can be held against each other.

#include <cstddef>
#include <cstdint>
#include <span>

enum class PackingPath { kPortable, kVector };

// The vector path needs SSSE3; the portable path runs everywhere.
bool IsPackingPathAvailable(PackingPath path);
// The fastest path available.
PackingPath GetPackingPath();

// Unpack7Bit (model/ImageCodec.h) on the given path.
size_t Unpack7Bit(PackingPath path, std::span<const uint8_t> packed, size_t count, uint8_t* image);

// Packed size of an image: ceil(8m / 7).
size_t GetPackedSize(size_t imageSize);
// Packs the image into out, which has room for GetPackedSize bytes.
void PackInto(PackingPath path, std::span<const uint8_t> image, uint8_t* out);
