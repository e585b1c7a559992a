/*
 * Exercises several main windows in one program: separate documents, undo and titles over one
 * shared pair of MIDI devices. The window set creates the first window; tests send it commands and
 * look up the second through the set's list of open windows. Answers to questions and file dialogs
 * are scripted in the prompter before the command that asks, and are used up in order. Playing
 * time passes only when a test advances the fake clock, and the window learns of it when its
 * transport is polled.
 */
#include "ui/qt/WindowSet.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/simulated/FakeClockOutput.h"
#include "midi/simulated/SimulatedMmt8Port.h"
#include "midi/virtual/VirtualBackend.h"
#include "midi/virtual/VirtualPort.h"
#include "model/ImageCodec.h"
#include "model/Mmt8Event.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt/FrameTest.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/EditCommands.h"
#include "ui/qt/DumpBar.h"
#include "ui/qt/TransportControl.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Answer = IPrompter::SaveAnswer;

// The program's windows, as app/ makes them, over the fixture's devices.
class WindowSetTest : public test::FrameTest {
protected:
    // A directory of this fixture's own, apart from the base's configDir; the dumps the tests
    // write go here.
    test::TempDir dir;
    std::shared_ptr<CVirtualPort> port = std::make_shared<CVirtualPort>("Loop");
    CFakeClockOutput clock;
    std::shared_ptr<CSimulatedMmt8Port> mmt8 =
        std::make_shared<CSimulatedMmt8Port>(std::chrono::milliseconds(20));
    // Read once, in SetUp, so a derived fixture has to change it in its constructor.
    std::string device = "Loop"; // the ports the window opens
    std::unique_ptr<CWindowSet> windows;
    // Borrowed: the set owns the window, so this pointer is good only while the set lives.
    CMainFrame* first = nullptr;

    void SetUp() override {
        // Ports and settings come before the set, because the first window opens the devices that
        // the settings name.
        port->SetTimedOutput(&clock);
        backend->AddPort(port);
        UseSimulatedDevice(mmt8);
        settings->midiInDevice = device;
        settings->midiOutDevice = device;
        windows = std::make_unique<CWindowSet>(
            FrameServices{*settings, key, midiIn, midiOut, prompter, clipboard});
        first = &windows->CreateFirst();
        first->ShowPlaced();
        first->activateWindow();
        // Activation arrives asynchronously from the window system, so it is waited for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(first));
        first->Start({});
        first->RunIdleUpdate();
    }

    void TearDown() override {
        // A send still under way at the simulated device is broken off before the windows go.
        mmt8->AbortSend();
        windows.reset();
        FrameTest::TearDown();
        // The clock goes before the fixture's devices do: nothing may play on it by then.
        midiOut.Close();
        // The port was given the bare address of the clock, which as a member of this class is
        // destroyed before the members of the base.
        port->SetTimedOutput(nullptr);
    }

    static void Rename(CMainFrame& frame, const std::string& name) {
        // Goes through the session's Edit, so the window becomes modified and gets an undo step
        // named Rename. Tests that must stay without undo write into the document directly
        // instead.
        frame.Session().Edit("Rename", [&](CMmt8Document& document) {
            return RenameNode(document, {NodeKind::OnePart, 0}, name);
        });
        frame.RunIdleUpdate();
    }
    static std::string PartName(CMainFrame& frame, uint32_t part = 0) {
        return frame.Session().Document().parts[part].name;
    }
    CMainFrame* Second() {
        const std::vector<CMainFrame*> open = windows->GetOpenWindows();
        // The list has the oldest window first, so the new one is at index 1. With any other count
        // than two the result is null, which callers assert against before using it.
        return open.size() == 2 ? open[1] : nullptr;
    }
    static void Idle(CMainFrame& frame) {
        QApplication::processEvents();
        frame.RunIdleUpdate();
    }
};

TEST_F(WindowSetTest, NewWindowHasItsOwnDocumentUndoAndTitle) {
    // Edited before the second window opens, so that anything carried over into it would show.
    Rename(*first, "EDITED");
    EXPECT_EQ(first->Action(Command::NewWindow)->shortcut(), QKeySequence("Ctrl+Shift+N"));
    first->Dispatch(Command::NewWindow);
    CMainFrame* second = Second();
    ASSERT_NE(second, nullptr);
    Idle(*second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(PartName(*second), "");
    EXPECT_FALSE(second->Session().IsModified());
    EXPECT_FALSE(second->Session().CanUndo());
    EXPECT_EQ(second->windowTitle(), "Orvane");
    // It stands below and right of the first.
    EXPECT_GT(second->geometry().left(), first->geometry().left());
    EXPECT_GT(second->geometry().top(), first->geometry().top());

    Rename(*second, "OTHER");
    // Both windows now have a rename of the same part; undoing the one in the second must not
    // touch the first's.
    second->Dispatch(Command::Undo);
    EXPECT_EQ(PartName(*second), "");
    EXPECT_EQ(PartName(*first), "EDITED");
    EXPECT_TRUE(first->Session().CanUndo());
    Idle(*first);
    EXPECT_EQ(first->windowTitle(), "Orvane *");

    // The devices are the program's: the oldest window watches them, and they close with the
    // last window.
    EXPECT_TRUE(windows->IsDeviceWindow(*first));
    EXPECT_FALSE(windows->IsDeviceWindow(*second));
    ASSERT_TRUE(midiIn.IsOpen());
    // Its rename was undone, so this window closes without a scripted answer. The first is still
    // modified and gets its Discard further down.
    EXPECT_TRUE(second->close());
    EXPECT_EQ(windows->GetOpenWindows(), std::vector<CMainFrame*>{first});
    EXPECT_TRUE(midiIn.IsOpen());
    EXPECT_TRUE(midiOut.IsOpen());
    prompter.saveAnswers = {Answer::Discard};
    EXPECT_TRUE(first->close());
    EXPECT_FALSE(midiIn.IsOpen());
    EXPECT_FALSE(midiOut.IsOpen());
}

TEST_F(WindowSetTest, OpenInNewWindowKeepsThisWindowsChanges) {
    const std::string beta = test::SaveNamedDump(dir.File("b.syx"), "BETA");
    Rename(*first, "EDITED");
    prompter.files = {beta};
    // The answer to the question about unsaved changes: the file goes to a window of its own, and
    // this one is neither saved nor discarded.
    prompter.saveAnswers = {Answer::NewWindow};
    first->Dispatch(Command::FileOpen);
    EXPECT_EQ(prompter.newWindowOffered, std::vector<bool>{true});
    CMainFrame* second = Second();
    ASSERT_NE(second, nullptr);
    Idle(*second);
    EXPECT_EQ(PartName(*second), "BETA");
    EXPECT_EQ(second->windowTitle(), "Orvane - b.syx");
    // The opened file is the new window's starting state, not an edit made in it.
    EXPECT_FALSE(second->Session().CanUndo());

    Idle(*first);
    EXPECT_EQ(PartName(*first), "EDITED");
    EXPECT_EQ(first->windowTitle(), "Orvane *");
    ASSERT_TRUE(first->Session().CanUndo());
    // The edit and its undo step both survived the opening.
    first->Dispatch(Command::Undo);
    EXPECT_EQ(PartName(*first), "");
}

TEST_F(WindowSetTest, ExitAsksEachModifiedWindowAndCancelKeepsThemAll) {
    first->Dispatch(Command::NewWindow);
    CMainFrame* second = Second();
    ASSERT_NE(second, nullptr);
    Rename(*first, "ONE");
    Rename(*second, "TWO");
    // One answer per modified window, in order. The Cancel for one holds back the other as well,
    // though that was already answered with Discard; no window closes until all have agreed.
    prompter.saveAnswers = {Answer::Discard, Answer::Cancel};
    second->Dispatch(Command::Exit);
    EXPECT_EQ(prompter.questions.size(), 2u);
    // On exit a new window would make no sense as a way to keep the changes, so the question does
    // not offer it.
    EXPECT_EQ(prompter.newWindowOffered, (std::vector<bool>{false, false}));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(PartName(*first), "ONE");
    EXPECT_EQ(PartName(*second), "TWO");
    EXPECT_EQ(windows->GetOpenWindows().size(), 2u);

    // Answered for both, both close without asking again.
    prompter.questions.clear();
    prompter.saveAnswers = {Answer::Discard, Answer::Discard};
    first->Dispatch(Command::Exit);
    EXPECT_EQ(prompter.questions.size(), 2u);
    EXPECT_TRUE(windows->GetOpenWindows().empty());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(midiIn.IsOpen());
}

TEST_F(WindowSetTest, TheDumpBarOpensTheCaughtMemoryInANewWindow) {
    CMmt8Document memory;
    memory.parts[7].SetName("ON DEVICE");
    memory.parts[7].beatCount = 4;
    Rename(*first, "MINE");
    // Hands over encoded bytes as a caught dump, with no transfer on the MIDI port.
    first->OfferDump(EncodeDump(memory));
    ASSERT_TRUE(first->IsDumpBarShown());
    CDumpBar* bar = first->DumpBar();
    ASSERT_TRUE(bar->NewWindowButton()->isVisible());
    EXPECT_EQ(bar->NewWindowButton()->text(), "Open in a new window");
    // A lower layout index puts this button ahead of the one that replaces the window's memory.
    EXPECT_LT(bar->layout()->indexOf(bar->NewWindowButton()),
              bar->layout()->indexOf(bar->ReplaceButton()));
    bar->NewWindowButton()->click();
    EXPECT_FALSE(first->IsDumpBarShown());
    CMainFrame* second = Second();
    ASSERT_NE(second, nullptr);
    Idle(*second);
    // Compared as encoded dumps, so every byte that would go to the device counts.
    EXPECT_EQ(EncodeDump(second->Session().Document()), EncodeDump(memory));
    EXPECT_TRUE(second->Session().IsModified()) << "closing asks before the memory is lost";
    // The memory came from no file, so there is no path, and the title has only the mark for
    // unsaved changes.
    EXPECT_EQ(second->Session().Path(), "");
    EXPECT_EQ(second->windowTitle(), "Orvane *");
    EXPECT_EQ(PartName(*first), "MINE");
    EXPECT_EQ(PartName(*first, 7), "");
    // The last undo step is still the rename, so the dump added none to this window.
    EXPECT_EQ(first->Session().UndoName(), "Rename");

    // A damaged dump has no memory to open.
    std::vector<uint8_t> cut = EncodeDump(memory);
    // Half the dump is dropped and 0xF7, the MIDI end of a system exclusive message, is put back.
    // The message still ends as it should, and only its content is too short.
    cut.resize(cut.size() / 2);
    cut.push_back(0xF7);
    first->OfferDump(cut);
    EXPECT_FALSE(bar->NewWindowButton()->isVisible());
}

// The output is the program's: while one window plays, another neither plays nor transfers.
TEST_F(WindowSetTest, WhileOneWindowPlaysAnotherGetsTheBusyRefusal) {
    // A reference into the first window's document, written directly, so it adds no undo step.
    CMmt8Part& part = first->Session().Document().parts[2];
    part.beatCount = 4;
    part.tracks[0].AppendEvent(CMmt8Event::Note(0, 60, 100, 48));
    first->SelectNode(NodeKey{NodeKind::OnePart, 2});
    first->Dispatch(Command::NewWindow);
    CMainFrame* second = Second();
    ASSERT_NE(second, nullptr);
    // The second window gets the same notes, so its refusal to play cannot come from having
    // nothing to play.
    second->Session().Document().parts[2] = part;
    second->SelectNode(NodeKey{NodeKind::OnePart, 2});
    Idle(*second);

    first->Dispatch(Command::Play);
    // One millisecond, as the clock counts nanoseconds. The poll then lets the window take note of
    // what the player did.
    clock.Advance(1000000);
    first->Transport().Poll();
    ASSERT_TRUE(first->Transport().IsPlaying());
    second->Dispatch(Command::Receive);
    second->Dispatch(Command::Send);
    EXPECT_EQ(prompter.errors,
              (std::vector<std::string>{"Can't receive a dump while playing; stop playing first.\n",
                                        "Can't send a dump while playing; stop playing first.\n"}));
    second->Dispatch(Command::Play);
    EXPECT_FALSE(second->Transport().IsSounding());
    // Play is refused with a status message, while the transfers above report an error through the
    // prompter.
    EXPECT_EQ(second->StatusMessage(), "Another window is playing; stop it there first.");

    // In the window that plays, the same command stops. That too takes effect only after the clock
    // has moved on and the transport was polled.
    first->Dispatch(Command::Play);
    clock.Advance(1000000);
    first->Transport().Poll();
    ASSERT_FALSE(first->Transport().IsSounding());
    second->Dispatch(Command::Play);
    EXPECT_TRUE(second->Transport().IsSounding());
    second->Dispatch(Command::Play);
}

class WindowSetReceiveTest : public WindowSetTest {
protected:
    // The constructor runs before SetUp, which copies the name into both MIDI settings and then
    // starts the window on them. Setting it any later would leave the window on the Loop port.
    WindowSetReceiveTest() { device = kSimulatedMmt8Name; }
};

// Receive into a window with changes: the device's memory may go to a new window instead.
TEST_F(WindowSetReceiveTest, TheReceivedMemoryMayGoToANewWindow) {
    CMmt8Document memory;
    memory.parts[0].SetName("FROM DEVICE");
    memory.parts[0].beatCount = 2;
    std::string message;
    ASSERT_TRUE(SaveSysexFile(memory, dir.File("device.syx"), message)) << message;
    // The simulated device takes its memory from a file, so the document goes by way of one.
    ASSERT_TRUE(mmt8->Device().LoadMemoryFile(dir.File("device.syx"), message)) << message;
    Rename(*first, "EDITED");

    prompter.saveAnswers = {Answer::Cancel};
    first->Dispatch(Command::Receive);
    EXPECT_EQ(prompter.newWindowOffered, std::vector<bool>{true});
    // After Cancel nothing has arrived anywhere: there is no new window, and the edit stands.
    EXPECT_EQ(windows->GetOpenWindows().size(), 1u);
    EXPECT_EQ(PartName(*first), "EDITED");

    prompter.saveAnswers = {Answer::NewWindow};
    first->Dispatch(Command::Receive);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front();
    CMainFrame* second = Second();
    ASSERT_NE(second, nullptr);
    Idle(*second);
    EXPECT_EQ(EncodeDump(second->Session().Document()), EncodeDump(memory));
    EXPECT_EQ(second->windowTitle(), "Orvane *");
    EXPECT_FALSE(second->Session().CanUndo());
    EXPECT_EQ(PartName(*first), "EDITED");
    EXPECT_EQ(first->Session().UndoName(), "Rename");

    // Without changes nothing is asked, and the memory arrives here as one undo step.
    prompter.files = {dir.File("received.syx")};
    // The received memory counts as unsaved, so without this save the next Receive would ask
    // again.
    second->Dispatch(Command::FileSaveAs);
    ASSERT_FALSE(second->Session().IsModified());
    // The count is kept and not cleared, so that any further question shows as a difference.
    const size_t asked = prompter.questions.size();
    second->Dispatch(Command::Receive);
    EXPECT_EQ(prompter.questions.size(), asked);
    EXPECT_EQ(windows->GetOpenWindows().size(), 2u);
    EXPECT_TRUE(second->Session().CanUndo());
}

// A window alone, as the tests of the other rooms build it, offers no new window.
TEST_F(WindowSetTest, AFrameWithoutTheSetOffersNoNewWindow) {
    // Built directly and not by the set, so it has no one to ask for another window. It lives on
    // the stack and is gone before TearDown closes the devices.
    CMainFrame alone(FrameServices{*settings, key, midiIn, midiOut, prompter, clipboard});
    alone.show();
    Rename(alone, "EDITED");
    alone.OfferDump(EncodeDump(CMmt8Document{}));
    EXPECT_FALSE(alone.DumpBar()->NewWindowButton()->isVisible());
    prompter.saveAnswers = {Answer::Cancel};
    // The rename makes this ask about unsaved changes, and the question comes without the new
    // window choice.
    alone.Files().OpenDropped(test::SaveNamedDump(dir.File("b.syx"), "BETA"));
    EXPECT_EQ(prompter.newWindowOffered, std::vector<bool>{false});
    alone.Dispatch(Command::NewWindow);
    // The one window counted is the first; the command in the lone window added none to the set.
    EXPECT_EQ(windows->GetOpenWindows().size(), 1u);
    prompter.saveAnswers = {Answer::Discard};
}

} // namespace
