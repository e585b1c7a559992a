/*
 * Splits queued SysEx data into messages and feeds them to the driver in chunks. QueueSysex checks
 * and stores the messages and wakes the worker, which hands over chunks of the first message while
 * a buffer is free. When the driver is done with a buffer, its notification marks it free and
 * wakes the worker again. A message that was handed over completely leaves the queue on a later
 * pass of the worker, and only then does the next one begin. Timed playing can begin only on an
 * idle device.
 */
#include "midi/MidiOutDevice.h"

#include <algorithm>
#include <cstring>

CMidiOutDevice::CMidiOutDevice(CMidiPortList& aPorts)
    : CMidiDevice(aPorts, kMidiOutBufSize, kMidiOutBufNumber) {}

CMidiOutDevice::~CMidiOutDevice() {
    if (IsOpen())
        Close();
    StopThread();
    FreeBuffers();
    FreeMessages();
}

void CMidiOutDevice::HandleNotification(IMidiConnection& from, const MidiEvent& event) {
    if (event.notification == MidiNotification::OutDone) {
        MidiHeader* header = event.header;
        if (header->result != MidiResult::Ok) {
            MidiResult none = MidiResult::Ok;
            // Swaps only while Ok is stored, so the first failure is kept. This comes before the
            // buffer is marked free, so whoever sees the device idle also sees the failure.
            sendFailure.compare_exchange_strong(none, header->result);
        }
        header->user.store(1, std::memory_order_release);
        WakeThread();
        stateChanged.Notify();
        return;
    }
    CMidiDevice::HandleNotification(from, event);
}

bool CMidiOutDevice::BeginPlaying() {
    // The lock is recursive, so IsIdle can take it again below.
    std::lock_guard guard(lock);
    if (!IsOpen()) {
        SetLastError(MidiResult::InvalidHandle);
        return false;
    }
    if (!IsIdle()) {
        SetLastError(MidiErrorCode("Can't play while a dump is being sent; wait until it ends."));
        return false;
    }
    if (GetTimedOutput() == nullptr) {
        SetLastError(MidiErrorCode("This output can't play in time; choose a JACK output."));
        return false;
    }
    playing = true;
    return true;
}

ITimedOutput* CMidiOutDevice::GetTimedOutput() {
    IMidiConnection* connection = handle.load();
    return connection != nullptr ? connection->GetTimedOutput() : nullptr;
}

bool CMidiOutDevice::QueueSysex(std::span<const uint8_t> data) {
    if (playing) {
        SetLastError(MidiErrorCode("Can't send a dump while playing; stop playing first."));
        return false;
    }
    if (data.empty())
        return true;
    // Check the whole run first, so that refused data leaves nothing queued behind.
    std::vector<std::pair<size_t, size_t>> runs;
    size_t p = 0;
    // Each run must start with F0 and goes up to the next F7: F0 01 F7 F0 02 F7 gives the runs (0,
    // 3) and (3, 3). A stray byte between them refuses the whole data.
    while (p < data.size()) {
        const auto rest = data.subspan(p);
        const auto f0 = std::find(rest.begin(), rest.end(), uint8_t{0xF0});
        const auto f7 = std::find(rest.begin(), rest.end(), uint8_t{0xF7});
        if (f0 == rest.end() || f7 == rest.end() || f0 > f7 || f0 != rest.begin())
            return false;
        const size_t length = static_cast<size_t>(f7 - f0) + 1;
        runs.emplace_back(p, length);
        p += length;
    }
    {
        std::lock_guard guard(lock);
        for (auto [start, length] : runs) {
            auto message = std::make_unique<CMidiMessage>();
            if (!message->bytes.Write(data.data() + start, static_cast<uint32_t>(length)))
                return false;
            messages.push_back(std::move(message));
        }
    }
    WakeThread();
    return true;
}

// Bytes handed over still count in total until their message is removed: a 600-byte message with
// 512 sent and a waiting one of 100 give total 700, sent 512 and count 2.
bool CMidiOutDevice::GetQueueStats(uint32_t& total, uint32_t& sent, uint32_t& count) {
    std::lock_guard guard(lock);
    count = static_cast<uint32_t>(messages.size());
    total = 0;
    sent = 0;
    for (const auto& message : messages) {
        total += message->bytes.GetSize();
        sent += message->sentOffset;
    }
    return count != 0;
}

bool CMidiOutDevice::IsIdle() {
    uint32_t total = 0, sent = 0, count = 0;
    return !GetQueueStats(total, sent, count) && GetBuffersInUse() == 0;
}

bool CMidiOutDevice::WaitUntilIdle(std::chrono::milliseconds limit) {
    return stateChanged.WaitUntil([&] { return IsIdle(); }, limit);
}

uint32_t CMidiOutDevice::GetBuffersInUse() {
    std::lock_guard guard(lock);
    uint32_t inUse = 0;
    for (const auto& buffer : buffers)
        inUse += buffer->IsFree() ? 0 : 1;
    return inUse;
}

bool CMidiOutDevice::SendNextChunk() {
    std::lock_guard guard(lock);
    if (messages.empty())
        return false;
    CMidiMessage& head = *messages.front();
    const uint32_t left = head.bytes.GetSize() - head.sentOffset;
    // The whole message is handed over but ThreadProc has not removed it yet. The next one must
    // wait, or the pause between messages would be skipped.
    if (left == 0)
        return false;
    CMidiBuffer* buffer = FindFreeBuffer();
    if (buffer == nullptr)
        return false;
    if (!UnprepareBuffer(*buffer))
        return false;
    // With a capacity of 256, a message of 600 bytes goes out as 256, 256 and 88.
    const uint32_t n = std::min(buffer->capacity, left);
    std::memcpy(buffer->data.get(), head.bytes.GetData() + head.sentOffset, n);
    buffer->header.bufferLength = n;
    if (!PrepareBuffer(*buffer))
        return false;
    // Done before Submit, because OutDone may arrive during the call and its free mark must not be
    // overwritten.
    buffer->SetFree(false);
    IMidiConnection* open = handle.load();
    const MidiResult result =
        open != nullptr ? open->Submit(buffer->header) : MidiResult::InvalidHandle;
    SetLastError(result);
    if (result != MidiResult::Ok) {
        // sentOffset has not moved, so the same bytes are tried again on a later pass.
        UnprepareBuffer(*buffer);
        buffer->SetFree(true);
        return false;
    }
    head.sentOffset += n;
    return true;
}

void CMidiOutDevice::ThreadProc() {
    while (!StopRequested()) {
        wakeEvent.WaitFor(std::chrono::milliseconds(1000));
        if (StopRequested())
            break;
        bool finished = false;
        bool hadEnd = false;
        {
            std::lock_guard guard(lock);
            if (!messages.empty()) {
                CMidiMessage& head = *messages.front();
                if (head.sentOffset == head.bytes.GetSize()) {
                    const auto bytes = head.bytes.Bytes();
                    hadEnd = std::find(bytes.begin(), bytes.end(), uint8_t{0xF7}) != bytes.end();
                    messages.erase(messages.begin());
                    finished = true;
                }
            }
        }
        // WaitUntilIdle needs this signal too, as the last buffer may have come back while the
        // message was still queued.
        if (finished)
            stateChanged.Notify();
        if (finished && hadEnd)
            SleepUnlessStopping(sysexDelay);
        if (StopRequested())
            break;
        // Ends when the message is handed over, no buffer is free or a step fails; the next wake
        // or the one-second limit brings the worker back.
        while (!StopRequested() && SendNextChunk())
            SleepUnlessStopping(bufferDelay);
    }
    // Messages still queued when the worker ends are dropped, even one sent in part.
    FreeMessages();
}

bool CMidiOutDevice::Reset() {
    IMidiConnection* open = handle.load();
    const MidiResult result = open != nullptr ? open->Reset() : MidiResult::InvalidHandle;
    SetLastError(result);
    return result == MidiResult::Ok;
}

bool CMidiOutDevice::Close() {
    // The worker first, or it could hand the driver one more buffer after the reset, which
    // would then be freed while the driver still writes to it.
    StopThread();
    Reset();
    FreeBuffers();
    return CloseHandle();
}
