#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The simulated MMT-8 as a JACK client of its own, with an "in" and an "out" MIDI port: it
// sends its dump a while after a client connects to its output, and loads the dumps that
// arrive on its input.
struct JackDeviceOptions {
    std::string clientName;
    std::string memoryFile; // the device's memory at start; the init data when empty
    std::chrono::milliseconds sendAfter{500};
    std::string saveReceived; // each loaded dump is saved here, byte for byte
    // Bytes left out of each dump sent, as a cable or a full buffer loses them.
    size_t dropAt = 0;
    size_t dropCount = 0;
    // After loading a dump, the device sends its memory back this much later, as a user who
    // starts the dump on it once it has restarted.
    std::optional<std::chrono::milliseconds> sendBackAfter;
    // Each dump sent has this byte of its memory image changed, as a faulty memory would.
    std::optional<size_t> changeByte;
    // How long the device hears nothing after a load, while it restarts.
    std::chrono::milliseconds deafTime{1000};
};

// Runs until stop() turns true. False with a message when the client cannot run.
bool RunJackDevice(const JackDeviceOptions& options, const std::function<bool()>& stop,
                   const std::function<void(const std::string&)>& log, std::string& message);
