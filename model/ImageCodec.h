#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CMmt8Document;

// The device as the program's texts name it.
constexpr const char* kDeviceName = "Alesis MMT8";
// The device's memory for its image: device addresses 0x0400..0xFEFF.
constexpr uint32_t kDeviceMemorySize = 64256;
// What a dump may fill of it. The firmware builds an empty part record just below its free
// memory when it leaves song mode or selects an empty part; with fewer than 80 bytes free that
// record runs past the end of its RAM and corrupts other parts.
constexpr uint32_t kUsableCapacity = kDeviceMemorySize - 80;
// Size of the image of an empty memory: the system block and song 99's empty record.
constexpr uint32_t kEmptyImageSize = 530;
// Device address of image offset 0.
constexpr uint32_t kImageBase = 0x400;
// The signature that opens the device's dump message.
inline constexpr uint8_t kDumpHeader[5] = {0xF0, 0x00, 0x00, 0x0E, 0x00};

// Unpacks count packed bytes into image, which has room for GetUnpackedSize(count) bytes. The
// byte at packed[count], when present, completes the last image byte of a short final group.
// Returns the number of image bytes written: 7 * (count / 8) + count % 8.
size_t Unpack7Bit(std::span<const uint8_t> packed, size_t count, uint8_t* image);
// Room Unpack7Bit may need for count packed bytes.
size_t GetUnpackedSize(size_t count);
// Packs the image 7 bits a byte, most significant first: ceil(8m / 7) bytes.
std::vector<uint8_t> Pack7Bit(std::span<const uint8_t> image);

// The dump message: F0 00 00 0E 00, the packed image, F7.
std::vector<uint8_t> EncodeDump(const CMmt8Document& document);

// The status text for an image of the given size; exceeds tells whether it is over the usable
// capacity. The percentage free counts the whole memory, so a memory at capacity shows 0%.
std::string GetMemoryText(uint32_t imageSize, bool* exceeds = nullptr);
