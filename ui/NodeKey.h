#pragma once

#include "model/Clipboard.h"

#include <cstdint>

// A tree node: its kind in the low 16 bits, the part or song number in the high 16 bits.
constexpr uint32_t MakeNodeKey(uint32_t kind, uint32_t index) {
    return kind | index << 16;
}
constexpr uint32_t NodeKind(uint32_t key) {
    return key & 0xFFFF;
}
constexpr uint32_t NodeIndex(uint32_t key) {
    return key >> 16;
}
