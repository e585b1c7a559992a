#pragma once

#include "midi/simulated/SimulatedMmt8.h"
#include "midi/virtual/VirtualPort.h"

#include <condition_variable>
#include <thread>

inline constexpr const char* kSimulatedMmt8Name = "Simulated MMT-8";

// The simulated device as an in-process port pair: shortly after the program starts receiving
// from it, it sends its dump (as if the user had pressed the device's buttons); what the
// program sends to it goes to the device's input.
class CSimulatedMmt8Port : public CVirtualPort {
public:
    explicit CSimulatedMmt8Port(
        std::chrono::milliseconds aSendAfter = std::chrono::milliseconds(300));
    ~CSimulatedMmt8Port() override;

    CSimulatedMmt8& Device() { return device; }
    // Sends the dump now, on the port's own thread.
    void PressDumpButtons();
    // Number of dumps sent so far.
    uint32_t GetDumpsSent();

    void OnStarted() override;

protected:
    void OnReceived(std::span<const uint8_t> bytes) override;

private:
    void Run();

    CSimulatedMmt8 device;
    const std::chrono::milliseconds sendAfter;
    std::mutex lock;
    std::condition_variable changed;
    std::chrono::steady_clock::time_point sendAt{};
    bool sendPending = false;
    bool stopping = false;
    uint32_t dumpsSent = 0;
    std::thread worker;
};
