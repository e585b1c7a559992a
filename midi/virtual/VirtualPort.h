#pragma once

// In-process MIDI ports: a port is something the program can receive from and send to, all
// inside the process. The simulated MMT-8 is one of them.

#include "midi/MidiPort.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CInputConnection;

// MIDI wire rate: 31,250 baud, ten bits a byte.
inline constexpr std::chrono::microseconds kWireByteTime{320};

// Keeps bytes at wire pace: each slice goes out no sooner than the wire could carry it.
class CWirePace {
public:
    void Wait(size_t bytes);

private:
    std::chrono::steady_clock::time_point free{};
};

class CVirtualPort : public std::enable_shared_from_this<CVirtualPort> {
public:
    explicit CVirtualPort(std::string aName);
    virtual ~CVirtualPort();

    const std::string& Name() const { return name; }
    // The port sends bytes to whatever input connections are open on it; the result is the
    // number of bytes that no buffer took. Paced at wire rate when set.
    size_t Send(std::span<const uint8_t> bytes);
    void SetPaced(bool paced);
    // How long the bytes sent wait for a free input buffer before they are lost.
    void SetDeliveryWait(std::chrono::milliseconds wait);
    // Makes a Send in progress stop at its next slice, and every later Send return at once.
    void AbortSend() { sendAborted = true; }
    bool IsPaced();

    // Bytes the program sent to this port, and the size of each buffer they came in.
    std::vector<uint8_t> GetReceived();
    std::vector<uint32_t> GetChunkSizes();
    // When each buffer was handed to the driver.
    std::vector<std::chrono::steady_clock::time_point> GetChunkTimes();
    void NoteHandedOver();
    void ClearReceived();

    // Test knobs: a driver that refuses to start, or that never confirms an open or a close,
    // or whose transmissions fail with the code (Ok: they go through).
    void SetFailStart(bool fail);
    void SetSendFailure(MidiResult code) { sendFailure = code; }
    // A port whose system stopped (Ok: it runs): its connections fail with the code, and it
    // does not open.
    void SetStopped(MidiResult code) { stopped = code; }
    MidiResult Stopped() const { return stopped.load(); }
    void SetSilentOpen(bool silent);
    void SetSilentClose(bool silent);
    bool FailsStart();
    bool OpensSilently();
    bool ClosesSilently();
    // The port plays in time on the output (a test's fake clock); null: it can't.
    void SetTimedOutput(ITimedOutput* output) { timedOutput = output; }
    ITimedOutput* GetTimedOutput() const { return timedOutput.load(); }

    // The program sends one buffer; called on the sending thread of its connection. Ok when
    // it went through.
    MidiResult TakeFromProgram(std::span<const uint8_t> bytes,
                               const std::function<bool()>& aborted);
    void Attach(const std::shared_ptr<CInputConnection>& input);
    void Detach(const CInputConnection* input);
    // The program started receiving from this port.
    virtual void OnStarted() {}

protected:
    // Bytes the program sent; the base keeps them for GetReceived.
    virtual void OnReceived(std::span<const uint8_t> bytes);

private:
    std::atomic<MidiResult> sendFailure{MidiResult::Ok};
    std::atomic<MidiResult> stopped{MidiResult::Ok};
    const std::string name;
    std::mutex lock;
    std::vector<std::shared_ptr<CInputConnection>> inputs;
    std::vector<uint8_t> received;
    std::vector<uint32_t> chunkSizes;
    std::vector<std::chrono::steady_clock::time_point> chunkTimes;
    bool paced = false;
    std::chrono::milliseconds deliveryWait{1000};
    bool failStart = false;
    bool silentOpen = false;
    bool silentClose = false;
    std::atomic<bool> sendAborted{false};
    std::atomic<ITimedOutput*> timedOutput{nullptr};
    std::mutex sendLock; // one sender at a time keeps the wire in order
    CWirePace sendPace;
    CWirePace receivePace;
};
