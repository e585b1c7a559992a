#pragma once

// The port interface the MIDI devices are written against. Every backend (ALSA sequencer,
// JACK, in-process virtual ports) implements it; nothing above this layer knows which one runs.
// Its model is the Windows MIDI API's (midiIn/midiOut): a port opens with a callback, buffers
// ("headers") are prepared and handed to the driver, which gives them back through
// notifications; notifications and result codes keep that API's numbers.
// Errors: a call that can fail returns a MidiResult (a backend's own reason is a code that
// MidiErrorCode registers for its text); the devices keep the last one for GetLastErrorText, and
// the transfer turns results into the messages the user reads. No error of its own is thrown.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How long stopping a transfer (a reset of the output, the end of a reception) waits for the
// MIDI threads, each: a cancel never waits on them for more than a second in all.
inline constexpr std::chrono::milliseconds kStopWait{500};

// Driver notifications, delivered to a connection's callback.
enum class MidiNotification : uint32_t {
    InOpen = 0x3C1,
    InClose = 0x3C2,
    InLongData = 0x3C4,  // a buffer filled, or returned by a reset
    InLongError = 0x3C6, // bytes lost: no buffer was free
    OutOpen = 0x3C7,
    OutClose = 0x3C8,
    OutDone = 0x3C9, // a buffer sent, or returned by a reset
    // A SysEx message began while the input was not recording; its bytes are not kept.
    InUnasked = 0x3CA,
};

// Result codes; Ok is 0. Codes from FirstDriverError on carry a backend's own text.
enum class MidiResult : uint32_t {
    Ok = 0,
    Error = 1,
    BadPort = 2,
    Allocated = 4,
    InvalidHandle = 5,
    NoDriver = 6,
    NoMemory = 7,
    InvalidParam = 11,
    Unprepared = 64,
    StillPlaying = 65,
    NotReady = 67,
    Timeout = 100,
    FirstDriverError = 0x10000,
};

// Header flags.
enum : uint32_t {
    kHeaderDone = 1,
    kHeaderPrepared = 2,
    kHeaderInQueue = 4,
};

// A buffer as the driver sees it. The user word is written by the callback thread and read
// by the device's worker, hence atomic; the other fields are touched by the driver only while
// the buffer is with it.
struct MidiHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;  // output: valid bytes; input: bytes offered
    uint32_t bytesRecorded = 0; // input
    std::atomic<uintptr_t> user{0};
    uint32_t flags = 0;
    // Output: why the driver could not put every byte out (Ok when it did), set before the
    // buffer comes back.
    MidiResult result = MidiResult::Ok;
};

class IMidiConnection;
class ITimedOutput;

// One notification: the buffer it returns (InLongData, OutDone), or the bytes lost
// (InLongError).
struct MidiEvent {
    MidiNotification notification;
    MidiHeader* header = nullptr;
    size_t lost = 0;
};

// Called on the driver's threads, under the connection's lock: it must not call back into the
// connection.
using MidiCallback = std::function<void(IMidiConnection& from, const MidiEvent& event)>;

enum class MidiDirection { Input, Output };

class IMidiBackend;

// One open port. The handle the devices keep is a pointer to it.
class IMidiConnection {
public:
    virtual ~IMidiConnection() = default;
    virtual IMidiBackend& Backend() = 0;
    virtual MidiResult Prepare(MidiHeader& header) = 0;
    // Releasing a buffer that is not prepared succeeds.
    virtual MidiResult Unprepare(MidiHeader& header) = 0;
    // Input: the driver fills the buffer and returns it; output: it sends the bytes and
    // returns it.
    virtual MidiResult Submit(MidiHeader& header) = 0;
    virtual MidiResult Start() = 0;
    // Every buffer still with the driver comes back through the callback.
    virtual MidiResult Reset() = 0;
    // Why the port no longer works (its MIDI system stopped): the code of the reason; Ok while
    // it does. Only closing is left to do with it.
    virtual MidiResult GetFailure() { return MidiResult::Ok; }
    // An output that sends short messages at exact moments; null where the port has none.
    virtual ITimedOutput* GetTimedOutput() { return nullptr; }
};

// A family of ports (one MIDI system). Names carry the backend's prefix and stay stable across
// restarts; they are listed in a fixed order.
class IMidiBackend {
public:
    virtual ~IMidiBackend() = default;
    virtual std::vector<std::string> ListPorts(MidiDirection direction) = 0;
    // On success the open notification has been delivered and handle is set.
    virtual MidiResult Open(MidiDirection direction, const std::string& name, MidiCallback callback,
                            IMidiConnection*& handle) = 0;
    // The close notification is delivered before this returns; the handle is then gone.
    virtual MidiResult Close(IMidiConnection* handle) = 0;
    // For a name of this backend while the backend itself cannot be reached (no sequencer, no
    // server): the code of its reason. Ok otherwise.
    virtual MidiResult GetUnavailableReason(const std::string& /*name*/) { return MidiResult::Ok; }
    // Why the last ListPorts could not reach the backend: the code of its reason, Ok when it did.
    virtual MidiResult GetListFailure() { return MidiResult::Ok; }
};

// The ports of one direction over all backends, numbered 0..n-1 in backend order. The
// numbering is the one taken by the last GetNumDevs.
class CMidiPortList {
public:
    CMidiPortList(MidiDirection aDirection, std::vector<std::shared_ptr<IMidiBackend>> aBackends);

    uint32_t GetNumDevs();
    MidiResult GetDeviceName(uint32_t port, std::string& name);
    MidiResult Open(uint32_t port, MidiCallback callback, IMidiConnection*& handle);
    MidiResult Close(IMidiConnection* handle);
    // Why no port has this name: a backend's own reason, or MidiResult::BadPort.
    MidiResult GetMissingReason(const std::string& name);
    // The reasons of the backends that the last GetNumDevs could not reach.
    std::vector<MidiResult> GetListFailures();

private:
    struct Entry {
        std::string name;
        std::shared_ptr<IMidiBackend> backend;
    };
    MidiDirection direction;
    std::vector<std::shared_ptr<IMidiBackend>> backends;
    std::mutex lock;
    std::vector<Entry> ports;
};

// Text of a result code, at most 255 characters.
std::string GetMidiErrorText(MidiResult code);
// A result code that stands for a backend's own reason; the same text gives the same code.
MidiResult MidiErrorCode(const std::string& text);
// Starts a MIDI thread; else the code of "Can't start the MIDI thread: REASON".
MidiResult StartMidiThread(std::thread& thread, std::function<void()> body);
