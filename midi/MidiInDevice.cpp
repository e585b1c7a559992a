/*
 * Receives MIDI bytes into buffers lent to the driver and joins them into messages. The driver's
 * notification only queues a returned buffer's header and wakes the worker, which copies the bytes
 * out, marks the buffer free and, while reception runs, lends it again. StartReceive lends the
 * free buffers before it starts the driver; StopReceive resets the port and waits for the worker
 * to collect what came back. The device's lock guards buffers and messages, while returned headers
 * travel through a ring with its own lock.
 */
#include "midi/MidiInDevice.h"

#include <algorithm>

CMidiInDevice::CMidiInDevice(CMidiPortList& aPorts)
    : CMidiDevice(aPorts, kMidiInBufSize, kMidiInBufNumber) {}

CMidiInDevice::~CMidiInDevice() {
    if (IsOpen())
        Close();
    returnQueue.Release();
    StopThread();
    FreeBuffers();
    FreeMessages();
}

void CMidiInDevice::HandleNotification(IMidiConnection& from, const MidiEvent& event) {
    if (event.notification == MidiNotification::InLongData) {
        // A full ring cannot happen: it has room for every buffer handed to the driver.
        returnQueue.Push(event.header);
        // Signals do not accumulate, so two returns may share one wake; DrainReturned therefore
        // empties the ring instead of taking one header.
        WakeThread();
        return;
    }
    if (event.notification == MidiNotification::InLongError) {
        lostBytes += event.lost;
        return;
    }
    if (event.notification == MidiNotification::InUnasked) {
        ++unaskedCount;
        return;
    }
    CMidiDevice::HandleNotification(from, event);
}

CMidiBuffer* CMidiInDevice::BufferOf(MidiHeader* header) {
    std::lock_guard guard(lock);
    for (auto& buffer : buffers) {
        if (&buffer->header == header)
            return buffer.get();
    }
    return nullptr;
}

// Only a buffer's first byte decides where its bytes go: F0 01 02 followed by 03 F7 gives one
// message of five bytes. Bytes without F0 in front start a message only when there is none to
// extend.
void CMidiInDevice::Collect(CMidiBuffer& buffer) {
    std::lock_guard guard(lock);
    const uint32_t recorded = buffer.header.bytesRecorded;
    if (recorded == 0)
        return;
    if (buffer.data[0] == 0xF0 || messages.empty()) {
        auto message = std::make_unique<CMidiMessage>();
        message->bytes.Write(buffer.data.get(), recorded);
        messages.push_back(std::move(message));
    } else {
        messages.back()->bytes.Write(buffer.data.get(), recorded);
    }
}

void CMidiInDevice::HandBack(CMidiBuffer& buffer) {
    // Marked as lent before Submit, because the driver may return the buffer during that call and
    // a later mark would overwrite the worker's free mark.
    buffer.SetFree(false);
    buffer.header.bytesRecorded = 0;
    buffer.header.bufferLength = buffer.capacity;
    bool handed = PrepareBuffer(buffer);
    if (handed) {
        IMidiConnection* open = handle.load();
        const MidiResult result =
            open != nullptr ? open->Submit(buffer.header) : MidiResult::InvalidHandle;
        SetLastError(result);
        handed = result == MidiResult::Ok;
    }
    if (!handed) {
        UnprepareBuffer(buffer);
        buffer.SetFree(true);
    }
}

void CMidiInDevice::DrainReturned() {
    MidiHeader* header = nullptr;
    while (returnQueue.Pop(header)) {
        CMidiBuffer* buffer = BufferOf(header);
        if (buffer == nullptr)
            continue;
        Collect(*buffer);
        UnprepareBuffer(*buffer);
        // Free comes after Collect, because WaitUntilAllReturned takes it to mean that the bytes
        // are already in the messages.
        buffer->SetFree(true);
        if (receiving.load() && !StopRequested())
            HandBack(*buffer);
        stateChanged.Notify();
    }
}

void CMidiInDevice::ThreadProc() {
    while (!StopRequested()) {
        wakeEvent.WaitFor(std::chrono::milliseconds(1000));
        if (StopRequested())
            break;
        DrainReturned();
    }
    // Buffers that a reset returned just before the stop still carry bytes worth keeping.
    DrainReturned();
}

bool CMidiInDevice::WaitUntilAllReturned() {
    bool allFree = false;
    stateChanged.WaitUntil(
        [&] {
            std::lock_guard guard(lock);
            allFree = std::all_of(buffers.begin(), buffers.end(),
                                  [](const auto& buffer) { return buffer->IsFree(); });
            // Without a running worker nobody collects the buffers, so waiting longer would be
            // useless.
            return allFree || !workerRunning.load();
        },
        kStopWait);
    return allFree;
}

bool CMidiInDevice::StartReceive() {
    StopReceive();
    FreeMessages();
    lostBytes = 0;
    // The ring must exist before the first buffer can come back.
    returnQueue.Allocate(static_cast<uint32_t>(buffers.size()));
    for (auto& buffer : buffers) {
        if (buffer->IsFree())
            HandBack(*buffer);
    }
    // Set before Start, so that the worker lends even the first returned buffer again.
    receiving = 1;
    IMidiConnection* open = handle.load();
    const MidiResult result = open != nullptr ? open->Start() : MidiResult::InvalidHandle;
    SetLastError(result);
    if (result != MidiResult::Ok) {
        // Reported, not hidden: the user would otherwise wait for data that never comes.
        StopReceive();
        // StopReceive resets the port, which overwrites the last error, so the reason is stored
        // again.
        SetLastError(result);
        return false;
    }
    return true;
}

bool CMidiInDevice::StopReceive() {
    if (!receiving.load())
        return false;
    // Cleared before the reset, or the worker would lend the returned buffers again and the wait
    // below could run out.
    receiving = 0;
    Reset();
    // The worker collects what the reset returned, so the messages are whole when we return.
    WaitUntilAllReturned();
    return true;
}

bool CMidiInDevice::Reset() {
    IMidiConnection* open = handle.load();
    const MidiResult result = open != nullptr ? open->Reset() : MidiResult::InvalidHandle;
    SetLastError(result);
    return result == MidiResult::Ok;
}

bool CMidiInDevice::Close() {
    StopReceive();
    StopThread();
    FreeBuffers();
    return CloseHandle();
}

uint32_t CMidiInDevice::GetMessageCount() {
    std::lock_guard guard(lock);
    return static_cast<uint32_t>(messages.size());
}

bool CMidiInDevice::GetMessage(uint32_t index, CMidiMessage& message) {
    std::lock_guard guard(lock);
    if (index >= messages.size())
        return false;
    message = *messages[index];
    return true;
}

// The walk ends early when visit returns false. A slow visit holds up the worker, which needs the
// same lock to store bytes.
void CMidiInDevice::VisitMessages(const std::function<bool(const CMidiMessage&)>& visit) {
    std::lock_guard guard(lock);
    for (const auto& message : messages) {
        if (!visit(*message))
            break;
    }
}
