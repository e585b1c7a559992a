// The input and output devices over in-process ports.

#include "MidiTestSupport.h"
#include "midi/OpenDevices.h"
#include "sysex/SysexFile.h"

#include <gtest/gtest.h>

namespace {

using test::Message;
using test::VirtualRig;
using test::WaitUntil;

// Starts each test with the input open on the cable and already receiving. The buffers are small
// on purpose, so that messages of 300 or 600 bytes have to be joined from several. A failed ASSERT
// here keeps the test body from running.
class InputDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // Size and count take effect when the port opens, so they have to be set before
        // OpenByName.
        rig.in.bufferSize = 256;
        rig.in.bufferCount = 8;
        ASSERT_TRUE(rig.in.OpenByName("Cable"));
        ASSERT_TRUE(rig.in.StartReceive());
    }
    VirtualRig rig;
};

// 600 bytes fill two buffers and 88 bytes of a third (256 + 256 + 88). The wait checks the size as
// well as the count, because the message is already listed while its later parts are still to
// come.
TEST_F(InputDevice, JoinsA600ByteMessageFrom256ByteBuffers) {
    const auto message = Message(600);
    EXPECT_EQ(rig.cable->Send(message), 0u);
    ASSERT_TRUE(
        WaitUntil([&] { return rig.Messages().size() == 1 && rig.Messages()[0].size() == 600; }));
    EXPECT_EQ(rig.Messages()[0], message);
    CMidiMessage received;
    ASSERT_TRUE(rig.in.GetMessage(0, received));
    EXPECT_TRUE(received.IsComplete());
    EXPECT_FALSE(rig.in.GetMessage(1, received));
}

// What happens to loose bytes depends on what was recorded before them. 01 02 find no message and
// become one of their own; 05 06 come after a finished 5-byte message and make it 7 bytes long.
// Neither counts as complete: the first has no F0, the second no longer ends in F7.
TEST_F(InputDevice, BytesOutsideAMessageBeginOneOfTheirOwnOrJoinTheLast) {
    // The F0 that follows ends the buffer holding the lone bytes.
    rig.cable->Send(test::Bytes({0x01, 0x02}));
    rig.cable->Send(Message(5));
    ASSERT_TRUE(WaitUntil([&] { return rig.in.GetMessageCount() == 2; }));
    rig.cable->Send(test::Bytes({0x05, 0x06}));
    // A lone data run stays with its buffer until the reset returns it.
    rig.in.StopReceive();
    const auto messages = rig.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], test::Bytes({0x01, 0x02}));
    auto joined = Message(5);
    joined.push_back(0x05);
    joined.push_back(0x06);
    EXPECT_EQ(messages[1], joined);
    std::vector<bool> complete;
    // The comma expression notes the flag and then returns true, which keeps the visit going to
    // the next message.
    rig.in.VisitMessages(
        [&](const CMidiMessage& m) { return complete.push_back(m.IsComplete()), true; });
    EXPECT_EQ(complete, (std::vector<bool>{false, false}));
}

// Four bytes neither fill a 256-byte buffer nor end in F7, so it takes the stop to bring them out
// of the buffer. A second stop has nothing to end and returns false.
TEST_F(InputDevice, StopReceiveKeepsTheBytesRecordedSoFar) {
    rig.cable->Send(test::Bytes({0xF0, 0x00, 0x00, 0x0E}));
    EXPECT_TRUE(rig.in.StopReceive());
    ASSERT_EQ(rig.Messages().size(), 1u);
    EXPECT_EQ(rig.Messages()[0], test::Bytes({0xF0, 0x00, 0x00, 0x0E}));
    EXPECT_FALSE(rig.in.StopReceive()) << "not receiving any more";
}

TEST_F(InputDevice, StartReceiveDiscardsTheLastReception) {
    rig.cable->Send(Message(10));
    ASSERT_TRUE(WaitUntil([&] { return rig.in.GetMessageCount() == 1; }));
    // Starting again without a stop is allowed: it empties the list and goes on receiving.
    ASSERT_TRUE(rig.in.StartReceive());
    EXPECT_EQ(rig.in.GetMessageCount(), 0u);
    rig.cable->Send(Message(300));
    // The message spans two buffers: wait until both have joined it.
    ASSERT_TRUE(
        WaitUntil([&] { return rig.Messages().size() == 1 && rig.Messages()[0].size() == 300; }));
    EXPECT_EQ(rig.Messages()[0], Message(300));
}

// F8 and FE are real-time status bytes, which MIDI lets a sender put in the middle of a SysEx
// message. 22 bytes go out and the 20 of the message have to be recorded.
TEST_F(InputDevice, RealTimeBytesInsideAMessageAreDropped) {
    auto message = Message(20);
    auto withClock = message;
    withClock.insert(withClock.begin() + 5, 0xF8);
    // Position 12 counts the F8 already put in, so the FE lands behind the eleventh byte of the
    // message.
    withClock.insert(withClock.begin() + 12, 0xFE);
    rig.cable->Send(withClock);
    ASSERT_TRUE(
        WaitUntil([&] { return rig.in.GetMessageCount() == 1 && rig.Messages()[0].size() == 20; }));
    EXPECT_EQ(rig.Messages()[0], message);
}

TEST(Device, ReopeningTakesTheNewBufferSettings) {
    VirtualRig rig;
    rig.in.bufferSize = 256;
    rig.in.bufferCount = 4;
    ASSERT_TRUE(rig.in.OpenByName("Cable"));
    // One entry for each buffer, holding its capacity: four buffers of 256 bytes here.
    EXPECT_EQ(rig.in.GetBufferCapacities(), std::vector<uint32_t>(4, 256));
    ASSERT_TRUE(rig.in.Close());
    EXPECT_FALSE(rig.in.IsOpen());
    rig.in.bufferSize = 1024;
    rig.in.bufferCount = 16;
    ASSERT_TRUE(rig.in.OpenByName("Cable"));
    EXPECT_EQ(rig.in.GetBufferCapacities(), std::vector<uint32_t>(16, 1024));
    // Open on an open device closes it first.
    rig.in.bufferCount = 2;
    ASSERT_TRUE(rig.in.OpenByName("Simulated MMT-8"));
    EXPECT_EQ(rig.in.GetBufferCapacities().size(), 2u);
    EXPECT_EQ(rig.in.GetPortName(), "Simulated MMT-8");
}

// The rig brings two ports of its own, so the twins stand at 2 and 3 and the lower index has to
// win. A name that is not found, the empty one included, gives -1.
TEST(Device, FindDeviceTakesTheFirstOfTwoPortsWithTheSameName) {
    VirtualRig rig;
    rig.backend->AddPort(std::make_shared<CVirtualPort>("Twin"));
    rig.backend->AddPort(std::make_shared<CVirtualPort>("Twin"));
    EXPECT_EQ(rig.in.FindDevice("Twin"), 2);
    EXPECT_EQ(rig.out.FindDevice("Cable"), 0);
    EXPECT_EQ(rig.out.FindDevice("cable"), -1) << "names compare case-sensitively";
    EXPECT_EQ(rig.out.FindDevice(""), -1);
}

TEST(Device, OpeningAMissingPortFailsWithCode2) {
    VirtualRig rig;
    EXPECT_FALSE(rig.in.OpenByName("UM-ONE"));
    EXPECT_EQ(rig.in.GetLastError(), MidiResult::BadPort);
    EXPECT_FALSE(rig.in.IsOpen());
}

// One failed port makes the whole result false but does not stop the other from being opened.
// Callers therefore have to look at IsOpen of each device to know what they have.
TEST(Device, OpenDevicesReportsEachPortThatDoesNotOpen) {
    VirtualRig rig;
    std::vector<std::string> errors;
    std::vector<std::string> status;
    OpenDevicesReport report{[&](const std::string& s) { status.push_back(s); },
                             [&](const std::string& e) { errors.push_back(e); }};
    MidiSettings settings;
    settings.midiInDevice = "Gone";
    settings.midiOutDevice = "Cable";
    EXPECT_FALSE(OpenDevices(rig.in, rig.out, settings, report));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Can't open device \"Gone\", error: " + GetMidiErrorText(MidiResult::BadPort) + "\n");
    EXPECT_FALSE(rig.in.IsOpen());
    EXPECT_TRUE(rig.out.IsOpen()) << "goes on with the other device";
    // Size, count and both delays come from the settings, which were left at their defaults apart
    // from the port names.
    EXPECT_EQ(rig.out.GetBufferCapacities(), std::vector<uint32_t>(64, 256));
    EXPECT_EQ(rig.out.bufferDelay.load(), 10u);
    EXPECT_EQ(rig.out.sysexDelay.load(), 100u);
    // The status ends with an empty text even though a port failed, so no "Opening" line is left
    // standing.
    EXPECT_EQ(status, (std::vector<std::string>{"Opening Midi Input device",
                                                "Opening Midi Output device", ""}));
}

TEST(Device, OpenDevicesWithNoPortsNamedOpensNothing) {
    VirtualRig rig;
    std::vector<std::string> errors;
    OpenDevicesReport report{{}, [&](const std::string& e) { errors.push_back(e); }};
    // Opened beforehand to show that OpenDevices closes a device even when the settings name no
    // port to replace it.
    ASSERT_TRUE(rig.in.OpenByName("Cable"));
    EXPECT_TRUE(OpenDevices(rig.in, rig.out, MidiSettings{}, report));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(rig.in.IsOpen()) << "closed first";
    EXPECT_FALSE(rig.out.IsOpen());
}

// The open has to wait for the driver's confirmation, and here none comes. The time bound proves
// only that the wait ends, not how long it is.
TEST(Device, ADriverThatNeverConfirmsTheOpenIsGivenUp) {
    VirtualRig rig;
    rig.cable->SetSilentOpen(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rig.in.OpenByName("Cable"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(rig.in.GetLastError(), MidiResult::Timeout);
    EXPECT_FALSE(rig.in.IsOpen());
    rig.cable->SetSilentOpen(false);
    EXPECT_TRUE(rig.in.OpenByName("Cable")) << "the port is usable again";
}

// Close returns false with a timeout, yet the device counts as closed afterwards. A false from
// Close therefore does not mean that the port is still held, and it can be opened again.
TEST(Device, ADriverThatNeverConfirmsTheCloseIsGivenUp) {
    VirtualRig rig;
    ASSERT_TRUE(rig.in.OpenByName("Cable"));
    rig.cable->SetSilentClose(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rig.in.Close());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(rig.in.GetLastError(), MidiResult::Timeout);
    EXPECT_FALSE(rig.in.IsOpen()) << "the port is let go";
    rig.cable->SetSilentClose(false);
    EXPECT_TRUE(rig.in.OpenByName("Cable"));
}

TEST(Device, StartReceiveReportsADriverThatDoesNotStart) {
    VirtualRig rig;
    // Set before the open, which succeeds all the same: the fault shows only when reception is
    // started.
    rig.cable->SetFailStart(true);
    ASSERT_TRUE(rig.in.OpenByName("Cable"));
    EXPECT_FALSE(rig.in.StartReceive());
    EXPECT_EQ(rig.in.GetLastError(), MidiResult::NotReady);
    EXPECT_FALSE(rig.in.IsReceiving());
    EXPECT_TRUE(rig.in.Close()) << "every buffer came back";
}

// A device whose worker ignores the stop request until the test lets it go.
class CStuckDevice : public CMidiDevice {
public:
    explicit CStuckDevice(CMidiPortList& aPorts)
        : CMidiDevice(aPorts, kMidiInBufSize, kMidiInBufNumber) {}
    // The worker is let go first, since no stop can end it before that. The last StopThread is for
    // a device that was closed while its worker was stuck. All of this has to happen here and not
    // in the base class, because the worker waits on members that are gone once this destructor
    // has finished.
    ~CStuckDevice() override {
        Release();
        if (IsOpen())
            Close();
        StopThread();
    }
    // The outcome of StopThread is passed over, so a stuck worker does not keep the port open. The
    // result is that of CloseHandle alone.
    bool Close() override {
        StopThread();
        FreeBuffers();
        return CloseHandle();
    }
    bool Reset() override { return true; }
    void Release() {
        {
            // The flag changes under the lock the worker waits with. Without it, the change and
            // the signal could fall between the worker's check and its sleep, and the wake-up
            // would be lost.
            std::lock_guard guard(releaseLock);
            released = true;
        }
        releaseSignal.notify_all();
    }

protected:
    void ThreadProc() override {
        std::unique_lock guard(releaseLock);
        // Waits for the flag and not for a bare signal, so a release that came before the wait
        // counts and a spurious wake-up does not. The stop request of the base class is not looked
        // at.
        releaseSignal.wait(guard, [&] { return released; });
    }

private:
    std::mutex releaseLock;
    std::condition_variable releaseSignal;
    // Is not set back to false: a worker started after the release ends at once.
    bool released = false;
};

// Closing and reopening treat a stuck worker differently. Close lets the port go and reports no
// error, but the next open fails with the timeout text for as long as the old worker runs.
TEST(Device, AStuckWorkerRefusesTheNextOpenUntilItEnds) {
    VirtualRig rig;
    CStuckDevice device(rig.inputs);
    ASSERT_TRUE(device.OpenByName("Cable"));
    EXPECT_TRUE(device.Close()) << "the port closes although the worker is stuck";
    EXPECT_EQ(device.GetLastError(), MidiResult::Ok);
    EXPECT_FALSE(device.OpenByName("Cable"));
    EXPECT_EQ(device.GetLastErrorText(), "The MIDI driver did not answer in time.");
    EXPECT_FALSE(device.IsOpen());
    // Only wakes the worker, which may still be on its way out when the next open begins.
    device.Release();
    EXPECT_TRUE(device.OpenByName("Cable")) << "the worker ended: the port opens again";
}

// Ties the devices' own starting values to those of MidiSettings, so that a device opened directly
// acts like one set up by OpenDevices.
TEST(Device, NewDevicesTakeTheSettingsDefaults) {
    VirtualRig rig;
    const MidiSettings defaults;
    EXPECT_EQ(rig.in.bufferSize, defaults.midiInBufSize);
    EXPECT_EQ(rig.in.bufferCount, defaults.midiInBufNumber);
    EXPECT_EQ(rig.out.bufferSize, defaults.midiOutBufSize);
    EXPECT_EQ(rig.out.bufferCount, defaults.midiOutBufNumber);
    EXPECT_EQ(rig.out.sysexDelay.load(), defaults.midiOutSyxDelay);
    EXPECT_EQ(rig.out.bufferDelay.load(), defaults.midiOutBufDelay);
}

// One row of the table: the bytes, whether they are accepted, and the message and byte counts
// expected in the queue afterwards. The text names the row when a check fails.
struct QueueCase {
    const char* what;
    std::vector<uint8_t> data;
    bool accepted;
    uint32_t messages;
    uint32_t bytes;
};

// A run is taken whole or not at all: F0 01 F7 F0 02 begins with a good message, but nothing of it
// is queued. An empty run is accepted and adds no message.
TEST(OutputDevice, QueueSysexTakesOnlyRunsOfCompleteMessages) {
    const QueueCase cases[] = {
        {"two messages", test::Bytes({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}), true, 2, 6},
        {"a stray byte behind", test::Bytes({0xF0, 0x01, 0xF7, 0x00}), false, 0, 0},
        {"a stray byte before", test::Bytes({0x00, 0xF0, 0x01, 0xF7}), false, 0, 0},
        {"a good message, then a broken one", test::Bytes({0xF0, 0x01, 0xF7, 0xF0, 0x02}), false, 0,
         0},
        {"no F0", test::Bytes({0x01, 0xF7}), false, 0, 0},
        {"nothing", {}, true, 0, 0},
    };
    for (const QueueCase& c : cases) {
        VirtualRig rig; // closed: nothing drains the queue
        EXPECT_EQ(rig.out.QueueSysex(c.data), c.accepted) << c.what;
        uint32_t total = 0, sent = 0, count = 0;
        rig.out.GetQueueStats(total, sent, count);
        EXPECT_EQ(count, c.messages) << c.what;
        EXPECT_EQ(total, c.bytes) << c.what;
        EXPECT_EQ(sent, 0u) << c.what;
    }
}

// A chunk does not reach across messages. The 100 bytes go out as 64 + 36 and the 3-byte message
// gets a chunk of its own instead of filling up the second. The short pause comes between chunks
// of one message, the long one after its end.
TEST(OutputDevice, SendsInBufferSizedChunksWithPausesBetweenMessages) {
    VirtualRig rig;
    rig.out.bufferSize = 64;
    rig.out.bufferCount = 4;
    rig.out.bufferDelay = 5;
    rig.out.sysexDelay = 60;
    ASSERT_TRUE(rig.out.OpenByName("Cable"));
    auto data = Message(100);
    const auto second = Message(3);
    data.insert(data.end(), second.begin(), second.end());
    ASSERT_TRUE(rig.out.QueueSysex(data));
    ASSERT_TRUE(WaitUntil([&] { return rig.cable->GetReceived().size() == data.size(); }));
    EXPECT_EQ(rig.cable->GetReceived(), data);
    EXPECT_EQ(rig.cable->GetChunkSizes(), (std::vector<uint32_t>{64, 36, 3}));
    const auto times = rig.cable->GetChunkTimes();
    // An ASSERT, because the lines below index the times.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(5)) << "bufferDelay";
    EXPECT_GE(times[2] - times[1], std::chrono::milliseconds(60)) << "sysexDelay";
    // The cable can have the last bytes before the device has taken its buffers back, so both the
    // empty queue and the idle buffers are waited for.
    ASSERT_TRUE(WaitUntil([&] {
        uint32_t total, sent, count;
        return !rig.out.GetQueueStats(total, sent, count) && rig.out.GetBuffersInUse() == 0;
    }));
}

TEST(OutputDevice, ResetAndFreeMessagesStopASendAtOnce) {
    VirtualRig rig;
    // At the MIDI wire's 3125 bytes a second, 20000 bytes take more than six seconds, so the send
    // is still under way when it is stopped.
    rig.cable->SetPaced(true);
    rig.out.bufferSize = 64;
    rig.out.bufferCount = 2;
    rig.out.bufferDelay = 0;
    ASSERT_TRUE(rig.out.OpenByName("Cable"));
    ASSERT_TRUE(rig.out.QueueSysex(Message(20000)));
    ASSERT_TRUE(WaitUntil([&] { return rig.cable->GetReceived().size() >= 64; }));
    // The queue is emptied before the reset. The other way round, the sender could fill the
    // returned buffers with more of the same message.
    rig.out.FreeMessages();
    EXPECT_TRUE(rig.out.Reset());
    ASSERT_TRUE(WaitUntil([&] { return rig.out.GetBuffersInUse() == 0; }));
    const size_t got = rig.cable->GetReceived().size();
    EXPECT_LT(got, 20000u);
    // Time enough for a chunk still on its way to show itself: at wire pace 100 ms carry about 300
    // bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.cable->GetReceived().size(), got) << "nothing more goes out";
    uint32_t total, sent, count;
    EXPECT_FALSE(rig.out.GetQueueStats(total, sent, count));
    // The next message goes out whole.
    rig.cable->ClearReceived();
    rig.cable->SetPaced(false);
    ASSERT_TRUE(rig.out.QueueSysex(Message(100)));
    ASSERT_TRUE(WaitUntil([&] { return rig.cable->GetReceived() == Message(100); }));
}

// With the default buffers of 256 bytes, 5000 bytes make 20 chunks with a pause of a second
// between them. Ending within 5 seconds means that Close breaks off the pause and the rest of the
// message.
TEST(OutputDevice, ClosingWhileSendingEndsPromptly) {
    VirtualRig rig;
    rig.cable->SetPaced(true);
    rig.out.bufferDelay = 1000;
    rig.out.sysexDelay = 1000;
    ASSERT_TRUE(rig.out.OpenByName("Cable"));
    ASSERT_TRUE(rig.out.QueueSysex(Message(5000)));
    ASSERT_TRUE(WaitUntil([&] { return !rig.cable->GetReceived().empty(); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(rig.out.Close());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(rig.out.IsOpen());
}

TEST(PointerRing, HoldsAtMostItsCapacity) {
    CPointerRing ring;
    MidiHeader a, b, c;
    EXPECT_FALSE(ring.Push(&a)) << "no storage before Allocate";
    ring.Allocate(2);
    EXPECT_TRUE(ring.Push(&a));
    EXPECT_TRUE(ring.Push(&b));
    EXPECT_FALSE(ring.Push(&c));
    MidiHeader* out = nullptr;
    ASSERT_TRUE(ring.Pop(out));
    EXPECT_EQ(out, &a);
    // c takes the place that a left while b is still waiting, so the ring has to wrap around and
    // still give b before c.
    EXPECT_TRUE(ring.Push(&c));
    ASSERT_TRUE(ring.Pop(out));
    EXPECT_EQ(out, &b);
    ASSERT_TRUE(ring.Pop(out));
    EXPECT_EQ(out, &c);
    EXPECT_FALSE(ring.Pop(out));
}

// The program may let go of the simulated device while it is still sending its dump at wire
// pace: the port then goes with its last owner, never on its own sending thread.
TEST(SimulatedMmt8, ThePortGoesWithItsOwnerWhileItSends) {
    auto backend = CreateVirtualBackend();
    auto port = std::make_shared<CSimulatedMmt8Port>(std::chrono::milliseconds(0));
    port->SetPaced(true);
    port->Device().SetDeafTime(std::chrono::milliseconds(0));
    test::TempDir dir;
    std::string message;
    ASSERT_TRUE(SaveSysexFile(test::DocumentOfSize(20000), dir.File("memory.syx"), message));
    ASSERT_TRUE(port->Device().LoadMemoryFile(dir.File("memory.syx"), message)) << message;
    backend->AddPort(port);
    {
        CMidiPortList inputs{MidiDirection::Input, {backend}};
        CMidiInDevice in{inputs};
        in.bufferSize = 256;
        ASSERT_TRUE(in.OpenByName(kSimulatedMmt8Name));
        ASSERT_TRUE(in.StartReceive());
        // Makes sure the dump has begun to arrive, so that the close below falls into the sending.
        ASSERT_TRUE(WaitUntil([&] { return in.GetMessageCount() > 0; }));
        in.Close();
    }
    // A weak pointer does not keep the port alive. The device and its list are gone with the block
    // above, so after the two resets it has expired only if nothing else, such as the sending
    // thread, still owns the port.
    const std::weak_ptr<CVirtualPort> watch = port;
    port.reset();
    backend.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
