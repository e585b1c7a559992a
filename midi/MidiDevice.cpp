/*
 * Supplies the waiting primitives, the buffers, the pointer ring and the common base of a MIDI
 * device. Opening a device goes from the port to its confirmation, then to the buffers and last to
 * the worker thread, and a failing step undoes those before it. The backend confirms opening and
 * closing through HandleNotification, which changes handle and wakes those waiting on
 * stateChanged. The same signal reports the worker's end, so waits for the driver and for the
 * worker are both limited by kDeviceWait.
 */
#include "midi/MidiDevice.h"

#include <new>

void CAutoResetEvent::Signal() {
    std::lock_guard guard(lock);
    set = true;
    signalled.notify_one();
}

void CAutoResetEvent::Reset() {
    std::lock_guard guard(lock);
    set = false;
}

// Waits on the flag and not on the notification itself, so a Signal given before the wait still
// counts. The flag is cleared under the same lock, so one Signal releases one waiter, and several
// given before a wait count as one.
bool CAutoResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    if (!signalled.wait_for(guard, timeout, [&] { return set; }))
        return false;
    set = false;
    return true;
}

void CChangeSignal::Notify() {
    {
        std::lock_guard guard(lock);
        ++changes;
    }
    changed.notify_all();
}

bool CChangeSignal::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The deadline is fixed once, so frequent notifications that leave done() false do not prolong
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard guard(lock);
            // The count is read before done() is asked, so a change in between is not missed: with
            // seen at 5 and a Notify raising changes to 6 after done() said false, the wait below
            // returns at once and done() is asked again.
            seen = changes;
        }
        if (done())
            return true;
        std::unique_lock guard(lock);
        const bool changedInTime =
            changed.wait_until(guard, deadline, [&] { return changes != seen; });
        // done() may take any lock, so never under this one.
        guard.unlock();
        if (!changedInTime)
            return done();
    }
}

CMidiBuffer::CMidiBuffer(uint32_t size) : capacity(size), data(new uint8_t[size]) {
    header.data = data.get();
    SetFree(true);
}

bool CMidiMessage::IsComplete() const {
    const uint32_t size = bytes.GetSize();
    // The size test also keeps size - 1 from wrapping on an empty message. A single byte cannot be
    // both 0xF0 and 0xF7, so a complete message has at least two.
    return size >= 1 && bytes.GetData()[0] == 0xF0 && bytes.GetData()[size - 1] == 0xF7;
}

void CPointerRing::Allocate(uint32_t count) {
    std::lock_guard guard(lock);
    ReleaseLocked();
    // One slot more than asked for, since one stays empty to tell a full ring from an empty one: a
    // count of 4 makes 5 slots, and equal positions mean empty.
    storage.assign(size_t(count) + 1, nullptr);
    readPosition = writePosition = 0;
}

void CPointerRing::Release() {
    std::lock_guard guard(lock);
    ReleaseLocked();
}

void CPointerRing::ReleaseLocked() {
    // Without slots, Push and Pop return false before they reach the modulo, which would otherwise
    // divide by zero.
    storage.clear();
    readPosition = writePosition = 0;
}

void CPointerRing::Clear() {
    std::lock_guard guard(lock);
    readPosition = writePosition = 0;
}

bool CPointerRing::Push(MidiHeader* item) {
    std::lock_guard guard(lock);
    if (storage.empty())
        return false;
    // With 5 slots and writePosition 4, next is 0; if readPosition is 0 too, the ring is full and
    // the item is refused instead of overwriting the oldest.
    const size_t next = (writePosition + 1) % storage.size();
    if (next == readPosition)
        return false;
    storage[writePosition] = item;
    writePosition = next;
    return true;
}

bool CPointerRing::Pop(MidiHeader*& item) {
    std::lock_guard guard(lock);
    if (storage.empty() || readPosition == writePosition)
        return false;
    item = storage[readPosition];
    readPosition = (readPosition + 1) % storage.size();
    return true;
}

CMidiDevice::CMidiDevice(CMidiPortList& aPorts, const MidiNumberSetting& size,
                         const MidiNumberSetting& count)
    : bufferSize(size.defaultValue), bufferCount(count.defaultValue), ports(aPorts) {}

CMidiDevice::~CMidiDevice() {
    // A worker that outlived its bounded stop is still joined here: it uses this object.
    stopRequested = 1;
    // Both signals are needed: the worker may be waiting on wakeEvent or, in SleepUnlessStopping,
    // on stateChanged.
    wakeEvent.Signal();
    stateChanged.Notify();
    if (thread.joinable())
        thread.join();
}

uint32_t CMidiDevice::GetNumDevs() {
    return ports.GetNumDevs();
}

// Returns the first port with exactly this name, or -1. A port whose name cannot be read is
// skipped, but its error stays as the last error.
int32_t CMidiDevice::FindDevice(const std::string& name) {
    const uint32_t count = GetNumDevs();
    for (uint32_t port = 0; port < count; ++port) {
        std::string listedName;
        const MidiResult result = ports.GetDeviceName(port, listedName);
        if (result != MidiResult::Ok) {
            SetLastError(result);
            continue;
        }
        if (listedName == name)
            return static_cast<int32_t>(port);
    }
    return -1;
}

// Leaves name untouched on failure; the last error is set either way, so success clears an older
// one.
bool CMidiDevice::GetDeviceName(uint32_t port, std::string& name) {
    std::string text;
    const MidiResult result = ports.GetDeviceName(port, text);
    SetLastError(result);
    if (result != MidiResult::Ok)
        return false;
    name = text;
    return true;
}

std::string CMidiDevice::GetLastErrorText() {
    return GetErrorText(lastError.load());
}

bool CMidiDevice::OpenByName(const std::string& name) {
    int32_t port = FindDevice(name);
    if (port < 0) {
        // Code 2 unless the port's whole backend is missing: then its own reason.
        const MidiResult reason = ports.GetMissingReason(name);
        // A backend that could not be reached while listing may answer now.
        if (reason == MidiResult::BadPort && !ports.GetListFailures().empty())
            port = FindDevice(name);
        if (port < 0) {
            SetLastError(reason);
            return false;
        }
    }
    return Open(static_cast<uint32_t>(port));
}

bool CMidiDevice::WaitForHandle(IMidiConnection* wanted) {
    return stateChanged.WaitUntil([&] { return handle.load() == wanted; }, kDeviceWait);
}

bool CMidiDevice::Open(uint32_t port) {
    if (IsOpen())
        Close();
    // A worker that never ended would be overwritten by the next one: give it one more
    // chance, and refuse while it is still stuck.
    if (thread.joinable() && !StopThread())
        return false;
    std::string name;
    ports.GetDeviceName(port, name);
    IMidiConnection* opened = nullptr;
    const MidiResult result = ports.Open(
        port,
        [this](IMidiConnection& from, const MidiEvent& event) { HandleNotification(from, event); },
        opened);
    SetLastError(result);
    if (result != MidiResult::Ok)
        return false;
    // A driver that never confirms the open is given up on, not waited for forever.
    if (!WaitForHandle(opened)) {
        ports.Close(opened);
        handle = nullptr;
        SetLastError(MidiResult::Timeout);
        return false;
    }
    {
        std::lock_guard guard(nameLock);
        portName = name;
    }
    // The buffers exist before the worker starts, so ThreadProc finds them from its first step.
    AllocateBuffers();
    if (!StartThread()) {
        // Saved first, because FreeBuffers and CloseHandle set the last error themselves.
        const MidiResult reason = GetLastError();
        // Buffers go before the handle, as UnprepareBuffer needs the open connection to release a
        // prepared header.
        FreeBuffers();
        CloseHandle();
        SetLastError(reason);
        return false;
    }
    return true;
}

// False has two meanings: a refused close leaves the handle as it was, while a close that was
// accepted but not confirmed in time clears it.
bool CMidiDevice::CloseHandle() {
    IMidiConnection* open = handle.load();
    const MidiResult result = ports.Close(open);
    SetLastError(result);
    if (result != MidiResult::Ok)
        return false;
    if (!WaitForHandle(nullptr)) {
        // The driver took the close but never confirmed it: the port is gone all the same.
        handle = nullptr;
        SetLastError(MidiResult::Timeout);
        return false;
    }
    std::lock_guard guard(nameLock);
    portName.clear();
    return true;
}

MidiResult CMidiDevice::GetPortFailure() const {
    IMidiConnection* open = handle.load();
    return open != nullptr ? open->GetFailure() : MidiResult::Ok;
}

std::string CMidiDevice::GetPortName() const {
    std::lock_guard guard(nameLock);
    return portName;
}

bool CMidiDevice::PrepareBuffer(CMidiBuffer& buffer) {
    IMidiConnection* open = handle.load();
    if (open == nullptr) {
        SetLastError(MidiResult::InvalidHandle);
        return false;
    }
    buffer.header.flags = 0;
    const MidiResult result = open->Prepare(buffer.header);
    SetLastError(result);
    return result == MidiResult::Ok;
}

bool CMidiDevice::UnprepareBuffer(CMidiBuffer& buffer) {
    IMidiConnection* open = handle.load();
    MidiResult result = MidiResult::Ok;
    if (open != nullptr)
        result = open->Unprepare(buffer.header);
    else if (buffer.header.flags & kHeaderInQueue)
        result = MidiResult::InvalidHandle;
    SetLastError(result);
    if (result != MidiResult::Ok)
        return false;
    buffer.header.flags = 0;
    return true;
}

void CMidiDevice::HandleNotification(IMidiConnection& from, const MidiEvent& event) {
    switch (event.notification) {
    case MidiNotification::InOpen:
    case MidiNotification::OutOpen:
        // The handle is stored before Notify, so a waiter in WaitForHandle that wakes finds the
        // new value. The call may come while ports.Open is still running; the wait then succeeds
        // at its first check.
        handle = &from;
        stateChanged.Notify();
        break;
    case MidiNotification::InClose:
    case MidiNotification::OutClose:
        handle = nullptr;
        stateChanged.Notify();
        break;
    default:
        break;
    }
}

bool CMidiDevice::StartThread() {
    if (!StopThread())
        return false;
    wakeEvent.Reset();
    // Set before the thread starts: set afterwards, it could overwrite the false of a worker that
    // had already ended, and StopThread would wait for an end that was past.
    workerRunning = true;
    const MidiResult result = StartMidiThread(thread, [this] {
        try {
            ThreadProc();
        } catch (const std::bad_alloc&) {
            // A worker out of memory ends; the device reports it instead of the process.
            SetLastError(MidiResult::NoMemory);
        }
        // Reached both after a normal return and after running out of memory, so WaitForWorkerEnd
        // hears of either.
        workerRunning = false;
        stateChanged.Notify();
    });
    if (result != MidiResult::Ok) {
        // No thread ran, so the lambda that normally clears the flag never did.
        workerRunning = false;
        SetLastError(result);
        return false;
    }
    return true;
}

bool CMidiDevice::WaitForWorkerEnd() {
    return stateChanged.WaitUntil([&] { return !workerRunning.load(); }, kDeviceWait);
}

bool CMidiDevice::StopThread() {
    if (thread.joinable()) {
        stopRequested = 1;
        WakeThread();
        stateChanged.Notify();
        if (!WaitForWorkerEnd()) {
            // The request stays: the worker ends as soon as it can and is joined later.
            SetLastError(MidiResult::Timeout);
            return false;
        }
        // The worker has already reported its end, so this join is short.
        thread.join();
    }
    // Cleared only after the join, so the old worker cannot miss the request and the next one does
    // not start with it set.
    stopRequested = 0;
    wakeEvent.Reset();
    return true;
}

void CMidiDevice::WakeThread() {
    // Without a running worker, a signal would stay set and wake the next one for nothing.
    if (workerRunning.load())
        wakeEvent.Signal();
}

void CMidiDevice::SleepUnlessStopping(uint32_t milliseconds) {
    // Sleeps on stateChanged and not on wakeEvent, so that a wake-up meant for the worker's next
    // wait is not used up here.
    stateChanged.WaitUntil([&] { return StopRequested(); },
                           std::chrono::milliseconds(milliseconds));
}

void CMidiDevice::AllocateBuffers() {
    FreeBuffers();
    std::lock_guard guard(lock);
    for (uint32_t i = 0; i < bufferCount; ++i)
        buffers.push_back(std::make_unique<CMidiBuffer>(bufferSize));
}

void CMidiDevice::FreeBuffers() {
    std::lock_guard guard(lock);
    while (!buffers.empty()) {
        if (buffers.front()->header.flags & kHeaderPrepared)
            UnprepareBuffer(*buffers.front());
        buffers.erase(buffers.begin());
    }
}

void CMidiDevice::FreeMessages() {
    {
        std::lock_guard guard(lock);
        messages.clear();
    }
    // Notified after the lock is released, since a waiter's condition may need that lock.
    stateChanged.Notify();
}

// The buffer is not marked as taken, so two calls in a row can return the same one. It still
// belongs to buffers, and the pointer is valid only until FreeBuffers.
CMidiBuffer* CMidiDevice::FindFreeBuffer() {
    std::lock_guard guard(lock);
    for (auto& buffer : buffers) {
        if (buffer->IsFree())
            return buffer.get();
    }
    return nullptr;
}

std::vector<uint32_t> CMidiDevice::GetBufferCapacities() {
    std::lock_guard guard(lock);
    std::vector<uint32_t> capacities;
    for (const auto& buffer : buffers)
        capacities.push_back(buffer->capacity);
    return capacities;
}
