/*
 * Gives the MIDI tests polling, sample SysEx messages and a set of in-process ports. A rig puts
 * the ports into one backend, which both port lists share, and the devices open ports by name from
 * those lists. A test then opens a device, sends through a port or a transfer, and polls until the
 * other threads have caught up.
 */
#pragma once

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/simulated/SimulatedMmt8Port.h"
#include "midi/virtual/VirtualBackend.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace test {

// Polls until the condition holds; false after the (generous) limit.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The condition is tested before the clock, so it runs at least once, and success during
        // the last sleep still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A SysEx message of the given size: F0, a counting payload, F7.
inline std::vector<uint8_t> Message(size_t size, uint8_t first = 0x01) {
    // The size must be at least 2, for F0 and F7. The mask keeps the payload below 0x80:
    // Message(4) gives F0 02 03 F7.
    std::vector<uint8_t> bytes(size);
    bytes.front() = 0xF0;
    for (size_t i = 1; i + 1 < size; ++i)
        bytes[i] = static_cast<uint8_t>((first + i) & 0x7F);
    bytes.back() = 0xF7;
    return bytes;
}

// In-process ports: "Cable" (a plain port the test drives) and the simulated MMT-8, unpaced.
struct VirtualRig {
    // The order of these members matters: the lists take the backend, and the devices take the
    // lists.
    std::shared_ptr<IVirtualBackend> backend = CreateVirtualBackend();
    std::shared_ptr<CVirtualPort> cable = std::make_shared<CVirtualPort>("Cable");
    std::shared_ptr<CSimulatedMmt8Port> mmt8 =
        std::make_shared<CSimulatedMmt8Port>(std::chrono::milliseconds(20));
    CMidiPortList inputs{MidiDirection::Input, {backend}};
    CMidiPortList outputs{MidiDirection::Output, {backend}};
    CMidiInDevice in{inputs};
    CMidiOutDevice out{outputs};

    VirtualRig() {
        backend->AddPort(cable);
        backend->AddPort(mmt8);
        mmt8->Device().SetDeafTime(std::chrono::milliseconds(0));
    }
    ~VirtualRig() {
        cable->AbortSend();
        mmt8->AbortSend();
        if (in.IsOpen())
            in.Close();
        if (out.IsOpen())
            out.Close();
    }

    // Both devices on the simulated MMT-8, sending without pauses.
    bool OpenMmt8() {
        if (!in.OpenByName(kSimulatedMmt8Name) || !out.OpenByName(kSimulatedMmt8Name))
            return false;
        out.sysexDelay = 0;
        out.bufferDelay = 0;
        return true;
    }

    std::vector<std::vector<uint8_t>> Messages() {
        std::vector<std::vector<uint8_t>> list;
        // The bytes are copied inside the visit; returning true goes on to the next message.
        in.VisitMessages([&](const CMidiMessage& message) {
            list.emplace_back(message.bytes.Bytes().begin(), message.bytes.Bytes().end());
            return true;
        });
        return list;
    }
};

} // namespace test
