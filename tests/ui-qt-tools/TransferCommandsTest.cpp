// Receive and Send in the progress window, against the simulated MMT-8 and a plain port.

#include "ui/qt/tools/TransferCommands.h"
#include "ModalDriver.h"
#include "midi/MidiTransfer.h"
#include "model/ImageCodec.h"
#include "sysex/SysexFile.h"
#include "tests/midi/MidiTestSupport.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/qt/tools/MidiProgressDlg.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <random>

namespace {

using test::ModalDriver;
using test::VirtualRig;

// Clearing the modified flag comes last, after the filling, so that a test can tell from
// IsModified whether a transfer changed the document.
CMmt8Document RandomDocument(unsigned seed, uint32_t maxEvents = 6) {
    std::mt19937 random(seed);
    CMmt8Document document;
    test::FillRandom(document, random, maxEvents);
    document.SetModified(false);
    return document;
}

// Presses Cancel once the bar has moved.
bool CancelWhenMoving(CMidiProgressDlg& dialog) {
    // Position 0 means no data has moved yet. The step then reports that it is not done, so the
    // cancel falls into a running transfer.
    if (dialog.GetPosition() == 0)
        return false;
    // Takes the first push button found among the dialog's children, so the dialog must have
    // Cancel as its first or only one.
    dialog.findChild<QPushButton*>()->click();
    return true;
}

// Each test runs the real commands against ports held by the rig, with the prompter recording
// error messages. Members are destroyed in reverse order, so the driver, whose step uses the rig,
// goes before it.
class TransferCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig.OpenMmt8()); }
    void LoadDevice(const CMmt8Document& memory) {
        std::string message;
        // The memory reaches the device by way of a file in the temporary directory. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(SaveSysexFile(memory, dir.File("memory.syx"), message)) << message;
        ASSERT_TRUE(rig.mmt8->Device().LoadMemoryFile(dir.File("memory.syx"), message)) << message;
    }
    // The test plays the device on the cable: the messages go out once the window waits.
    void SendOnCableWhenWaiting(std::vector<std::vector<uint8_t>> messages) {
        // SetUp opened the input on the simulated device. It moves to the plain cable here, where
        // only the test sends.
        rig.in.Close();
        ASSERT_TRUE(rig.in.OpenByName("Cable"));
        // The helper returns before the progress window exists, so the driver is kept in a member
        // and the messages are captured by value.
        driver = std::make_unique<ModalDriver<CMidiProgressDlg>>(
            [this, messages](CMidiProgressDlg& dialog) {
                if (!rig.in.IsReceiving())
                    return false;
                // Read before the first byte goes out, so it holds the waiting prompt and not a
                // progress text.
                firstText = dialog.GetText().toStdString();
                for (const auto& bytes : messages)
                    rig.cable->Send(bytes);
                return true;
            });
    }

    test::TempDir dir;
    VirtualRig rig;
    test::ScriptedPrompter prompter;
    std::unique_ptr<ModalDriver<CMidiProgressDlg>> driver;
    std::string firstText;
};

TEST_F(TransferCommands, ReceivesAFullDumpAsAChangeOfTheDocument) {
    // Only 100 bytes below the usable capacity, so that a nearly full memory makes the trip.
    const CMmt8Document full = test::DocumentOfSize(kUsableCapacity - 100);
    LoadDevice(full);
    CMmt8Document document = RandomDocument(1);
    ASSERT_TRUE(ReceiveDump(nullptr, rig.in, rig.out, document, prompter));
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(EncodeDump(document), EncodeDump(full));
    EXPECT_TRUE(document.IsModified());
}

TEST_F(TransferCommands, ReceivePassesOverAForeignMessage) {
    const CMmt8Document sent = RandomDocument(2);
    // The foreign message is complete, from 0xF0 to 0xF7. Its end must not end the reception,
    // because the real dump comes second.
    SendOnCableWhenWaiting({test::Bytes({0xF0, 0x43, 0x10, 0x20, 0xF7}), EncodeDump(sent)});
    CMmt8Document document;
    ASSERT_TRUE(ReceiveDump(nullptr, rig.in, rig.out, document, prompter));
    EXPECT_EQ(firstText, QString(kReceivePrompt).trimmed().toStdString());
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(EncodeDump(document), EncodeDump(sent));
}

TEST_F(TransferCommands, ADamagedDumpLeavesTheDocumentAsItWas) {
    // A dump with bytes lost on the way: cut after 1,000 bytes and closed.
    const auto whole = EncodeDump(RandomDocument(6));
    // The random dump must be longer than 1,000 bytes for this range to be valid. With the closing
    // 0xF7, 1,001 bytes arrive, the number in the message below.
    std::vector<uint8_t> damaged(whole.begin(), whole.begin() + 1000);
    damaged.push_back(0xF7);
    SendOnCableWhenWaiting({damaged});
    CMmt8Document document = RandomDocument(3);
    const auto before = EncodeDump(document);
    EXPECT_FALSE(ReceiveDump(nullptr, rig.in, rig.out, document, prompter));
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0], "The dump was damaged: 1001 bytes arrived and it announces " +
                                      std::to_string(whole.size()) +
                                      "\nStart the dump on the device again.\n");
    EXPECT_EQ(EncodeDump(document), before);
    EXPECT_FALSE(document.IsModified());
}

TEST_F(TransferCommands, AFailedReceptionSaysWhyAndLoadsNothing) {
    // One buffer of 64 bytes cannot take a whole dump when the cable does not wait for delivery.
    // The sizes are set before the helper closes and reopens the input.
    rig.in.bufferSize = 64;
    rig.in.bufferCount = 1;
    rig.cable->SetDeliveryWait(std::chrono::milliseconds(0));
    SendOnCableWhenWaiting({EncodeDump(RandomDocument(10))});
    CMmt8Document document = RandomDocument(11);
    const auto before = EncodeDump(document);
    EXPECT_FALSE(ReceiveDump(nullptr, rig.in, rig.out, document, prompter));
    ASSERT_EQ(prompter.errors.size(), 1u);
    // Only the reason is looked for, so the rest of the message may vary.
    EXPECT_NE(prompter.errors[0].find("bytes were lost: the input buffer was full"),
              std::string::npos)
        << prompter.errors[0];
    EXPECT_EQ(EncodeDump(document), before);
}

TEST_F(TransferCommands, ReceiveWithTheInputClosedSaysSo) {
    rig.in.Close();
    CMmt8Document document = RandomDocument(4);
    const auto before = EncodeDump(document);
    EXPECT_FALSE(ReceiveDump(nullptr, rig.in, rig.out, document, prompter));
    EXPECT_EQ(prompter.errors, std::vector<std::string>{"Midi Input device is not open\n"});
    EXPECT_EQ(EncodeDump(document), before);
}

TEST_F(TransferCommands, CancellingAReceptionLoadsNothing) {
    // Up to 40 events instead of 6 and a paced device make the dump last long enough for Cancel to
    // come in the middle.
    LoadDevice(RandomDocument(5, 40));
    rig.mmt8->SetPaced(true);
    ModalDriver<CMidiProgressDlg> cancel(CancelWhenMoving);
    CMmt8Document document = RandomDocument(5);
    const auto before = EncodeDump(document);
    EXPECT_FALSE(ReceiveDump(nullptr, rig.in, rig.out, document, prompter));
    // Cancelling is the user's choice, so the command returns false without an error message.
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(EncodeDump(document), before);
    EXPECT_FALSE(rig.in.IsReceiving());
    // The port's own thread must not be left holding the last reference to the port.
    rig.mmt8->AbortSend();
    EXPECT_TRUE(test::WaitUntil([&] { return rig.mmt8->GetDumpsSent() == 1; }));
}

TEST_F(TransferCommands, SendsTheDocumentAndSaysHowMuch) {
    const CMmt8Document document = RandomDocument(6);
    const auto dump = EncodeDump(document);
    const auto status = SendDump(nullptr, rig.in, rig.out, document, prompter);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, "Sent " + std::to_string(dump.size()) + " bytes");
    // The device takes the dump in on its own time, so its memory is compared only after it has
    // counted the load.
    ASSERT_TRUE(test::WaitUntil([&] { return rig.mmt8->Device().GetStats().loadedDumps == 1; }));
    EXPECT_EQ(EncodeDump(rig.mmt8->Device().GetMemory()), dump);
}

TEST_F(TransferCommands, CancellingASendDropsTheRest) {
    rig.mmt8->SetPaced(true);
    ModalDriver<CMidiProgressDlg> cancel(CancelWhenMoving);
    const CMmt8Document document = RandomDocument(7, 40);
    EXPECT_FALSE(SendDump(nullptr, rig.in, rig.out, document, prompter).has_value());
    // Shows that the window really came up, so the empty result stems from the cancel and not from
    // an early refusal.
    EXPECT_GT(cancel.Seen(), 0);
    uint32_t total, sent, count;
    EXPECT_FALSE(rig.out.GetQueueStats(total, sent, count));
    // Buffers already handed to the port come back a little later, hence the wait.
    EXPECT_TRUE(test::WaitUntil([&] { return rig.out.GetBuffersInUse() == 0; }));
    EXPECT_EQ(rig.mmt8->Device().GetStats().loadedDumps, 0u);
}

TEST_F(TransferCommands, SendRefusals) {
    // One byte too many is the smallest excess, and the "1 bytes" in the expected message is that
    // difference.
    const CMmt8Document over = test::DocumentOfSize(kUsableCapacity + 1);
    bool exceeds = false;
    const std::string memoryText = GetMemoryText(over.GetImageSize(), &exceeds);
    ASSERT_TRUE(exceeds);
    EXPECT_FALSE(SendDump(nullptr, rig.in, rig.out, over, prompter).has_value());
    // The port is closed only after the first refusal, and the second document fits. Each refusal
    // therefore has a single cause, and the errors come in this order.
    rig.out.Close();
    EXPECT_FALSE(SendDump(nullptr, rig.in, rig.out, RandomDocument(9), prompter).has_value());
    EXPECT_EQ(prompter.errors,
              (std::vector<std::string>{memoryText + "\nDelete or shorten parts to free 1 bytes.\n",
                                        "Midi Output device is not open\n"}));
    EXPECT_EQ(rig.mmt8->Device().GetStats().loadedDumps, 0u);
}

} // namespace
