#include "midi/PortConnection.h"

namespace {

// Both directions prepare and release buffers alike, each under its own lock.
uint32_t PrepareHeader(MidiHeader& header) {
    if (header.data == nullptr)
        return kMidiInvalidParam;
    header.flags |= kHeaderPrepared;
    return kMidiOk;
}

uint32_t UnprepareHeader(MidiHeader& header) {
    if (header.flags & kHeaderInQueue)
        return kMidiStillPlaying;
    header.flags &= ~kHeaderPrepared;
    return kMidiOk;
}

} // namespace

CInputConnection::CInputConnection(IMidiBackend& backend, MidiCallback callback, void* context)
    : backend(backend), callback(callback), context(context) {}

CInputConnection::~CInputConnection() = default;

uint32_t CInputConnection::Prepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    return PrepareHeader(header);
}

uint32_t CInputConnection::Unprepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    return UnprepareHeader(header);
}

uint32_t CInputConnection::Submit(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (closed)
        return kMidiInvalidHandle;
    if (!(header.flags & kHeaderPrepared))
        return kMidiUnprepared;
    if ((header.flags & kHeaderInQueue) || header.bufferLength == 0)
        return kMidiInvalidParam;
    header.bytesRecorded = 0;
    header.flags = (header.flags | kHeaderInQueue) & ~kHeaderDone;
    pending.push_back(&header);
    changed.notify_all();
    return kMidiOk;
}

uint32_t CInputConnection::Start() {
    {
        std::lock_guard guard(lock);
        if (closed)
            return kMidiInvalidHandle;
        started = true;
    }
    OnStarted();
    return kMidiOk;
}

uint32_t CInputConnection::Reset() {
    std::lock_guard guard(lock);
    started = false;
    while (!pending.empty())
        ReturnHead();
    changed.notify_all();
    return kMidiOk;
}

bool CInputConnection::IsStarted() {
    std::lock_guard guard(lock);
    return started;
}

void CInputConnection::ReturnHead() {
    MidiHeader* header = pending.front();
    pending.pop_front();
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    // The callback only queues the buffer and wakes the worker; it never calls back in here.
    callback(this, kMidiInLongData, context, reinterpret_cast<uintptr_t>(header), 0);
}

void CInputConnection::NotifyLost(size_t count) {
    if (count != 0 && started && !closed)
        callback(this, kMidiInLongError, context, static_cast<uintptr_t>(count), 0);
}

void CInputConnection::ReportLost(size_t count) {
    std::lock_guard guard(lock);
    NotifyLost(count);
}

size_t CInputConnection::Deliver(std::span<const uint8_t> bytes, std::chrono::milliseconds wait) {
    size_t lost = 0;
    std::unique_lock guard(lock);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        if (b >= 0xF8)
            continue;
        if (!started || closed) {
            if (b == 0xF0 && !closed)
                callback(this, kMidiInUnasked, context, 0, 0);
            ++lost;
            continue;
        }
        if (b == 0xF0 && !pending.empty() && pending.front()->bytesRecorded > 0)
            ReturnHead();
        if (pending.empty() && wait.count() > 0)
            changed.wait_for(guard, wait, [&] { return !pending.empty() || !started || closed; });
        if (pending.empty() || !started || closed) {
            NotifyLost(bytes.size() - i);
            lost += bytes.size() - i;
            break;
        }
        MidiHeader* header = pending.front();
        header->data[header->bytesRecorded++] = b;
        if (header->bytesRecorded >= header->bufferLength || b == 0xF7)
            ReturnHead();
    }
    return lost;
}

void CInputConnection::NotifyOpen() {
    std::lock_guard guard(lock);
    callback(this, kMidiInOpen, context, 0, 0);
}

uint32_t CInputConnection::Close(bool notify) {
    std::lock_guard guard(lock);
    if (closed)
        return kMidiInvalidHandle;
    if (!pending.empty())
        return kMidiStillPlaying;
    started = false;
    closed = true;
    changed.notify_all();
    if (notify)
        callback(this, kMidiInClose, context, 0, 0);
    return kMidiOk;
}

COutputConnection::COutputConnection(IMidiBackend& backend, MidiCallback callback, void* context)
    : backend(backend), callback(callback), context(context) {}

COutputConnection::~COutputConnection() {
    End();
}

uint32_t COutputConnection::Prepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    return PrepareHeader(header);
}

uint32_t COutputConnection::Unprepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    return UnprepareHeader(header);
}

uint32_t COutputConnection::Submit(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (closed)
        return kMidiInvalidHandle;
    if (!(header.flags & kHeaderPrepared))
        return kMidiUnprepared;
    if (header.flags & kHeaderInQueue)
        return kMidiInvalidParam;
    header.flags = (header.flags | kHeaderInQueue) & ~kHeaderDone;
    queue.push_back(&header);
    changed.notify_all();
    return kMidiOk;
}

void COutputConnection::Done(MidiHeader& header, uint32_t result) {
    header.result = result;
    header.flags = (header.flags & ~kHeaderInQueue) | kHeaderDone;
    callback(this, kMidiOutDone, context, reinterpret_cast<uintptr_t>(&header), 0);
}

uint32_t COutputConnection::Reset() {
    std::unique_lock guard(lock);
    ++resets;
    while (!queue.empty()) {
        MidiHeader* header = queue.front();
        queue.pop_front();
        Done(*header);
    }
    changed.notify_all();
    Interrupt();
    // The buffer being sent comes back as soon as the transmission sees the reset.
    if (!changed.wait_for(guard, kStopWait, [&] { return current == nullptr; }))
        return kMidiTimeout;
    return kMidiOk;
}

uint32_t COutputConnection::Begin() {
    if (const uint32_t result = StartMidiThread(sender, [this] { Run(); }); result != kMidiOk)
        return result;
    std::lock_guard guard(lock);
    callback(this, kMidiOutOpen, context, 0, 0);
    return kMidiOk;
}

void COutputConnection::End() {
    {
        std::lock_guard guard(lock);
        stopping = true;
        changed.notify_all();
    }
    Interrupt();
    if (sender.joinable())
        sender.join();
}

uint32_t COutputConnection::Close() {
    End();
    std::lock_guard guard(lock);
    if (closed)
        return kMidiInvalidHandle;
    while (!queue.empty()) {
        MidiHeader* header = queue.front();
        queue.pop_front();
        Done(*header);
    }
    closed = true;
    callback(this, kMidiOutClose, context, 0, 0);
    return kMidiOk;
}

void COutputConnection::Run() {
    std::unique_lock guard(lock);
    for (;;) {
        changed.wait(guard, [&] { return stopping || !queue.empty(); });
        if (stopping)
            return;
        MidiHeader* header = queue.front();
        queue.pop_front();
        current = header;
        const uint64_t resetsAtStart = resets;
        guard.unlock();
        auto aborted = [&] {
            std::lock_guard check(lock);
            return stopping || resets != resetsAtStart;
        };
        uint32_t result = Transmit({header->data, header->bufferLength}, aborted);
        // A transmission stopped on purpose failed nothing.
        if (aborted())
            result = kMidiOk;
        guard.lock();
        current = nullptr;
        Done(*header, result);
        changed.notify_all();
    }
}
