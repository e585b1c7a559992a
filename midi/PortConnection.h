#pragma once

// Buffer handling shared by the backends: an input connection that fills the buffers handed
// to it from a byte stream, and an output connection that sends buffers on a thread of its own,
// both on a base that prepares, takes and gives back the buffers alike.

#include "midi/MidiPort.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

// How long a driver call may wait for the other side before it gives up.
inline constexpr std::chrono::milliseconds kDriverWait{3000};

class CPortConnection : public IMidiConnection {
public:
    CPortConnection(IMidiBackend& aBackend, MidiCallback aCallback);

    IMidiBackend& Backend() override { return backend; }
    MidiResult Prepare(MidiHeader& header) override;
    MidiResult Unprepare(MidiHeader& header) override;

protected:
    // Checks a buffer handed over and marks it as with the driver; Ok when it is taken.
    MidiResult Take(MidiHeader& header); // under lock
    // Marks the buffer as done and gives it back with the notification.
    void GiveBack(MidiHeader& header, MidiNotification notification); // under lock
    void Notify(const MidiEvent& event) { callback(*this, event); }   // under lock

    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;

private:
    IMidiBackend& backend;
    MidiCallback callback;
};

class CInputConnection : public CPortConnection {
public:
    using CPortConnection::CPortConnection;

    MidiResult Submit(MidiHeader& header) override;
    MidiResult Start() override;
    MidiResult Reset() override;

    // The backend's receiving thread hands over the bytes that arrived. A buffer holds at most
    // one SysEx message; real-time bytes are dropped. When no buffer is free the bytes wait up
    // to wait for one (not at all for 0) and are lost after that, which the input buffer error
    // notification reports while recording; a SysEx message that begins while not recording
    // is announced by MidiNotification::InUnasked. Returns the number of bytes lost.
    size_t Deliver(std::span<const uint8_t> bytes,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(1000));
    // Bytes the backend itself had to drop while recording.
    void ReportLost(size_t count);
    bool IsStarted();
    // Delivers the open notification.
    void NotifyOpen();
    // Fails while buffers are with the driver; else delivers the close notification (unless
    // told not to), after which no callback is made.
    MidiResult Close(bool notify = true);

protected:
    // Called after Start, outside the connection's lock.
    virtual void OnStarted() {}

private:
    void ReturnHead();             // under lock
    void NotifyLost(size_t count); // under lock

    std::deque<MidiHeader*> pending;
    bool started = false;
};

class COutputConnection : public CPortConnection {
public:
    using CPortConnection::CPortConnection;
    ~COutputConnection() override;

    MidiResult Submit(MidiHeader& header) override;
    MidiResult Start() override { return MidiResult::Ok; }
    MidiResult Reset() override;

    // Starts the sending thread and delivers the open notification; else the thread's reason.
    MidiResult Begin();
    // Stops the sending thread (returning any buffer) and delivers the close notification.
    MidiResult Close();

protected:
    // Sends the bytes; aborted() turns true when the connection is reset or closed. Must not
    // block for longer than a bounded wait. Ok when every byte went out, else the reason.
    virtual MidiResult Transmit(std::span<const uint8_t> bytes,
                                const std::function<bool()>& aborted) = 0;
    // Stops the thread; a subclass calls it first in its destructor.
    void End();
    // Called when a transmission in progress is to stop (a reset or the end): a Transmit that
    // waits for something else is woken here.
    virtual void Interrupt() {}

private:
    void Run();
    void Done(MidiHeader& header, MidiResult result = MidiResult::Ok); // under lock

    std::deque<MidiHeader*> queue;
    MidiHeader* current = nullptr;
    uint64_t resets = 0;
    bool stopping = false;
    std::thread sender;
};
