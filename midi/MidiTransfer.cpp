/*
 * Drives a dump transfer by polling the MIDI devices instead of reacting to their events.
 * BeginReceive and BeginSend start the work, Open sets the first text and range, and Tick is then
 * repeated until it returns false, after which End stops the devices. Each Tick serves the send
 * first and looks at the reception only once no send is left, so one transfer can send and then
 * receive. A failure leaves its text in error, which RunTransfer turns into the Failed result.
 */
#include "midi/MidiTransfer.h"

#include "model/Mmt8Document.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"
#include "sysex/SysexReader.h"

#include <algorithm>
#include <thread>

CMidiTransfer::CMidiTransfer(CMidiInDevice& aIn, CMidiOutDevice& aOut, uint32_t aExpectedSize,
                             std::string aPrompt)
    : in(aIn), out(aOut), expectedSize(aExpectedSize), prompt(std::move(aPrompt)) {}

// Call this before BeginSend when a transfer does both: BeginSend looks at receiving to decide
// whether a closed output is acceptable and whether to wait for the send.
bool CMidiTransfer::BeginReceive(std::string& message) {
    if (!in.IsOpen()) {
        message = "Midi Input device is not open\n";
        return false;
    }
    if (!in.StartReceive()) {
        message = Format("Can't start receiving, error: %s\n", in.GetLastErrorText().c_str());
        return false;
    }
    receiving = true;
    return true;
}

// During a reception, a closed output or empty data is no refusal: nothing is queued and the
// result is Running. Without one, a send that goes idle within kQuickSendWait is settled here, and
// a slower one is left to SendStep.
CMidiTransfer::SendStart CMidiTransfer::BeginSend(std::span<const uint8_t> data,
                                                  std::string& message) {
    if (!out.IsOpen() && !receiving) {
        message = "Midi Output device is not open\n";
        return SendStart::Refused;
    }
    // SendFailed reports whatever failure the device still holds, so one left by an earlier send
    // would make this send look failed.
    out.ClearSendFailure();
    if (out.IsOpen() && !data.empty()) {
        // From here on a non-null sendData only marks a send in progress; the bytes are never read
        // through it.
        sendData = data.data();
        sendSize = static_cast<uint32_t>(data.size());
        if (!out.QueueSysex(data)) {
            const std::string reason = out.GetLastError() != MidiResult::Ok
                                           ? out.GetLastErrorText()
                                           : "Invalid SysEx format";
            message = Format("Can't start sending SysEx message, error: %s\n", reason.c_str());
            sendData = nullptr;
            sendSize = 0;
            return SendStart::Refused;
        }
    }
    if (!receiving && out.WaitUntilIdle(kQuickSendWait)) {
        sendData = nullptr;
        if (SendFailed()) {
            message = error;
            return SendStart::Refused;
        }
        return SendStart::Finished;
    }
    return SendStart::Running;
}

// When both directions are active the send is shown first; the prompt then appears with the first
// ReceiveStep that gets to build its text.
void CMidiTransfer::Open() {
    if (sendData != nullptr) {
        text = Format("Sending %u bytes", sendSize);
        range = sendSize;
        position = 0;
    } else if (receiving) {
        text = prompt;
        range = expectedSize;
        position = 0;
    }
}

bool CMidiTransfer::SendFailed() {
    const MidiResult failure = out.GetSendFailure();
    if (failure == MidiResult::Ok)
        return false;
    // The device may have got part of it: only a whole new send can be trusted.
    error = Format("The dump did not go out whole, error: %s\nSend it again.\n",
                   out.GetErrorText(failure).c_str());
    return true;
}

// False means that no send is left, whether it finished or failed; Tick then goes on to
// ReceiveStep.
bool CMidiTransfer::SendStep() {
    if (sendData == nullptr)
        return false;
    if (SendFailed()) {
        sendData = nullptr;
        // Without this the same Tick would go on waiting for a dump and the error would not end
        // the transfer.
        receiving = false;
        return false;
    }
    uint32_t total = 0, sent = 0, count = 0;
    const bool queued = out.GetQueueStats(total, sent, count);
    // Done only when the driver has every buffer back: ending resets the port, and bytes
    // still with the driver would be cut off.
    if (!queued && out.IsIdle()) {
        sendData = nullptr;
        position = sendSize;
        return false;
    }
    // What is still outstanding is taken off the full size: with 1000 bytes to send, total 1000
    // and sent 256, 744 remain and the position is 256.
    position = sendSize - (total - sent);
    return true;
}

// Judges everything received so far anew on each tick. A stopped port is checked before lost
// bytes, so its error is the one shown when both apply.
bool CMidiTransfer::ReceiveStep() {
    if (!receiving)
        return false;
    if (const MidiResult failure = in.GetPortFailure(); failure != MidiResult::Ok) {
        error = Format("The MIDI input stopped, error: %s\n", in.GetErrorText(failure).c_str());
        receiving = false;
        return false;
    }
    if (const uint64_t lost = in.GetLostBytes(); lost != 0) {
        // What arrived has a hole: nothing of it may be loaded.
        error = Format("%llu bytes were lost: the input buffer was full\n",
                       static_cast<unsigned long long>(lost));
        receiving = false;
        return false;
    }
    std::string next;
    if (sendSize != 0)
        next = Format("Sent %u bytes\n", sendSize);
    uint64_t total = 0;
    const uint32_t count = in.GetMessageCount();
    uint32_t index = 0;
    in.VisitMessages([&](const CMidiMessage& message) {
        const auto bytes = message.bytes.Bytes();
        total += bytes.size();
        bool isDump = false;
        const std::string name = IdentifyDump(bytes, &isDump);
        const bool complete = message.IsComplete();
        // Only the last three messages are listed: with a count of 5, those at index 2, 3 and 4.
        // The total above still includes the others.
        if (index + 3 >= count) {
            next += Format("%s %s sysex %u bytes\n", complete ? "Received" : "Receiving",
                           name.c_str(), static_cast<uint32_t>(bytes.size()));
        }
        ++index;
        // index is already one past this message here. A dump without its end that has a successor
        // will get no more bytes, so it counts as broken; one that is still the last may simply be
        // arriving.
        const bool followed = index < count;
        if (isDump && (complete || followed)) {
            receiving = false;
            if (!complete || CheckDump(bytes).image.IsDamaged())
                Damaged(bytes, complete);
            return false;
        }
        // Bytes without a leading F0 are judged only once F7 has come, so that the damaged dump
        // that is kept holds the whole tail.
        if (!bytes.empty() && bytes.front() != 0xF0 && bytes.back() == 0xF7) {
            // The end of a SysEx message whose beginning was lost on the way.
            receiving = false;
            Damaged(bytes, complete);
            return false;
        }
        return true;
    });
    if (total == 0)
        next += prompt;
    text = next;
    range = expectedSize;
    // Messages before the dump may carry the count past a full memory; the bar stops there.
    position = static_cast<uint32_t>(std::min<uint64_t>(total, range));
    // True even when the visit above cleared receiving: the final text and position are shown once
    // more, and the next Tick ends the transfer.
    return true;
}

// Keeps the bytes and picks one cause for the message. The bytes must not be empty, as the first
// one is read. With 600 bytes there and 1000 announced, for example, the user reads that 600 bytes
// arrived and it announces 1000.
void CMidiTransfer::Damaged(std::span<const uint8_t> bytes, bool complete) {
    damagedDump.assign(bytes.begin(), bytes.end());
    std::string what;
    if (bytes.front() != 0xF0) {
        what = "its beginning was lost";
    } else {
        const DumpCheck check = CheckDump(bytes);
        if (check.image.verdict == ImageCheck::Verdict::RecordsDoNotAddUp && complete)
            what = "its records do not add up: " + check.image.problem;
        else if (check.announced > check.size)
            what = Format("it announces %u", check.announced);
        else
            what = "another message broke into it";
    }
    error = Format("The dump was damaged: %u bytes arrived and %s\n"
                   "Start the dump on the device again.\n",
                   static_cast<uint32_t>(bytes.size()), what.c_str());
}

bool CMidiTransfer::Tick() {
    if (SendStep())
        return true;
    return ReceiveStep();
}

// Visits every message, so if several dumps are unfinished the size of the last one is returned.
uint32_t CMidiTransfer::GetUnfinishedDumpSize() {
    uint32_t size = 0;
    in.VisitMessages([&](const CMidiMessage& message) {
        bool isDump = false;
        IdentifyDump(message.bytes.Bytes(), &isDump);
        if (isDump && !message.IsComplete())
            size = message.bytes.GetSize();
        return true;
    });
    return size;
}

// Used for success, failure and cancel alike. Closed devices are skipped, and the results of
// stopping are not looked at.
void CMidiTransfer::End() {
    if (in.IsOpen())
        in.StopReceive();
    if (out.IsOpen()) {
        out.FreeMessages();
        out.Reset();
    }
}

// Incomplete messages and those that are not dumps are passed over silently. A refused dump adds
// an error and the search goes on, so errors can hold entries even when the result is true. dump
// is left untouched when nothing loads.
bool CMidiTransfer::LoadReceived(CMmt8Document& document, std::vector<std::string>& errors,
                                 std::vector<uint8_t>* dump) {
    bool loaded = false;
    in.VisitMessages([&](const CMidiMessage& message) {
        const auto bytes = message.bytes.Bytes();
        bool isDump = false;
        IdentifyDump(bytes, &isDump);
        if (!message.IsComplete() || !isDump)
            return true;
        std::string reason;
        if (LoadSysexData(document, bytes, reason)) {
            document.SetModified(1);
            if (dump != nullptr)
                dump->assign(bytes.begin(), bytes.end());
            loaded = true;
            return false;
        }
        errors.push_back(Format("Can't load sysex message, error: %s\n", reason.c_str()));
        return true;
    });
    return loaded;
}

// Cancel is tested before each sleep, so it takes effect at the next round and wins over any
// error. The progress is updated before the result of the Tick is acted on, so the last state is
// always shown, and both exits call End.
TransferResult RunTransfer(CMidiTransfer& transfer, IMidiProgress& progress,
                           std::chrono::milliseconds tick) {
    transfer.Open();
    progress.SetProgress(transfer.GetText(), transfer.GetPosition(), transfer.GetRange());
    for (;;) {
        if (progress.ShouldCancel()) {
            transfer.End();
            return TransferResult::Cancelled;
        }
        std::this_thread::sleep_for(tick);
        const bool active = transfer.Tick();
        progress.SetProgress(transfer.GetText(), transfer.GetPosition(), transfer.GetRange());
        if (!active) {
            transfer.End();
            return transfer.GetError().empty() ? TransferResult::Ok : TransferResult::Failed;
        }
    }
}
