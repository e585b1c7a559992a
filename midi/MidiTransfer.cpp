#include "midi/MidiTransfer.h"

#include "model/Mmt8Document.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"
#include "sysex/SysexReader.h"

#include <thread>

CMidiTransfer::CMidiTransfer(CMidiInDevice& in, CMidiOutDevice& out, uint32_t expectedSize,
                             std::string prompt)
    : in(in), out(out), expectedSize(expectedSize), prompt(std::move(prompt)) {}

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

CMidiTransfer::SendStart CMidiTransfer::BeginSend(std::span<const uint8_t> data,
                                                  std::string& message) {
    if (!out.IsOpen() && !receiving) {
        message = "Midi Output device is not open\n";
        return SendStart::Refused;
    }
    if (out.IsOpen() && !data.empty()) {
        sendData = data.data();
        sendSize = static_cast<uint32_t>(data.size());
        if (!out.QueueSysex(data)) {
            const std::string reason =
                out.GetLastError() != 0 ? out.GetLastErrorText() : "Invalid SysEx format";
            message = Format("Can't start sending SysEx message, error: %s\n", reason.c_str());
            sendData = nullptr;
            sendSize = 0;
            return SendStart::Refused;
        }
    }
    if (!receiving) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        uint32_t total = 0, sent = 0, count = 0;
        if (!out.GetQueueStats(total, sent, count) && out.GetBuffersInUse() == 0) {
            sendData = nullptr;
            return SendStart::Finished;
        }
    }
    return SendStart::Running;
}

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

bool CMidiTransfer::SendStep() {
    if (sendData == nullptr)
        return false;
    uint32_t total = 0, sent = 0, count = 0;
    const bool queued = out.GetQueueStats(total, sent, count);
    // Done only when the driver has every buffer back: ending resets the port, and bytes
    // still with the driver would be cut off.
    if (!queued && out.GetBuffersInUse() == 0) {
        sendData = nullptr;
        position = sendSize;
        return false;
    }
    position = sendSize - (total - sent);
    return true;
}

bool CMidiTransfer::ReceiveStep() {
    if (!receiving)
        return false;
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
        if (index + 3 >= count) {
            next += Format("%s %s sysex %u bytes\n", complete ? "Received" : "Receiving",
                           name.c_str(), static_cast<uint32_t>(bytes.size()));
        }
        ++index;
        if (complete && isDump) {
            receiving = false;
            return false;
        }
        return true;
    });
    if (total == 0)
        next += prompt;
    text = next;
    range = expectedSize;
    position = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    return true;
}

bool CMidiTransfer::Tick() {
    if (SendStep())
        return true;
    return ReceiveStep();
}

void CMidiTransfer::End(bool) {
    if (in.IsOpen())
        in.StopReceive();
    if (out.IsOpen()) {
        out.FreeMessages();
        out.Reset();
    }
}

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

TransferResult RunTransfer(CMidiTransfer& transfer, IMidiProgress& progress,
                           std::chrono::milliseconds tick) {
    transfer.Open();
    progress.SetProgress(transfer.GetText(), transfer.GetPosition(), transfer.GetRange());
    for (;;) {
        if (progress.ShouldCancel()) {
            transfer.End(false);
            return TransferResult::Cancelled;
        }
        std::this_thread::sleep_for(tick);
        const bool active = transfer.Tick();
        progress.SetProgress(transfer.GetText(), transfer.GetPosition(), transfer.GetRange());
        if (!active) {
            transfer.End(true);
            return TransferResult::Ok;
        }
    }
}
