/*
 * Keeps the books for an open port: which buffers it holds, their flags, and when they go back
 * through the callback. On an input, Deliver copies arriving bytes into the oldest pending buffer;
 * on an output, a sender thread takes buffers from the queue and hands them to Transmit. One lock
 * guards the flags, queues and states, and changed wakes whoever waits for them. Notifications go
 * out with that lock held.
 */
#include "midi/PortConnection.h"

CPortConnection::CPortConnection(IMidiBackend& aBackend, MidiCallback aCallback)
    : backend(aBackend), callback(std::move(aCallback)) {}

MidiResult CPortConnection::Prepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (header.data == nullptr)
        return MidiResult::InvalidParam;
    header.flags |= kHeaderPrepared;
    return MidiResult::Ok;
}

// A buffer still queued is refused; it has to come back first, by being used or through a reset.
MidiResult CPortConnection::Unprepare(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (header.flags & kHeaderInQueue)
        return MidiResult::StillPlaying;
    header.flags &= ~kHeaderPrepared;
    return MidiResult::Ok;
}

// The caller must hold the lock. A prepared buffer that was used before goes from flags 3 (done,
// prepared) to 6 (prepared, in queue), and GiveBack makes it 3 again.
MidiResult CPortConnection::Take(MidiHeader& header) {
    if (closed)
        return MidiResult::InvalidHandle;
    if (!(header.flags & kHeaderPrepared))
        return MidiResult::Unprepared;
    if (header.flags & kHeaderInQueue)
        return MidiResult::InvalidParam;
    header.flags = (header.flags | kHeaderInQueue) & ~kHeaderDone;
    return MidiResult::Ok;
}

void CPortConnection::GiveBack(MidiHeader& header, MidiNotification notification) {
    // The flags change before the notification, so the callback already sees the buffer as
    // returned.
    header.flags = (header.flags & ~kHeaderInQueue) | kHeaderDone;
    Notify({notification, &header});
}

MidiResult CInputConnection::Submit(MidiHeader& header) {
    std::lock_guard guard(lock);
    // Deliver stores a byte before it checks for a full buffer, so a length of 0 would be overrun.
    // Closed ports and unprepared buffers are left to Take, which has their own codes.
    if (!closed && (header.flags & kHeaderPrepared) && header.bufferLength == 0)
        return MidiResult::InvalidParam;
    if (const MidiResult result = Take(header); result != MidiResult::Ok)
        return result;
    header.bytesRecorded = 0;
    pending.push_back(&header);
    changed.notify_all();
    return MidiResult::Ok;
}

MidiResult CInputConnection::Start() {
    {
        std::lock_guard guard(lock);
        if (closed)
            return MidiResult::InvalidHandle;
        started = true;
    }
    // Called after the lock is released, with started already set.
    OnStarted();
    return MidiResult::Ok;
}

// Buffers come back in the order they were submitted, a partly filled one with the bytes it has.
// Close refuses while any are pending, so this has to come first.
MidiResult CInputConnection::Reset() {
    std::lock_guard guard(lock);
    started = false;
    while (!pending.empty())
        ReturnHead();
    changed.notify_all();
    return MidiResult::Ok;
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

// The caller must hold the lock; ReportLost is the variant that takes it.
void CInputConnection::NotifyLost(size_t count) {
    if (count != 0 && started && !closed)
        Notify({MidiNotification::InLongError, nullptr, count});
}

void CInputConnection::ReportLost(size_t count) {
    std::lock_guard guard(lock);
    NotifyLost(count);
}

// Returns how many bytes were not stored. Bytes that arrive while the input is stopped count too,
// but raise no InLongError. A wait of 0 drops bytes at once when no buffer is free.
size_t CInputConnection::Deliver(std::span<const uint8_t> bytes, std::chrono::milliseconds wait) {
    size_t lost = 0;
    std::unique_lock guard(lock);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        // Real-time messages may appear inside a SysEx message and must not end up in its data.
        if (b >= 0xF8)
            continue;
        if (!started || closed) {
            if (b == 0xF0 && !closed)
                Notify({MidiNotification::InUnasked});
            ++lost;
            continue;
        }
        // A new message starts in a fresh buffer, so an unfinished one before it is returned
        // first.
        if (b == 0xF0 && !pending.empty() && pending.front()->bytesRecorded > 0)
            ReturnHead();
        // Waiting releases the lock, which lets Submit add a buffer or Reset and Close end the
        // wait.
        if (pending.empty() && wait.count() > 0)
            changed.wait_for(guard, wait, [&] { return !pending.empty() || !started || closed; });
        if (pending.empty() || !started || closed) {
            // The rest of the block is given up: if byte 256 of 300 finds no buffer, 44 are lost.
            NotifyLost(bytes.size() - i);
            lost += bytes.size() - i;
            break;
        }
        MidiHeader* header = pending.front();
        header->data[header->bytesRecorded++] = b;
        // A message may span buffers: 600 bytes ending in F7 fill buffers of 256 with 256, 256 and
        // 88.
        if (header->bytesRecorded >= header->bufferLength || b == 0xF7)
            ReturnHead();
    }
    return lost;
}

void CInputConnection::NotifyOpen() {
    std::lock_guard guard(lock);
    Notify({MidiNotification::InOpen});
}

MidiResult CInputConnection::Close(bool notify) {
    std::lock_guard guard(lock);
    if (closed)
        return MidiResult::InvalidHandle;
    if (!pending.empty())
        return MidiResult::StillPlaying;
    started = false;
    closed = true;
    changed.notify_all();
    if (notify)
        Notify({MidiNotification::InClose});
    return MidiResult::Ok;
}

COutputConnection::~COutputConnection() {
    End();
}

MidiResult COutputConnection::Submit(MidiHeader& header) {
    std::lock_guard guard(lock);
    if (const MidiResult result = Take(header); result != MidiResult::Ok)
        return result;
    queue.push_back(&header);
    changed.notify_all();
    return MidiResult::Ok;
}

void COutputConnection::Done(MidiHeader& header, MidiResult result) {
    header.result = result;
    GiveBack(header, MidiNotification::OutDone);
}

MidiResult COutputConnection::Reset() {
    std::unique_lock guard(lock);
    // A counter needs no clearing, unlike a flag: Run compares it with the value at the start of
    // its buffer, so buffers submitted later are sent normally.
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
        return MidiResult::Timeout;
    return MidiResult::Ok;
}

MidiResult COutputConnection::Begin() {
    if (const MidiResult result = StartMidiThread(sender, [this] { Run(); });
        result != MidiResult::Ok)
        return result;
    std::lock_guard guard(lock);
    Notify({MidiNotification::OutOpen});
    return MidiResult::Ok;
}

// The join happens without the lock, because Run needs it to hand back its last buffer. A second
// call finds nothing to join.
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

MidiResult COutputConnection::Close() {
    // Once the sender has ended, the buffer it was sending is back, so the queued ones can follow
    // and OutClose comes last.
    End();
    std::lock_guard guard(lock);
    if (closed)
        return MidiResult::InvalidHandle;
    while (!queue.empty()) {
        MidiHeader* header = queue.front();
        queue.pop_front();
        Done(*header);
    }
    closed = true;
    Notify({MidiNotification::OutClose});
    return MidiResult::Ok;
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
        // Read before unlocking, so a reset that arrives before Transmit begins is noticed as
        // well.
        const uint64_t resetsAtStart = resets;
        guard.unlock();
        // Takes the lock itself, so it may only be called while guard is released.
        auto aborted = [&] {
            std::lock_guard check(lock);
            return stopping || resets != resetsAtStart;
        };
        MidiResult result = Transmit({header->data, header->bufferLength}, aborted);
        // A transmission stopped on purpose failed nothing.
        if (aborted())
            result = MidiResult::Ok;
        guard.lock();
        // Cleared in the same locked section as Done, so when the wait in Reset ends the buffer
        // has already been returned.
        current = nullptr;
        Done(*header, result);
        changed.notify_all();
    }
}
