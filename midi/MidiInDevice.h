#pragma once

#include "midi/MidiDevice.h"

#include <functional>

// Receives SysEx messages: keeps buffers with the driver while receiving and joins the pieces
// the driver returns into messages.
class CMidiInDevice : public CMidiDevice {
public:
    explicit CMidiInDevice(CMidiPortList& aPorts);
    ~CMidiInDevice() override;

    bool Close() override;
    bool Reset() override;
    // False with lastError set when the driver does not start recording.
    bool StartReceive();
    bool StopReceive();
    bool IsReceiving() const { return receiving.load() != 0; }
    // Bytes of this reception that the driver had to drop because no buffer was free.
    uint64_t GetLostBytes() const { return lostBytes.load(); }
    // SysEx messages that began while no reception was running, since the device was made.
    uint32_t GetUnaskedCount() const { return unaskedCount.load(); }

    uint32_t GetMessageCount();
    // A copy of message i, taken under the device's lock; false when there is none.
    bool GetMessage(uint32_t index, CMidiMessage& message);
    // Runs visit over the received messages in arrival order, under the device's lock.
    void VisitMessages(const std::function<bool(const CMidiMessage&)>& visit);

protected:
    void ThreadProc() override;
    void HandleNotification(IMidiConnection& from, const MidiEvent& event) override;

private:
    void Collect(CMidiBuffer& buffer);
    void HandBack(CMidiBuffer& buffer);
    void DrainReturned();
    CMidiBuffer* BufferOf(MidiHeader* header);
    bool WaitUntilAllReturned();

    std::atomic<uint32_t> receiving{0};
    std::atomic<uint64_t> lostBytes{0};
    std::atomic<uint32_t> unaskedCount{0};
    CPointerRing returnQueue;
};
