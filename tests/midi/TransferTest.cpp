// Receive and send through the simulated MMT-8: the transfer steps a window or the command
// line drives with ticks.

#include "MidiTestSupport.h"
#include "midi/MidiTransfer.h"
#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using test::Message;
using test::VirtualRig;
using test::WaitUntil;

// Records what the transfer shows; cancels after a number of ticks when asked to.
class RecordingProgress : public IMidiProgress {
public:
    // The default count is a backstop: a transfer that never ends by itself comes back as
    // Cancelled and the test fails instead of hanging.
    explicit RecordingProgress(int aCancelAfter = 1000) : cancelAfter(aCancelAfter) {}
    void SetProgress(const std::string& text, uint32_t position, uint32_t range) override {
        texts.push_back(text);
        positions.push_back(position);
        ranges.push_back(range);
    }
    // The count goes up before the comparison, so with a limit of 5 the first five questions are
    // answered no and the sixth yes.
    bool ShouldCancel() override { return ++asked > cancelAfter; }

    std::vector<std::string> texts;
    std::vector<uint32_t> positions;
    std::vector<uint32_t> ranges;

private:
    int cancelAfter;
    int asked = 0;
};

constexpr auto kTick = std::chrono::milliseconds(10);

// The same seed gives the same document, so a test can build it again instead of keeping a copy.
CMmt8Document RandomDocument(unsigned seed) {
    std::mt19937 random(seed);
    CMmt8Document document;
    test::FillRandom(document, random, 6);
    return document;
}

class Transfer : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so the tests can rely on both
    // devices being open on the simulated MMT-8.
    void SetUp() override { ASSERT_TRUE(rig.OpenMmt8()); }
    // A reception from the plain port, its input reopened with the given buffers.
    CMidiTransfer ReceiveFromCable(uint32_t bufferSize = kMidiInBufSize.defaultValue,
                                   uint32_t bufferCount = kMidiInBufNumber.defaultValue) {
        // The buffer settings are changed while the input is closed and apply to the port opened
        // next. The output stays on the simulated MMT-8.
        rig.in.Close();
        rig.in.bufferSize = bufferSize;
        rig.in.bufferCount = bufferCount;
        // EXPECT is used because the ASSERT macros return without a value, which a function with a
        // result can't do. The transfer is returned with its reception already begun.
        EXPECT_TRUE(rig.in.OpenByName("Cable"));
        CMidiTransfer transfer(rig.in, rig.out, kFullDumpMessageSize, kReceivePrompt);
        std::string message;
        EXPECT_TRUE(transfer.BeginReceive(message)) << message;
        return transfer;
    }
    VirtualRig rig;
};

TEST_F(Transfer, ReceivesTheDevicesDumpAndLoadsIt) {
    CMidiTransfer transfer(rig.in, rig.out, kFullDumpMessageSize, kReceivePrompt);
    std::string message;
    ASSERT_TRUE(transfer.BeginReceive(message));
    RecordingProgress progress;
    // The test sends nothing itself: the simulated device delivers its dump on its own while the
    // transfer runs.
    ASSERT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Ok);
    const auto dump = rig.mmt8->Device().GetDump();
    EXPECT_EQ(progress.texts.front(), kReceivePrompt);
    EXPECT_EQ(progress.texts.back(),
              "Received Alesis MMT8 sysex " + std::to_string(dump.size()) + " bytes\n");
    EXPECT_EQ(progress.positions.back(), dump.size());
    EXPECT_EQ(progress.ranges.back(), kFullDumpMessageSize);
    // Random contents to start with show that loading replaces what the document held; encoding it
    // again must give the device's dump byte for byte.
    CMmt8Document document = RandomDocument(1);
    std::vector<std::string> errors;
    std::vector<uint8_t> received;
    ASSERT_TRUE(transfer.LoadReceived(document, errors, &received));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(received, dump);
    EXPECT_EQ(EncodeDump(document), dump);
    EXPECT_TRUE(document.IsModified());
}

TEST_F(Transfer, NothingArrivingShowsThePromptUntilCancelled) {
    CMidiTransfer transfer = ReceiveFromCable();
    // With nothing arriving, the transfer ends just because the progress asks for it after five
    // ticks. The input must then have stopped receiving, and loading must fail without touching
    // the document.
    RecordingProgress progress(5);
    EXPECT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Cancelled);
    EXPECT_EQ(progress.texts.back(), kReceivePrompt);
    EXPECT_EQ(progress.positions.back(), 0u);
    EXPECT_EQ(progress.ranges.back(), kFullDumpMessageSize);
    EXPECT_FALSE(rig.in.IsReceiving());
    CMmt8Document document;
    std::vector<std::string> errors;
    EXPECT_FALSE(transfer.LoadReceived(document, errors));
    EXPECT_FALSE(document.IsModified());
}

// One reception: what the port sends, how the transfer must end and what it must have shown last.
// The position counts the bytes of the messages walked so far, and the error stays empty unless
// the result is Failed.
struct ReceiveCase {
    const char* what;
    std::vector<std::vector<uint8_t>> messages; // sent by the port in this order
    TransferResult result;
    std::string lastText;
    uint32_t position;
    std::string error; // why the reception failed
};

// A dump message of the image as it stands, without the encoder's care.
std::vector<uint8_t> DumpOfImage(const std::vector<uint8_t>& image) {
    // Builds the message from header, packed image and F7 by hand, so that an image with broken
    // records can be sent.
    std::vector<uint8_t> message(std::begin(kDumpHeader), std::end(kDumpHeader));
    const std::vector<uint8_t> packed = Pack7Bit(image);
    message.insert(message.end(), packed.begin(), packed.end());
    message.push_back(0xF7);
    return message;
}

// Builds the expected error text from the number of bytes that arrived and the reason, with the
// closing advice that all damaged dumps share.
std::string Damaged(size_t arrived, const std::string& what) {
    return "The dump was damaged: " + std::to_string(arrived) + " bytes arrived and " + what +
           "\nStart the dump on the device again.\n";
}

TEST_F(Transfer, ReceiveCases) {
    const auto dump = EncodeDump(RandomDocument(2));
    const auto size = std::to_string(dump.size());
    const auto foreign = test::Bytes({0xF0, 0x43, 0x10, 0x20, 0xF7});
    const auto refused = test::Bytes({0xF0, 0x00, 0x00, 0x0E, 0x00, 0x01, 0x02, 0xF7});
    // The damaged variants of the one good dump: unfinished lacks just the closing F7, half stops
    // in the middle, cut is the same half closed with F7, and tail is the second half, which has
    // the F7 but no F0.
    std::vector<uint8_t> unfinished(dump.begin(), dump.end() - 1);
    std::vector<uint8_t> half(dump.begin(), dump.begin() + static_cast<long>(dump.size() / 2));
    std::vector<uint8_t> cut = half;
    cut.push_back(0xF7);
    const std::vector<uint8_t> tail(dump.begin() + static_cast<long>(dump.size() / 2), dump.end());
    std::vector<uint8_t> image = RandomDocument(2).EncodeImage();
    image[0] = 0xF0; // part 00 points past the end
    const auto pastTheEnd = DumpOfImage(image);
    // The tail of an unfinished message stays in a buffer with the driver.
    const uint32_t bufferSize = rig.in.bufferSize;
    // The integer division rounds down to whole buffers, since bytes in a partly filled one are
    // not visible yet. With buffers of 64 bytes, 600 bytes would show as 9 * 64 = 576.
    const uint32_t unfinishedSeen =
        static_cast<uint32_t>(unfinished.size() / bufferSize * bufferSize);
    const auto line = [](const char* state, const char* name, size_t bytes) {
        return std::string(state) + " " + name + " sysex " + std::to_string(bytes) + " bytes\n";
    };
    // The texts show where the walk over the messages ends. Foreign messages ahead of a dump are
    // listed and counted, so the first case ends at 5 bytes plus the dump. The first dump, good or
    // damaged, ends the walk, and what comes after it adds nothing to the position. Without a dump
    // all messages count: 10 + 11 + 12 + 13 + 14 = 60, although the text lists three.
    const ReceiveCase cases[] = {
        {"a foreign message before the dump",
         {foreign, dump},
         TransferResult::Ok,
         "Received unknown sysex 5 bytes\nReceived Alesis MMT8 sysex " + size + " bytes\n",
         static_cast<uint32_t>(5 + dump.size()),
         ""},
        {"a dump whose last byte never arrives",
         {unfinished},
         TransferResult::Cancelled,
         "Receiving Alesis MMT8 sysex " + std::to_string(unfinishedSeen) + " bytes\n",
         unfinishedSeen,
         ""},
        {"five messages: the last three listed, all counted",
         {Message(10), Message(11), Message(12), Message(13), Message(14)},
         TransferResult::Cancelled,
         "Received unknown sysex 12 bytes\nReceived unknown sysex 13 bytes\n"
         "Received unknown sysex 14 bytes\n",
         60,
         ""},
        {"two dumps: the walk stops at the first",
         {dump, foreign, dump},
         TransferResult::Ok,
         "Received Alesis MMT8 sysex " + size + " bytes\n",
         static_cast<uint32_t>(dump.size()),
         ""},
        // A damaged dump ends the reception: what follows it is not a second chance.
        {"a dump too short for the system block, then a good one",
         {refused, dump},
         TransferResult::Failed,
         line("Received", "Alesis MMT8", 8),
         8,
         Damaged(8, "it announces 612")},
        {"a dump cut short and closed",
         {cut},
         TransferResult::Failed,
         line("Received", "Alesis MMT8", cut.size()),
         static_cast<uint32_t>(cut.size()),
         Damaged(cut.size(), "it announces " + size)},
        {"a dump whose records do not add up",
         {pastTheEnd},
         TransferResult::Failed,
         line("Received", "Alesis MMT8", pastTheEnd.size()),
         static_cast<uint32_t>(pastTheEnd.size()),
         Damaged(pastTheEnd.size(),
                 "its records do not add up: part 00 points past the end of the memory")},
        {"an unfinished dump broken into by another message",
         {half, foreign},
         TransferResult::Failed,
         line("Receiving", "Alesis MMT8", half.size()),
         static_cast<uint32_t>(half.size()),
         Damaged(half.size(), "it announces " + size)},
        {"the end of a dump whose beginning was lost",
         {tail},
         TransferResult::Failed,
         line("Receiving", "invalid", tail.size()),
         static_cast<uint32_t>(tail.size()),
         Damaged(tail.size(), "its beginning was lost")},
    };
    for (const ReceiveCase& c : cases) {
        // Each case reopens the input and begins a new reception, because the expected positions
        // count the bytes of that case alone.
        CMidiTransfer transfer = ReceiveFromCable();
        size_t total = 0;
        for (const auto& bytes : c.messages) {
            rig.cable->Send(bytes);
            total += bytes.size();
        }
        // Let the worker collect everything before the first tick looks.
        ASSERT_TRUE(WaitUntil([&] {
            size_t seen = 0;
            rig.in.VisitMessages(
                [&](const CMidiMessage& m) { return seen += m.bytes.GetSize(), true; });
            // For the unfinished dump the full total would never be reached, because its last
            // bytes wait in a buffer that is not full. That case waits for the whole buffers
            // instead.
            return seen == (c.messages[0] == unfinished ? unfinishedSeen : total);
        })) << c.what;
        // A reception that ends by itself gets the long limit. The cases expected to be cancelled
        // have no other way to end, so they stop after five ticks.
        const bool endsByItself = c.result != TransferResult::Cancelled;
        RecordingProgress progress(endsByItself ? 1000 : 5);
        EXPECT_EQ(RunTransfer(transfer, progress, kTick), c.result) << c.what;
        EXPECT_EQ(progress.texts.back(), c.lastText) << c.what;
        EXPECT_EQ(progress.positions.back(), c.position) << c.what;
        EXPECT_EQ(transfer.GetError(), c.error) << c.what;
        if (c.result == TransferResult::Failed) {
            // In all the failing cases the damaged dump is the first message sent, and it must be
            // kept exactly as it arrived.
            EXPECT_EQ(transfer.GetDamagedDump(), c.messages[0]) << c.what;
        }
        if (c.result != TransferResult::Ok)
            continue;
        // Both successful cases carry the same dump, so one comparison serves them: neither the
        // foreign message nor the second dump may change what is loaded.
        CMmt8Document document;
        std::vector<std::string> errors;
        EXPECT_TRUE(transfer.LoadReceived(document, errors)) << c.what;
        EXPECT_TRUE(errors.empty()) << c.what;
        EXPECT_EQ(EncodeDump(document), dump) << c.what;
    }
}

TEST_F(Transfer, AFullMemoryTravelsAs73442Bytes) {
    // The literal pins the size, and the sum below shows where it comes from: the header, the
    // packed memory and one byte for the closing F7.
    EXPECT_EQ(kFullDumpMessageSize, 73442u);
    const std::vector<uint8_t> memory(kDeviceMemorySize);
    EXPECT_EQ(sizeof(kDumpHeader) + Pack7Bit(memory).size() + 1, kFullDumpMessageSize);
}

TEST_F(Transfer, BytesLostForWantOfBuffersFailTheReception) {
    // With no wait for delivery, the port drops what finds no free buffer instead of holding the
    // sender up until one returns.
    rig.cable->SetDeliveryWait(std::chrono::milliseconds(0));
    CMidiTransfer transfer = ReceiveFromCable(64, 1);
    // The first buffer takes 64 bytes; the rest finds none free.
    EXPECT_EQ(rig.cable->Send(Message(600)), 536u);
    RecordingProgress progress;
    EXPECT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Failed);
    EXPECT_EQ(transfer.GetError(), "536 bytes were lost: the input buffer was full\n");
    CMmt8Document document;
    std::vector<std::string> errors;
    EXPECT_FALSE(transfer.LoadReceived(document, errors));
}

TEST_F(Transfer, AnUnfinishedDumpIsMeasured) {
    CMidiTransfer transfer = ReceiveFromCable();
    rig.cable->Send(test::Bytes({0xF0, 0x43, 0x00, 0xF7}));
    // A finished foreign message is not an unfinished dump, so it measures 0 even though bytes
    // have arrived.
    EXPECT_EQ(transfer.GetUnfinishedDumpSize(), 0u) << "a finished foreign message";
    auto dump = EncodeDump(RandomDocument(8));
    // Half a dump has no F7, so the reception waits for more until the progress cancels it.
    dump.resize(dump.size() / 2);
    rig.cable->Send(dump);
    RecordingProgress progress(3);
    EXPECT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Cancelled);
    // The size is read after the cancel and must cover the whole half, including any last bytes
    // that did not fill a buffer.
    EXPECT_EQ(transfer.GetUnfinishedDumpSize(), dump.size());
}

TEST_F(Transfer, ReceiveNeedsAnOpenInputDevice) {
    rig.in.Close();
    CMidiTransfer transfer(rig.in, rig.out, kFullDumpMessageSize, kReceivePrompt);
    std::string message;
    EXPECT_FALSE(transfer.BeginReceive(message));
    EXPECT_EQ(message, "Midi Input device is not open\n");
}

TEST_F(Transfer, ReceiveReportsADriverThatDoesNotStart) {
    // The input is already open from SetUp, so the failure shows when the reception starts and not
    // when the port is opened.
    rig.mmt8->SetFailStart(true);
    CMidiTransfer transfer(rig.in, rig.out, kFullDumpMessageSize, kReceivePrompt);
    std::string message;
    EXPECT_FALSE(transfer.BeginReceive(message));
    EXPECT_EQ(message,
              "Can't start receiving, error: " + GetMidiErrorText(MidiResult::NotReady) + "\n");
}

TEST_F(Transfer, SendsADumpThatTheDeviceLoads) {
    const CMmt8Document document = RandomDocument(3);
    const auto dump = EncodeDump(document);
    CMidiTransfer transfer(rig.in, rig.out);
    std::string message;
    const auto start = transfer.BeginSend(dump, message);
    // Without pacing the dump may go out before BeginSend returns. Running means that ticks are
    // still needed; a result that is neither Running nor Refused means the sending is already
    // over, so both ways are accepted.
    ASSERT_NE(start, CMidiTransfer::SendStart::Refused) << message;
    if (start == CMidiTransfer::SendStart::Running) {
        RecordingProgress progress;
        ASSERT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Ok);
        EXPECT_EQ(progress.texts.front(), "Sending " + std::to_string(dump.size()) + " bytes");
        EXPECT_EQ(progress.positions.back(), dump.size());
    }
    // The device may load the dump a little after the sending has ended, hence the wait before its
    // memory is compared.
    ASSERT_TRUE(WaitUntil([&] { return rig.mmt8->Device().GetStats().loadedDumps == 1; }));
    EXPECT_EQ(EncodeDump(rig.mmt8->Device().GetMemory()), dump);
}

TEST_F(Transfer, AFinishedSendLeavesNothingWithTheDriver) {
    // Many small buffers pile up with a slow port: ending must not cut them off.
    rig.mmt8->SetPaced(true);
    // The buffer settings have to be in place before the port is opened again, so the output is
    // closed first. bufferDelay is cleared so that no pause between buffers keeps them from piling
    // up.
    rig.out.Close();
    rig.out.bufferSize = 64;
    rig.out.bufferCount = 64;
    ASSERT_TRUE(rig.out.OpenByName("Simulated MMT-8"));
    rig.out.bufferDelay = 0;
    const auto dump = EncodeDump(RandomDocument(4));
    // More than 2000 bytes fill at least 32 buffers of 64 bytes, enough for a real backlog with
    // the port.
    ASSERT_GT(dump.size(), 2000u);
    CMidiTransfer transfer(rig.in, rig.out);
    std::string message;
    ASSERT_EQ(transfer.BeginSend(dump, message), CMidiTransfer::SendStart::Running);
    RecordingProgress progress;
    ASSERT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Ok);
    // Read at once, without waiting: Ok must not be reported before the last buffer has gone out
    // and the device has the whole dump.
    EXPECT_EQ(rig.mmt8->Device().GetStats().loadedDumps, 1u);
    EXPECT_EQ(EncodeDump(rig.mmt8->Device().GetMemory()), dump);
}

TEST_F(Transfer, CancellingASendDropsTheRestAtOnce) {
    rig.mmt8->SetPaced(true);
    const auto dump = EncodeDump(RandomDocument(5));
    CMidiTransfer transfer(rig.in, rig.out);
    std::string message;
    ASSERT_EQ(transfer.BeginSend(dump, message), CMidiTransfer::SendStart::Running);
    // Two ticks are far too few for a dump at wire pace, so the cancel falls in the middle of the
    // message.
    RecordingProgress progress(2);
    ASSERT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Cancelled);
    uint32_t total, sent, count;
    // The result false means that nothing is queued any more; the three numbers are not looked at.
    EXPECT_FALSE(rig.out.GetQueueStats(total, sent, count));
    // The buffers already with the driver come back from another thread, so their return is waited
    // for.
    EXPECT_TRUE(WaitUntil([&] { return rig.out.GetBuffersInUse() == 0; }));
    EXPECT_EQ(rig.mmt8->Device().GetStats().loadedDumps, 0u);
    // The next send starts with an empty queue and goes through.
    rig.mmt8->SetPaced(false);
    // An empty document makes the second dump. It must be the only one loaded, and no piece of the
    // cancelled dump may have reached the device ahead of it as a message of its own.
    const auto small = EncodeDump(CMmt8Document{});
    CMidiTransfer again(rig.in, rig.out);
    const auto start = again.BeginSend(small, message);
    ASSERT_NE(start, CMidiTransfer::SendStart::Refused);
    if (start == CMidiTransfer::SendStart::Running) {
        RecordingProgress more;
        EXPECT_EQ(RunTransfer(again, more, kTick), TransferResult::Ok);
    }
    EXPECT_TRUE(WaitUntil([&] { return rig.mmt8->Device().GetStats().loadedDumps == 1; }));
    EXPECT_EQ(rig.mmt8->Device().GetStats().ignoredMessages, 0u) << "no remains of the first";
}

TEST_F(Transfer, ABufferThatDidNotGoOutWholeFailsTheSend) {
    // A quick send ends before the window is needed; a paced one fails in the window.
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "quick");
        rig.mmt8->SetPaced(paced);
        rig.mmt8->SetSendFailure(MidiErrorCode("the cable broke"));
        const auto dump = EncodeDump(RandomDocument(6));
        CMidiTransfer transfer(rig.in, rig.out);
        std::string message;
        const auto start = transfer.BeginSend(dump, message);
        if (start == CMidiTransfer::SendStart::Running) {
            RecordingProgress progress;
            EXPECT_EQ(RunTransfer(transfer, progress, kTick), TransferResult::Failed);
            // Copied into message so that one comparison below covers both ways.
            message = transfer.GetError();
        } else {
            EXPECT_EQ(start, CMidiTransfer::SendStart::Refused);
        }
        EXPECT_EQ(message,
                  "The dump did not go out whole, error: the cable broke\nSend it again.\n");
        // The next send over a sound port goes through.
        rig.mmt8->SetSendFailure(MidiResult::Ok);
        CMidiTransfer again(rig.in, rig.out);
        if (again.BeginSend(dump, message) == CMidiTransfer::SendStart::Running) {
            RecordingProgress progress;
            EXPECT_EQ(RunTransfer(again, progress, kTick), TransferResult::Ok);
        }
        // Holds whether the second send ended inside BeginSend or in the window.
        EXPECT_TRUE(again.GetError().empty());
    }
}

TEST_F(Transfer, SendRefusals) {
    CMidiTransfer transfer(rig.in, rig.out);
    std::string message;
    // The data does not begin with F0, so it is refused as a whole, although a complete message
    // follows the first byte.
    EXPECT_EQ(transfer.BeginSend(test::Bytes({0x00, 0xF0, 0x01, 0xF7}), message),
              CMidiTransfer::SendStart::Refused);
    EXPECT_EQ(message, "Can't start sending SysEx message, error: Invalid SysEx format\n");
    uint32_t total, sent, count;
    EXPECT_FALSE(rig.out.GetQueueStats(total, sent, count)) << "nothing queued";
    rig.out.Close();
    // With the output closed the same call fails before the data matters: the message passed here
    // is well formed.
    CMidiTransfer closed(rig.in, rig.out);
    EXPECT_EQ(closed.BeginSend(Message(10), message), CMidiTransfer::SendStart::Refused);
    EXPECT_EQ(message, "Midi Output device is not open\n");
}

TEST_F(Transfer, TheDeviceIsDeafForAWhileAfterLoading) {
    // The rig sets the deaf time to zero; this test needs it long enough for the whole second dump
    // to arrive within it.
    rig.mmt8->Device().SetDeafTime(std::chrono::seconds(5));
    const auto first = EncodeDump(RandomDocument(6));
    const auto second = EncodeDump(RandomDocument(7));
    // Both dumps go out as one block, so the second follows straight after the first has been
    // loaded.
    auto both = first;
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(rig.out.QueueSysex(both));
    ASSERT_TRUE(WaitUntil([&] {
        const auto stats = rig.mmt8->Device().GetStats();
        // The number of lost bytes must equal the whole second dump: no part of it may be taken as
        // a message. Waiting for it also makes sure the second dump has arrived before the memory
        // is compared.
        return stats.loadedDumps == 1 && stats.lostBytes == second.size();
    }));
    EXPECT_EQ(EncodeDump(rig.mmt8->Device().GetMemory()), first);
}

TEST_F(Transfer, TheDeviceIgnoresOtherHeaders) {
    auto other = EncodeDump(RandomDocument(8));
    // One changed byte in the header is enough for the device to ignore an otherwise complete
    // dump.
    other[3] = 0x0F;
    ASSERT_TRUE(rig.out.QueueSysex(other));
    ASSERT_TRUE(WaitUntil([&] { return rig.mmt8->Device().GetStats().ignoredMessages == 1; }));
    EXPECT_EQ(rig.mmt8->Device().GetStats().loadedDumps, 0u);
    // An empty document encodes to the same data the device starts with, so this shows that its
    // memory was not touched.
    EXPECT_EQ(EncodeDump(rig.mmt8->Device().GetMemory()), EncodeDump(CMmt8Document{}))
        << "still the init data";
}

TEST(TransferAtWirePace, BothDirectionsTakeAtLeastTheWireTime) {
    // A rig of its own instead of the fixture, so that pacing is set before the devices open. The
    // pauses between messages keep their defaults, which does no harm because the times are
    // checked against a lower bound only.
    VirtualRig rig;
    rig.mmt8->SetPaced(true);
    ASSERT_TRUE(rig.in.OpenByName("Simulated MMT-8"));
    ASSERT_TRUE(rig.out.OpenByName("Simulated MMT-8"));
    const auto init = rig.mmt8->Device().GetDump();
    // MIDI sends ten bits per byte at 31250 baud, 320 microseconds each, so 1000 bytes take 0.32
    // seconds on a cable.
    const auto wire = kWireByteTime * static_cast<int64_t>(init.size());

    // The clock starts before the reception begins, so none of the transfer's time is missed. The
    // steady clock can't be set back while it runs.
    auto start = std::chrono::steady_clock::now();
    CMidiTransfer receive(rig.in, rig.out, kFullDumpMessageSize, kReceivePrompt);
    std::string message;
    ASSERT_TRUE(receive.BeginReceive(message));
    RecordingProgress progress;
    ASSERT_EQ(RunTransfer(receive, progress, kTick), TransferResult::Ok);
    EXPECT_GE(std::chrono::steady_clock::now() - start, wire);
    CMmt8Document document;
    std::vector<std::string> errors;
    ASSERT_TRUE(receive.LoadReceived(document, errors));

    const auto dump = EncodeDump(RandomDocument(9));
    // Measured afresh for the other direction, and against the size of this dump rather than the
    // received one.
    start = std::chrono::steady_clock::now();
    CMidiTransfer send(rig.in, rig.out);
    // At wire pace the dump can't be out by the time BeginSend returns, so Running is required
    // here.
    ASSERT_EQ(send.BeginSend(dump, message), CMidiTransfer::SendStart::Running);
    RecordingProgress sending;
    ASSERT_EQ(RunTransfer(send, sending, kTick), TransferResult::Ok);
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              kWireByteTime * static_cast<int64_t>(dump.size()));
    EXPECT_EQ(EncodeDump(rig.mmt8->Device().GetMemory()), dump);
}

} // namespace
