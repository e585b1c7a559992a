#pragma once

// The dump transfer: the receive and send steps that a progress window (or the command line)
// drives with 100 ms ticks, and what ending it with OK or Cancel does to the devices.

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "model/ImageCodec.h"

#include <chrono>
#include <span>
#include <string>
#include <vector>

class CMmt8Document;

inline constexpr const char* kReceivePrompt =
    "To start MIDI dump transfer on Alesis MMT8 hold down [TAPE] button, press and release "
    "[PAGE DOWN], then press [RECORD] ...\n";

// A full memory travels as one message: the header, the whole memory packed 7 bits to the
// byte, F7. Reception counts its progress against this.
inline constexpr uint32_t kFullDumpMessageSize =
    sizeof(kDumpHeader) + (kDeviceMemorySize * 8 + 6) / 7 + 1;

// How long a send may take before the progress window is needed.
inline constexpr std::chrono::milliseconds kQuickSendWait{100};

// What the transfer reports, and how it learns that the user cancelled.
class IMidiProgress {
public:
    virtual ~IMidiProgress() = default;
    virtual void SetProgress(const std::string& text, uint32_t position, uint32_t range) = 0;
    virtual bool ShouldCancel() = 0;
};

class CMidiTransfer {
public:
    CMidiTransfer(CMidiInDevice& aIn, CMidiOutDevice& aOut,
                  uint32_t aExpectedSize = kFullDumpMessageSize,
                  std::string aPrompt = "Received 0 bytes\n");

    // Starts reception; false with the message to show when it cannot.
    bool BeginReceive(std::string& message);

    enum class SendStart { Refused, Finished, Running };
    // Queues the data; Finished when it went out before a window was needed.
    SendStart BeginSend(std::span<const uint8_t> data, std::string& message);

    // The window opens.
    void Open();
    // One timer tick; false when the transfer is over: the window ends with OK, or shows
    // GetError when that is not empty.
    bool Tick();
    // The window ended.
    void End();
    // Why the transfer failed; empty while it has not.
    const std::string& GetError() const { return error; }
    // The bytes of a dump that arrived damaged, as they arrived; empty when none did.
    const std::vector<uint8_t>& GetDamagedDump() const { return damagedDump; }
    // The size of an unfinished dump message received so far; 0 when none began.
    uint32_t GetUnfinishedDumpSize();

    const std::string& GetText() const { return text; }
    uint32_t GetPosition() const { return position; }
    uint32_t GetRange() const { return range; }
    bool IsReceiving() const { return receiving; }

    // Loads the first complete dump message that the loader takes; errors gets one message per
    // refused dump. The loaded message's bytes go to dump when given.
    bool LoadReceived(CMmt8Document& document, std::vector<std::string>& errors,
                      std::vector<uint8_t>* dump = nullptr);

private:
    bool SendStep();
    // Sets the error when a buffer of the send did not go out whole.
    bool SendFailed();
    bool ReceiveStep();
    // Ends the reception with the error that says what arrived.
    void Damaged(std::span<const uint8_t> bytes, bool complete);

    CMidiInDevice& in;
    CMidiOutDevice& out;
    const uint8_t* sendData = nullptr;
    uint32_t sendSize = 0;
    uint32_t expectedSize;
    bool receiving = false;
    std::string prompt;
    std::string text;
    std::string error;
    std::vector<uint8_t> damagedDump;
    uint32_t position = 0;
    uint32_t range = 0;
};

enum class TransferResult { Ok, Cancelled, Failed };

// Opens the transfer and ticks it until it ends by itself (Ok, or Failed with the transfer's
// GetError) or the progress asks to cancel.
TransferResult RunTransfer(CMidiTransfer& transfer, IMidiProgress& progress,
                           std::chrono::milliseconds tick = std::chrono::milliseconds(100));
