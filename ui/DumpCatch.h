#pragma once

#include "model/Mmt8Document.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A dump the device sent while no Receive ran, as the bar above the panes offers it.
struct CaughtDump {
    std::vector<uint8_t> bytes; // as they arrived
    bool damaged = false;
    // "The device sent its memory (N bytes, 43 parts):", or why it cannot be used.
    std::string text;
    // What it holds, when it is not damaged.
    CMmt8Document document;
};

CaughtDump CatchDump(std::span<const uint8_t> bytes);

inline constexpr const char* kReplaceWithCaughtName = "Replace with the Device's Memory";

// The name Save As proposes for a caught dump at that local time ("20270104-211500"):
// "mmt8-20270104-211500.syx", as the command line's backup station names them.
std::string GetCaughtFileName(const std::string& stamp);
