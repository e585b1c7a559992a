#pragma once

// The behaviour of an Alesis MMT-8 towards dumps, without any port: it holds a memory, sends
// it as its dump message, and loads a complete dump with the right header that arrives on its
// input. After loading it restarts and hears nothing for a while.

#include "model/Mmt8Document.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CSimulatedMmt8 {
public:
    CSimulatedMmt8();

    // Replaces the memory with the dump in the file; false with a message when it is refused.
    bool LoadMemoryFile(const std::string& path, std::string& message);
    // The dump message the device sends.
    std::vector<uint8_t> GetDump();
    CMmt8Document GetMemory();

    // Bytes arriving on the device's MIDI input.
    void Receive(std::span<const uint8_t> bytes);

    void SetDeafTime(std::chrono::milliseconds time);
    // Called with every dump message the device loaded, outside the device's lock.
    void SetOnLoaded(std::function<void(const std::vector<uint8_t>&)> onLoaded);

    struct Stats {
        uint32_t loadedDumps = 0;
        uint32_t ignoredMessages = 0; // other headers, or dumps the device could not load
        uint64_t lostBytes = 0;       // heard while restarting, or outside a message
    };
    Stats GetStats();

private:
    std::mutex lock;
    CMmt8Document memory;
    std::vector<uint8_t> incoming;
    bool inMessage = false;
    std::chrono::steady_clock::time_point deafUntil{};
    std::chrono::milliseconds deafTime{1000};
    std::function<void(const std::vector<uint8_t>&)> onLoaded;
    Stats stats;
};
