/*
 * Passes bytes between the program and a port, at once or at wire pace. Send hands bytes out to
 * the attached inputs; TakeFromProgram brings a buffer in and gives it to OnReceived, whole or in
 * slices. sendLock keeps whole sends in order, while lock guards the settings and records for
 * short moments, so these stay usable while a send waits. Each direction has a wire clock of its
 * own.
 */
#include "midi/virtual/VirtualPort.h"

#include "midi/PortConnection.h"

#include <algorithm>
#include <thread>

namespace {

// Bytes handed on at once at wire pace: about 10 ms of the wire.
constexpr size_t kPacedSlice = 32;

} // namespace

void CWirePace::Wait(size_t bytes) {
    // A slice that follows the last one closely goes out back to back, as from a UART's
    // holding register; the wire counts as idle only after a real gap.
    const auto now = std::chrono::steady_clock::now();
    if (free + std::chrono::milliseconds(2) < now)
        free = now;
    // The sleep lasts until the slice's last byte is through: 32 bytes after a gap end 32 times
    // 320, or 10,240 microseconds, from now.
    free += kWireByteTime * static_cast<int64_t>(bytes);
    std::this_thread::sleep_until(free);
}

CVirtualPort::CVirtualPort(std::string aName) : name(std::move(aName)) {}

CVirtualPort::~CVirtualPort() = default;

size_t CVirtualPort::Send(std::span<const uint8_t> bytes) {
    std::lock_guard order(sendLock);
    std::vector<std::shared_ptr<CInputConnection>> targets;
    bool pace = false;
    std::chrono::milliseconds wait{};
    {
        std::lock_guard guard(lock);
        // Copied so that the inputs stay alive through the send even if they are detached
        // meanwhile; one attached later gets nothing of it.
        targets = inputs;
        pace = paced;
        wait = deliveryWait;
    }
    size_t lost = 0;
    // Unpaced, one slice holds everything. With no bytes the slice is 0, but then the loop does
    // not run.
    const size_t slice = pace ? kPacedSlice : bytes.size();
    for (size_t offset = 0; offset < bytes.size(); offset += slice) {
        // The unsent rest counts as lost: of 100 bytes stopped before the third paced slice, 36.
        if (sendAborted)
            return lost + bytes.size() - offset;
        const auto piece = bytes.subspan(offset, std::min(slice, bytes.size() - offset));
        if (pace)
            sendPace.Wait(piece.size());
        // The smallest loss among the inputs counts: if one loses all 32 bytes and another none,
        // the piece lost 0. With no inputs the whole piece is lost.
        size_t pieceLost = piece.size();
        for (const auto& input : targets)
            pieceLost = std::min(pieceLost, input->Deliver(piece, wait));
        lost += pieceLost;
    }
    return lost;
}

void CVirtualPort::SetPaced(bool value) {
    std::lock_guard guard(lock);
    paced = value;
}

void CVirtualPort::SetDeliveryWait(std::chrono::milliseconds wait) {
    std::lock_guard guard(lock);
    deliveryWait = wait;
}

bool CVirtualPort::IsPaced() {
    std::lock_guard guard(lock);
    return paced;
}

std::vector<uint8_t> CVirtualPort::GetReceived() {
    std::lock_guard guard(lock);
    return received;
}

std::vector<uint32_t> CVirtualPort::GetChunkSizes() {
    std::lock_guard guard(lock);
    return chunkSizes;
}

void CVirtualPort::NoteHandedOver() {
    std::lock_guard guard(lock);
    chunkTimes.push_back(std::chrono::steady_clock::now());
}

std::vector<std::chrono::steady_clock::time_point> CVirtualPort::GetChunkTimes() {
    std::lock_guard guard(lock);
    return chunkTimes;
}

void CVirtualPort::ClearReceived() {
    std::lock_guard guard(lock);
    received.clear();
    chunkSizes.clear();
    chunkTimes.clear();
}

void CVirtualPort::SetFailStart(bool fail) {
    std::lock_guard guard(lock);
    failStart = fail;
}

void CVirtualPort::SetSilentOpen(bool silent) {
    std::lock_guard guard(lock);
    silentOpen = silent;
}

void CVirtualPort::SetSilentClose(bool silent) {
    std::lock_guard guard(lock);
    silentClose = silent;
}

bool CVirtualPort::ClosesSilently() {
    std::lock_guard guard(lock);
    return silentClose;
}

bool CVirtualPort::FailsStart() {
    std::lock_guard guard(lock);
    return failStart;
}

bool CVirtualPort::OpensSilently() {
    std::lock_guard guard(lock);
    return silentOpen;
}

MidiResult CVirtualPort::TakeFromProgram(std::span<const uint8_t> bytes,
                                         const std::function<bool()>& aborted) {
    {
        std::lock_guard guard(lock);
        // Recorded before the failure check, so a buffer whose transmission fails still shows in
        // GetChunkSizes.
        chunkSizes.push_back(static_cast<uint32_t>(bytes.size()));
    }
    if (const MidiResult failure = sendFailure.load(); failure != MidiResult::Ok)
        return failure;
    // Read once per buffer, so a change of pace takes hold at the next one.
    if (!IsPaced()) {
        OnReceived(bytes);
        return MidiResult::Ok;
    }
    for (size_t offset = 0; offset < bytes.size(); offset += kPacedSlice) {
        if (aborted())
            return MidiResult::Ok;
        const auto piece = bytes.subspan(offset, std::min(kPacedSlice, bytes.size() - offset));
        // The wait comes first, so a piece arrives when the wire would have finished carrying it.
        receivePace.Wait(piece.size());
        OnReceived(piece);
    }
    return MidiResult::Ok;
}

void CVirtualPort::OnReceived(std::span<const uint8_t> bytes) {
    // TakeFromProgram calls this without holding the lock, which is not recursive.
    std::lock_guard guard(lock);
    received.insert(received.end(), bytes.begin(), bytes.end());
}

void CVirtualPort::Attach(const std::shared_ptr<CInputConnection>& input) {
    std::lock_guard guard(lock);
    inputs.push_back(input);
}

void CVirtualPort::Detach(const CInputConnection* input) {
    std::lock_guard guard(lock);
    // Detaching an input that is not attached changes nothing.
    std::erase_if(inputs, [&](const auto& item) { return item.get() == input; });
}
