#pragma once

// The base of the MIDI input and output devices: buffers, messages, the worker thread and the
// driver notifications over the port interface.

#include "midi/MidiPort.h"
#include "streams/ByteBuffer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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
    virtual ~CPointerRing() = default;
    virtual void Allocate(uint32_t count);
    virtual void Release();
    virtual void Clear();
    virtual bool Push(MidiHeader* item);
    virtual bool Pop(MidiHeader*& item);

private:
    void ReleaseLocked();
    std::vector<MidiHeader*> storage;
    size_t readPosition = 0;
    size_t writePosition = 0;
    std::mutex lock;
};

class CMidiDevice {
public:
    explicit CMidiDevice(CMidiPortList& ports);
    virtual ~CMidiDevice();
    CMidiDevice(const CMidiDevice&) = delete;
    CMidiDevice& operator=(const CMidiDevice&) = delete;

    uint32_t GetNumDevs();
    int32_t FindDevice(const std::string& name);
    bool GetDeviceName(uint32_t port, std::string& name);
    std::string GetLastErrorText();
    std::string GetErrorText(uint32_t code);
    bool IsOpen() const { return handle.load() != nullptr; }
    bool OpenByName(const std::string& name);
    virtual bool Open(uint32_t port);
    virtual bool Close() = 0;
    virtual bool Reset() = 0;
    bool PrepareBuffer(CMidiBuffer& buffer);
    bool UnprepareBuffer(CMidiBuffer& buffer);
    // Called from the driver callback after every notification has been handled.
    virtual void OnMidiMessage(uint32_t notification, uintptr_t param1, uintptr_t param2);

    void FreeMessages();
    uint32_t GetLastError() const { return lastError.load(); }
    // The name of the open port, empty when closed.
    std::string GetPortName() const;
    // The size of each buffer, in order.
    std::vector<uint32_t> GetBufferCapacities();

    uint32_t bufferSize = 1024;
    uint32_t bufferCount = 16;

protected:
    virtual void ThreadProc() = 0;
    virtual void HandleNotification(IMidiConnection* from, uint32_t notification, uintptr_t param1);

    bool StartThread();
    bool StopThread();
    void WakeThread();
    void AllocateBuffers();
    void FreeBuffers();
    CMidiBuffer* FindFreeBuffer();
    // The driver's close and the wait for its notification.
    bool CloseHandle();
    // Sleeps, but wakes as soon as the worker is told to end.
    void SleepUnlessStopping(uint32_t milliseconds);
    bool StopRequested() const { return stopRequested.load() != 0; }
    void SetLastError(uint32_t code) { lastError.store(code); }

    CMidiPortList& ports;
    std::thread thread;
    std::atomic<bool> workerRunning{false};
    CAutoResetEvent wakeEvent;
    std::atomic<uint32_t> stopRequested{0};
    std::vector<std::unique_ptr<CMidiBuffer>> buffers;
    std::vector<std::unique_ptr<CMidiMessage>> messages;
    std::recursive_mutex lock;
    std::atomic<uint32_t> lastError{0};
    std::string errorText;
    std::atomic<IMidiConnection*> handle{nullptr};

private:
    static void Callback(IMidiConnection* from, uint32_t notification, void* context,
                         uintptr_t param1, uintptr_t param2);
    bool WaitForHandle(IMidiConnection* wanted);

    std::mutex stopLock;
    std::condition_variable stopSignal;
    mutable std::mutex nameLock;
    std::string portName;
};
