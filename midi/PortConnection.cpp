#include "midi/PortConnection.h"

CPortConnection::CPortConnection(IMidiBackend& backend, MidiCallback callback)
    : backend(backend), callback(std::move(callback)) {}

uint32_t CPortConnection::Prepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (header.data == nullptr)
        return kMidiInvalidParam;
    header.flags |= kHeaderPrepared;
    return kMidiOk;
}

uint32_t CPortConnection::Unprepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (header.flags & kHeaderInQueue)
        return kMidiStillPlaying;
    header.flags &= ~kHeaderPrepared;
    return kMidiOk;
}

uint32_t CPortConnection::Take(MidiHeader& header) {
    if (closed)
        return kMidiInvalidHandle;
    if (!(header.flags & kHeaderPrepared))
        return kMidiUnprepared;
    if (header.flags & kHeaderInQueue)
        return kMidiInvalidParam;
    header.flags = (header.flags | kHeaderInQueue) & ~kHeaderDone;
    return kMidiOk;
}

void CPortConnection::GiveBack(MidiHeader& header, MidiNotification notification) {
    header.flags = (header.flags & ~kHeaderInQueue) | kHeaderDone;
    Notify({notification, &header});
}

uint32_t CInputConnection::Submit(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (!closed && (header.flags & kHeaderPrepared) && header.bufferLength == 0)
        return kMidiInvalidParam;
    if (const uint32_t result = Take(header); result != kMidiOk)
        return result;
    header.bytesRecorded = 0;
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
    // The callback only queues the buffer and wakes the worker; it never calls back in here.
    GiveBack(*header, MidiNotification::InLongData);
}

void CInputConnection::NotifyLost(size_t count) {
    if (count != 0 && started && !closed)
        Notify({MidiNotification::InLongError, nullptr, count});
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
    Notify({MidiNotification::InOpen});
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
        Notify({MidiNotification::InClose});
    return kMidiOk;
}

COutputConnection::~COutputConnection() {
    End();
}

uint32_t COutputConnection::Submit(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (const uint32_t result = Take(header); result != kMidiOk)
        return result;
    queue.push_back(&header);
    changed.notify_all();
    return kMidiOk;
}

void COutputConnection::Done(MidiHeader& header, uint32_t result) {
    header.result = result;
    GiveBack(header, MidiNotification::OutDone);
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
    Notify({MidiNotification::OutOpen});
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
    Notify({MidiNotification::OutClose});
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
