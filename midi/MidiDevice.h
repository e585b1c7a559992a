#pragma once

// The base of the MIDI input and output devices: buffers, messages, the worker thread and the
// driver notifications over the port interface.

#include "midi/MidiPort.h"
#include "midi/MidiSettings.h"
#include "streams/ByteBuffer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How long the devices wait for a driver's notification or a worker's exit.
inline constexpr std::chrono::milliseconds kDeviceWait{3000};

// One signal wakes one waiting thread; signals do not accumulate.
class CAutoResetEvent {
public:
    void Signal();
    void Reset();
    // False when the time ran out.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    std::mutex lock;
    std::condition_variable signalled;
    bool set = false;
};

// Wakes the threads that wait for some state to change. The state is checked outside the
// signal's own lock, so a waiter may take any other lock to check it.
class CChangeSignal {
public:
    void Notify();
    // True as soon as done() holds; false when it still does not after the limit.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    std::mutex lock;
    std::condition_variable changed;
    uint64_t changes = 0;
};

struct CMidiBuffer {
    explicit CMidiBuffer(uint32_t size);
    bool IsFree() const { return (header.user.load(std::memory_order_acquire) & 1) != 0; }
    void SetFree(bool free) { header.user.store(free ? 1 : 0, std::memory_order_release); }

    MidiHeader header;
    uint32_t capacity;
    std::unique_ptr<uint8_t[]> data;
};

struct CMidiMessage {
    uint32_t sentOffset = 0;
    CByteBuffer bytes;
    // At least one byte, F0 first and F7 last.
    bool IsComplete() const;
};

// Fixed-capacity queue of buffer references with its own lock.
class CPointerRing {
public:
    void Allocate(uint32_t count);
    void Release();
    void Clear();
    bool Push(MidiHeader* item);
    bool Pop(MidiHeader*& item);

private:
    void ReleaseLocked();
    std::vector<MidiHeader*> storage;
    size_t readPosition = 0;
    size_t writePosition = 0;
    std::mutex lock;
};

class CMidiDevice {
public:
    CMidiDevice(CMidiPortList& aPorts, const MidiNumberSetting& size,
                const MidiNumberSetting& count);
    virtual ~CMidiDevice();
    CMidiDevice(const CMidiDevice&) = delete;
    CMidiDevice& operator=(const CMidiDevice&) = delete;

    uint32_t GetNumDevs();
    int32_t FindDevice(const std::string& name);
    bool GetDeviceName(uint32_t port, std::string& name);
    std::string GetLastErrorText();
    static std::string GetErrorText(MidiResult code) { return GetMidiErrorText(code); }
    bool IsOpen() const { return handle.load() != nullptr; }
    bool OpenByName(const std::string& name);
    virtual bool Open(uint32_t port);
    virtual bool Close() = 0;
    virtual bool Reset() = 0;
    bool PrepareBuffer(CMidiBuffer& buffer);
    bool UnprepareBuffer(CMidiBuffer& buffer);

    void FreeMessages();
    MidiResult GetLastError() const { return lastError.load(); }
    // The name of the open port, empty when closed.
    std::string GetPortName() const;
    // Why the open port stopped working (its MIDI system went away); Ok while it works or when
    // the device is closed.
    MidiResult GetPortFailure() const;
    // The size of each buffer, in order.
    std::vector<uint32_t> GetBufferCapacities();

    // The settings' defaults until OpenDevices applies the settings.
    uint32_t bufferSize;
    uint32_t bufferCount;

protected:
    virtual void ThreadProc() = 0;
    virtual void HandleNotification(IMidiConnection& from, const MidiEvent& event);

    // False, with MidiResult::Timeout, while an earlier worker is still stuck, or with the thread's
    // own reason when no thread can be made.
    bool StartThread();
    // False, with MidiResult::Timeout, when the worker did not end in time; it is then still asked
    // to end and is joined by a later StopThread or at destruction.
    bool StopThread();
    void WakeThread();
    void AllocateBuffers();
    void FreeBuffers();
    CMidiBuffer* FindFreeBuffer();
    // The driver's close and the wait for its notification.
    bool CloseHandle();
    // Pauses the worker, but wakes as soon as it is told to end.
    void SleepUnlessStopping(uint32_t milliseconds);
    bool WaitForWorkerEnd();
    bool StopRequested() const { return stopRequested.load() != 0; }
    void SetLastError(MidiResult code) { lastError.store(code); }

    CMidiPortList& ports;
    std::thread thread;
    std::atomic<bool> workerRunning{false};
    CAutoResetEvent wakeEvent;
    std::atomic<uint32_t> stopRequested{0};
    std::vector<std::unique_ptr<CMidiBuffer>> buffers;
    std::vector<std::unique_ptr<CMidiMessage>> messages;
    std::recursive_mutex lock;
    std::atomic<MidiResult> lastError{MidiResult::Ok};
    std::atomic<IMidiConnection*> handle{nullptr};
    // Notified, never under lock, when the handle, the worker or a buffer changes.
    CChangeSignal stateChanged;

private:
    bool WaitForHandle(IMidiConnection* wanted);

    mutable std::mutex nameLock;
    std::string portName;
};
