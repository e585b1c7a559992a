/*
 * Runs one worker thread that waits for a request and sends the device's dump at the time set.
 * Starting to receive and pressing the buttons just set sendPending and sendAt and wake it, so
 * requests made before the dump goes out merge into one.
 */
#include "midi/simulated/SimulatedMmt8Port.h"

CSimulatedMmt8Port::CSimulatedMmt8Port(std::chrono::milliseconds aSendAfter)
    : CVirtualPort(kSimulatedMmt8Name), sendAfter(aSendAfter) {
    worker = std::thread([this] { Run(); });
}

CSimulatedMmt8Port::~CSimulatedMmt8Port() {
    // Without this a paced dump would hold up the join until its last byte.
    AbortSend();
    {
        std::lock_guard guard(lock);
        stopping = true;
        changed.notify_all();
    }
    worker.join();
}

void CSimulatedMmt8Port::OnStarted() {
    std::lock_guard guard(lock);
    sendPending = true;
    sendAt = std::chrono::steady_clock::now() + sendAfter;
    changed.notify_all();
}

void CSimulatedMmt8Port::PressDumpButtons() {
    std::lock_guard guard(lock);
    sendPending = true;
    sendAt = std::chrono::steady_clock::now();
    changed.notify_all();
}

uint32_t CSimulatedMmt8Port::GetDumpsSent() {
    std::lock_guard guard(lock);
    return dumpsSent;
}

void CSimulatedMmt8Port::OnReceived(std::span<const uint8_t> bytes) {
    device.Receive(bytes);
}

void CSimulatedMmt8Port::Run() {
    std::unique_lock guard(lock);
    for (;;) {
        changed.wait(guard, [&] { return stopping || sendPending; });
        if (stopping)
            return;
        if (changed.wait_until(guard, sendAt, [&] { return stopping; }))
            return;
        if (std::chrono::steady_clock::now() < sendAt)
            continue; // sendAt moved on
        // Cleared before sending, so a press during the dump asks for another one.
        sendPending = false;
        // A send can take long, and OnStarted and PressDumpButtons need the lock meanwhile.
        guard.unlock();
        Send(device.GetDump());
        guard.lock();
        ++dumpsSent;
        changed.notify_all();
    }
}
