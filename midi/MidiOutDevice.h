#pragma once

#include "midi/MidiDevice.h"

#include <span>

// Sends queued SysEx messages in chunks of at most one buffer, pausing bufferDelay after each
// chunk and sysexDelay after each message.
class CMidiOutDevice : public CMidiDevice {
public:
    explicit CMidiOutDevice(CMidiPortList& aPorts);
    ~CMidiOutDevice() override;

    bool Close() override;
    bool Reset() override;
    // Queues one or more complete SysEx messages back to back; anything else is refused
    // whole and nothing is queued.
    bool QueueSysex(std::span<const uint8_t> data);
    bool GetQueueStats(uint32_t& total, uint32_t& sent, uint32_t& count);
    // Buffers still with the driver: bytes handed over but not yet gone out.
    uint32_t GetBuffersInUse();
    // Nothing queued and nothing with the driver.
    bool IsIdle();
    // True as soon as the device is idle; false when it is still sending after the limit.
    bool WaitUntilIdle(std::chrono::milliseconds limit);
    // The reason of the first buffer since ClearSendFailure that the driver could not put out
    // whole; Ok while every one went out.
    MidiResult GetSendFailure() const { return sendFailure.load(); }
    void ClearSendFailure() { sendFailure = MidiResult::Ok; }
    // Playing and sending a dump exclude each other. False, with the reason for
    // GetLastErrorText, while a dump is being sent or where the port can't time messages.
    bool BeginPlaying();
    void EndPlaying() { playing = false; }
    // The open port's messages at exact moments; null when closed or where it has none.
    ITimedOutput* GetTimedOutput();

    // Read by the worker while it sends; may be changed at any time.
    std::atomic<uint32_t> bufferDelay{kMidiOutBufDelay.defaultValue};
    std::atomic<uint32_t> sysexDelay{kMidiOutSyxDelay.defaultValue};

protected:
    void ThreadProc() override;
    void HandleNotification(IMidiConnection& from, const MidiEvent& event) override;

private:
    bool SendNextChunk();

    std::atomic<MidiResult> sendFailure{MidiResult::Ok};
    std::atomic<bool> playing{false};
};
