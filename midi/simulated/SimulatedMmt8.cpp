/*
 * Parses incoming bytes one at a time into SysEx messages, replaces the memory with each dump that
 * loads, then ignores input for the deaf time. The parser's state outlives a call, so a message
 * may arrive in pieces over several Receive calls. One mutex guards memory, parser and counters,
 * and the getters return copies.
 */
#include "midi/simulated/SimulatedMmt8.h"

#include "model/ImageCodec.h"
#include "sysex/SysexFile.h"

#include <algorithm>

namespace {

// Longer than any dump the device's memory can produce; anything longer is dropped.
constexpr size_t kLongestMessage = 80000;

} // namespace

CSimulatedMmt8::CSimulatedMmt8() = default;

bool CSimulatedMmt8::LoadMemoryFile(const std::string& path, std::string& message) {
    // Loading into a local first leaves the memory as it was when the file is refused, and keeps
    // the file reading outside the lock.
    CMmt8Document loaded;
    if (!LoadSysexFile(loaded, path, message))
        return false;
    std::lock_guard guard(lock);
    memory = loaded;
    return true;
}

std::vector<uint8_t> CSimulatedMmt8::GetDump() {
    std::lock_guard guard(lock);
    return EncodeDump(memory);
}

CMmt8Document CSimulatedMmt8::GetMemory() {
    std::lock_guard guard(lock);
    return memory;
}

void CSimulatedMmt8::SetDeafTime(std::chrono::milliseconds time) {
    std::lock_guard guard(lock);
    deafTime = time;
}

void CSimulatedMmt8::SetOnLoaded(std::function<void(const std::vector<uint8_t>&)> callback) {
    std::lock_guard guard(lock);
    onLoaded = std::move(callback);
}

CSimulatedMmt8::Stats CSimulatedMmt8::GetStats() {
    std::lock_guard guard(lock);
    return stats;
}

void CSimulatedMmt8::Receive(std::span<const uint8_t> bytes) {
    std::vector<std::vector<uint8_t>> loadedDumps;
    std::function<void(const std::vector<uint8_t>&)> notify;
    {
        std::lock_guard guard(lock);
        for (uint8_t b : bytes) {
            // Real-time bytes may fall inside a SysEx message, so they are dropped before they can
            // end it or be counted.
            if (b >= 0xF8)
                continue;
            // After a dump has loaded, the rest of the same span can already fall in this time. A
            // message that starts in it stays lost to its end, since its F0 was not kept.
            if (std::chrono::steady_clock::now() < deafUntil) {
                ++stats.lostBytes;
                inMessage = false;
                incoming.clear();
                continue;
            }
            if (b == 0xF0) {
                inMessage = true;
                incoming.assign(1, b);
                continue;
            }
            if (!inMessage) {
                ++stats.lostBytes;
                continue;
            }
            if (b >= 0x80 && b != 0xF7) {
                // Any other status byte ends a SysEx message unfinished.
                inMessage = false;
                incoming.clear();
                ++stats.ignoredMessages;
                continue;
            }
            incoming.push_back(b);
            if (incoming.size() > kLongestMessage) {
                inMessage = false;
                incoming.clear();
                ++stats.ignoredMessages;
                continue;
            }
            if (b != 0xF7)
                continue;
            inMessage = false;
            // The comparison reads as many bytes as the header has, so the length is tested first.
            const bool rightHeader =
                incoming.size() > sizeof kDumpHeader &&
                std::equal(std::begin(kDumpHeader), std::end(kDumpHeader), incoming.begin());
            CMmt8Document loaded;
            std::string message;
            if (rightHeader && LoadSysexData(loaded, incoming, message)) {
                memory = loaded;
                ++stats.loadedDumps;
                deafUntil = std::chrono::steady_clock::now() + deafTime;
                loadedDumps.push_back(incoming);
            } else {
                ++stats.ignoredMessages;
            }
            incoming.clear();
        }
        notify = onLoaded;
    }
    // Called without the lock, so the callback may use the device's own methods, which take it.
    if (notify) {
        for (const auto& dump : loadedDumps)
            notify(dump);
    }
}
