/*
 * Exposes the first 512 bytes of the linked-in table as a fixed-size view, without copying them.
 */
#include "model/Mmt8Document.h"

#include <cstddef>
#include <cstdint>

// Generated from init_data.bin at build time.
extern const uint8_t kInitDataBytes[];
extern const size_t kInitDataBytesSize;

std::span<const uint8_t, kSystemBlockSize> GetInitData() {
    static_assert(kSystemBlockSize == 512);
    return std::span<const uint8_t, kSystemBlockSize>(kInitDataBytes, kSystemBlockSize);
}
