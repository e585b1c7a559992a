/*
 * Drives the main window where its memory meets another one: a comparison with a file or the saved
 * version, the check of the device after a send, and a dump the device sends by itself. The
 * fixtures build on each other. The first writes two dumps and reads the list and tree, the second
 * adds a simulated device and a send, and the third gives that device a memory before the window
 * opens. Device traffic goes on beside the test, so conditions are awaited before results are
 * read. Prompter answers are queued before the command that asks for them.
 */
#include "ui/qt/MainFrame.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/MidiTransfer.h"
#include "midi/simulated/SimulatedMmt8Port.h"
#include "midi/virtual/VirtualBackend.h"
#include "midi/virtual/VirtualPort.h"
#include "model/ImageCodec.h"
#include "model/MemoryCompare.h"
#include "model/Mmt8Event.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt-tools/ModalDriver.h"
#include "tests/ui-qt/FrameTest.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/FrameRules.h"
#include "ui/SendCheck.h"
#include "ui/qt/DumpBar.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/tools/MidiProgressDlg.h"
#include "ui/qt/tools/SendCheckDlg.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::MenuTexts;

// Compares the whole text with its ampersand, so a moved mnemonic counts as a different item.
bool Shows(const QMenu* menu, const std::string& text) {
    const std::vector<std::string> texts = MenuTexts(menu);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A dump of parts 0 to 4, each with a beat; part 3 named as given.
std::string SaveDump(const std::string& path, const std::string& partThree) {
    CMmt8Document document;
    for (uint32_t part = 0; part < 5; ++part) {
        document.parts[part].SetName(part == 3 ? partThree : "PART");
        document.parts[part].beatCount = 4;
    }
    std::string message;
    EXPECT_TRUE(SaveSysexFile(document, path, message)) << message;
    return path;
}

// Tests open the window themselves through Open, which leaves them room to change settings or the
// device first. The two files differ in one thing only, the name of part 3, so every mark a
// comparison shows must belong to that part.
class CompareFrameTest : public test::FrameTest {
protected:
    test::TempDir& dir = configDir;
    std::string mine = SaveDump(dir.File("mine.syx"), "MINE");
    std::string theirs = SaveDump(dir.File("theirs.syx"), "THEIRS");

    void Open(std::vector<std::string> arguments) { OpenFrame(arguments); }
    QAbstractItemModel* List() { return frame->List()->model(); }
    std::string Cell(int row, int column) {
        return List()->index(row, column).data().toString().toStdString();
    }
    std::string Header(int column) {
        return List()->headerData(column, Qt::Horizontal).toString().toStdString();
    }
    // The first top-level node holds the parts in order of their numbers, so the part number
    // serves as the row below it.
    std::string TreeText(int part) {
        QAbstractItemModel* tree = frame->Tree()->model();
        return tree->index(part, 0, tree->index(0, 0)).data().toString().toStdString();
    }
    // Lets the window settle first, so that the state read belongs to the latest edit or
    // selection.
    bool Enabled(Command command) {
        Idle();
        return frame->Action(command)->isEnabled();
    }
    // The order matters: the node decides what the list shows, and the rows can be chosen only
    // after that. The list gets the focus so that commands act on its rows and not on the tree's
    // node.
    void SelectRows(NodeKey node, std::vector<uint32_t> rows) {
        frame->SelectNode(node);
        frame->FocusPane(Pane::List);
        frame->SelectRows(rows);
        Idle();
    }
};

TEST_F(CompareFrameTest, ThePartThatDiffersIsMarkedAndTakingTheOthersUndoes) {
    Open({mine});
    prompter.files.push_back(theirs);
    frame->Dispatch(Command::CompareWith);
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].caption, "Compare With");
    EXPECT_TRUE(prompter.errors.empty());
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "Differences from theirs.syx");
    CMmt8Document other;
    std::string message;
    ASSERT_TRUE(LoadSysexFile(other, theirs, message));
    // The expected text is built from the file loaded afresh, so this checks that the window
    // compares the right memories under the right names, not the wording itself.
    EXPECT_EQ(prompter.texts[0].text,
              DescribeComparison(CompareMemories(Document(), other), "this memory", "theirs.syx"));

    // The row and the tree node of part 3, and nothing else.
    ASSERT_EQ(List()->columnCount(), 5);
    // The fifth column exists only during a comparison; the first four stay as they were.
    EXPECT_EQ(Header(4), "Changes");
    EXPECT_EQ(Header(3), "Size in bytes");
    EXPECT_EQ(Cell(3, 1), "\u2260 MINE");
    EXPECT_EQ(Cell(3, 4), "name \u2192 THEIRS");
    EXPECT_EQ(Cell(2, 1), "PART");
    EXPECT_EQ(Cell(2, 4), "");
    // The sign stands between the two spaces that separate number and name, which is why an
    // unmarked part shows both spaces together.
    EXPECT_EQ(TreeText(3), "03 \u2260 MINE");
    EXPECT_EQ(TreeText(2), "02  PART");

    // A part's tracks keep their columns.
    frame->SelectNode(NodeKey{NodeKind::OnePart, 3});
    EXPECT_EQ(List()->columnCount(), 4);
    SelectRows(NodeKey{NodeKind::Parts}, {2});
    EXPECT_EQ(List()->columnCount(), 5);
    EXPECT_EQ(List()->headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(),
              "What differs from theirs.syx");
    // Part 2 is the same in both memories, so there is nothing to take. The item stays in the menu
    // but is disabled.
    EXPECT_FALSE(Enabled(Command::TakeOther));
    EXPECT_TRUE(Shows(frame->ContextMenu(Pane::List), "Ta&ke the other's"));
    // One differing row among those selected is enough to enable the command. The undo text below
    // names part 03 alone, as part 2 did not change.
    SelectRows(NodeKey{NodeKind::Parts}, {2, 3});
    ASSERT_TRUE(Enabled(Command::TakeOther));
    frame->Dispatch(Command::TakeOther);
    EXPECT_EQ(Document().parts[3].name, "THEIRS");
    EXPECT_EQ(Cell(3, 1), "THEIRS");
    EXPECT_EQ(Cell(3, 4), "");
    EXPECT_EQ(TreeText(3), "03  THEIRS");
    EXPECT_FALSE(Enabled(Command::TakeOther));
    EXPECT_EQ(frame->Action(Command::Undo)->text().toStdString(), "&Undo Take the Other's Part 03");
    EXPECT_EQ(frame->windowTitle(), "Orvane - mine.syx *");

    // Undo changes the memory back, and the comparison follows: the mark returns and the command
    // is enabled again. The title loses its asterisk because the memory equals the file once more.
    frame->Dispatch(Command::Undo);
    EXPECT_EQ(Document().parts[3].name, "MINE");
    EXPECT_EQ(Cell(3, 1), "\u2260 MINE");
    EXPECT_TRUE(Enabled(Command::TakeOther));
    EXPECT_EQ(frame->windowTitle(), "Orvane - mine.syx");

    // Ending the comparison brings the plain list back.
    ASSERT_TRUE(Enabled(Command::EndCompare));
    frame->Dispatch(Command::EndCompare);
    EXPECT_EQ(List()->columnCount(), 4);
    EXPECT_EQ(Cell(3, 1), "MINE");
    EXPECT_EQ(TreeText(3), "03  MINE");
    EXPECT_FALSE(Shows(frame->ContextMenu(Pane::List), "Ta&ke the other's"));
    EXPECT_FALSE(Enabled(Command::EndCompare));
}

TEST_F(CompareFrameTest, TheTreesPartTakesTheOthersToo) {
    Open({mine});
    // Hands over the path directly, without the file dialog that the menu command opens.
    ASSERT_TRUE(frame->CompareWith(theirs));
    // With a part's node selected in the tree, the command takes that part, and no row of the list
    // is needed.
    frame->SelectNode(NodeKey{NodeKind::OnePart, 3});
    EXPECT_TRUE(Shows(frame->ContextMenu(Pane::Tree), "Ta&ke the other's"));
    ASSERT_TRUE(Enabled(Command::TakeOther));
    frame->Dispatch(Command::TakeOther);
    EXPECT_EQ(Document().parts[3].name, "THEIRS");
    Idle();
    EXPECT_EQ(frame->Action(Command::Undo)->text().toStdString(), "&Undo Take the Other's Part 03");
    frame->SelectNode(NodeKey{NodeKind::OnePart, 2});
    EXPECT_FALSE(Enabled(Command::TakeOther));
}

TEST_F(CompareFrameTest, TheSavedVersionShowsWhatChangedSinceTheSave) {
    Open({});
    EXPECT_FALSE(Enabled(Command::CompareSaved));
    // Without an opened file there is no saved version. Dispatching the disabled command anyway
    // must do nothing, not even show a note.
    frame->Dispatch(Command::CompareSaved);
    EXPECT_TRUE(prompter.texts.empty() && prompter.notes.empty());

    ASSERT_TRUE(frame->Files().OpenFile(mine, "mine.syx"));
    Idle();
    ASSERT_TRUE(Enabled(Command::CompareSaved));
    frame->Dispatch(Command::CompareSaved);
    // Equal memories get a short note instead of the text window, but the comparison stays on, as
    // the edit below shows.
    EXPECT_EQ(prompter.notes, std::vector<std::string>{"This memory and the saved version hold "
                                                       "the same parts, songs and settings.\n"});
    // The comparison follows every edit.
    frame->Session().Edit([](CMmt8Document& document) {
        document.songs[6].tempo = 99;
        document.songs[6].AppendStep(1, 0xFF);
        return true;
    });
    SelectRows(NodeKey{NodeKind::Songs}, {6});
    // Song 6 is empty in the file, and the tempo and the step make it differ. The change is
    // described as a whole instead of field by field.
    EXPECT_EQ(Cell(6, 4), "empty in the saved version");
    // The song has no name, so nothing follows the sign and its space.
    EXPECT_EQ(Cell(6, 1), "\u2260 ");
    EXPECT_TRUE(Enabled(Command::TakeOther));
    frame->Dispatch(Command::TakeOther);
    // Taking the other's version of an empty song empties this one again.
    EXPECT_TRUE(Document().songs[6].IsEmpty());
    EXPECT_EQ(Cell(6, 4), "");
}

TEST_F(CompareFrameTest, AFileThatDoesNotLoadSaysWhyAndChangesNothing) {
    Open({mine});
    const std::string missing = dir.File("missing.syx");
    CMmt8Document unused;
    std::string message;
    // Loading the missing file here first yields the very message the window is expected to show.
    ASSERT_FALSE(LoadSysexFile(unused, missing, message));
    prompter.files.push_back(missing);
    frame->Dispatch(Command::CompareWith);
    EXPECT_EQ(prompter.errors, std::vector<std::string>{message});
    EXPECT_TRUE(prompter.texts.empty());
    EXPECT_FALSE(frame->Comparison().IsActive());
    EXPECT_EQ(List()->columnCount(), 4);
    EXPECT_FALSE(Enabled(Command::EndCompare));
    EXPECT_FALSE(frame->Session().IsModified());
    // A cancelled dialog does nothing at all.
    frame->Dispatch(Command::CompareWith);
    // No file was left in the prompter's queue, which stands for the cancelled dialog. The count
    // is still the one error from before.
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_FALSE(frame->Comparison().IsActive());
}

TEST_F(CompareFrameTest, WhileComparingNoTwoItemsOfAMenuShareAMnemonic) {
    Open({mine});
    // The comparison adds items to the menus, so a clash of mnemonics might exist only in this
    // state.
    ASSERT_TRUE(frame->CompareWith(theirs));
    const std::vector<const QMenu*> menus = test::AllMenus(*frame);
    for (const QMenu* menu : menus) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ClashingMnemonics(MenuTexts(menu)), "") << menu->title().toStdString();
    }
    // Makes sure that an item which appears only while comparing was among those checked.
    EXPECT_TRUE(Shows(menus[1], "Ta&ke the other's"));
}

// Send and its check against the simulated MMT-8, which sends its dump shortly after the
// window begins to listen.
class SendCheckFrameTest : public CompareFrameTest {
protected:
    std::shared_ptr<CSimulatedMmt8Port> mmt8 =
        std::make_shared<CSimulatedMmt8Port>(std::chrono::milliseconds(20));
    CMmt8Document sent;

    void SetUp() override {
        // The device must be in place before a test calls Open. The memory to send is prepared
        // here as well, with a single note 36 in part 2 that a later test varies.
        UseSimulatedDevice(mmt8);
        sent.parts[2].SetName("GROOVE");
        sent.parts[2].beatCount = 4;
        sent.parts[2].tracks[0].AppendEvent(CMmt8Event::Note(0, 36, 100, 20));
    }
    void TearDown() override {
        // Stops a dump still under way before the base class takes down what it uses.
        mmt8->AbortSend();
        CompareFrameTest::TearDown();
    }
    // Sends the document and waits until the device holds it; the offer it leaves.
    CSendCheckDlg* Send() {
        // Puts the memory into the session directly, without a file. The send is then awaited by
        // comparing the device's whole dump with the one expected.
        frame->Session().Replace(sent, "", "", false);
        frame->Dispatch(Command::Send);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mmt8->Device().GetDump() == EncodeDump(sent); }));
        // An offer the send replaced goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Null when the send left no offer. The pending deletions have to run before this, or the
        // search could return the offer that was just replaced.
        return frame->findChild<CSendCheckDlg*>();
    }
    // The device's memory from now on.
    void Hold(const CMmt8Document& memory) {
        // Called before the window opens, this sets what the device sends; called after a send, it
        // makes the device differ from what was sent.
        std::string message;
        ASSERT_TRUE(SaveSysexFile(memory, dir.File("held.syx"), message)) << message;
        ASSERT_TRUE(mmt8->Device().LoadMemoryFile(dir.File("held.syx"), message)) << message;
    }
};

TEST_F(SendCheckFrameTest, CheckItSaysTheDeviceHoldsExactlyWhatWasSent) {
    Open({});
    CSendCheckDlg* offer = Send();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isVisible());
    // The offer does not block the main window, which stays usable until the user decides.
    EXPECT_FALSE(offer->isModal());
    const std::string sentText = "Sent " + std::to_string(EncodeDump(sent).size()) + " bytes";
    EXPECT_EQ(frame->StatusMessage().toStdString(), sentText);
    EXPECT_TRUE(offer->GetText().toStdString().starts_with(sentText + "\n\n"));
    EXPECT_EQ(offer->CheckButton()->text(), "Check it");
    // The wait for the dump shows the device's gesture.
    std::string waiting;
    // Must exist before the click, because the progress window runs inside the click and control
    // comes back only when it is over.
    test::ModalDriver<CMidiProgressDlg> driver([&](CMidiProgressDlg& dialog) {
        waiting = dialog.GetText().toStdString();
        return !waiting.empty();
    });
    // The device may already have sent a dump when the window began to listen, so the check is
    // measured as one more than before and not as a fixed count.
    const uint32_t dumpsBefore = mmt8->GetDumpsSent();
    offer->CheckButton()->click();
    EXPECT_EQ(mmt8->GetDumpsSent(), dumpsBefore + 1);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front();
    EXPECT_EQ(prompter.notes, std::vector<std::string>{"The device holds exactly what was sent\n"});
    EXPECT_TRUE(prompter.texts.empty());
    // The offer goes away some time after the check, so its disappearance is awaited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->findChild<CSendCheckDlg*>() == nullptr; }));
    // The check changes nothing in the window.
    EXPECT_FALSE(frame->Session().IsModified());
    EXPECT_FALSE(frame->Session().CanUndo());
}

TEST_F(SendCheckFrameTest, ADeviceThatHoldsOneByteElseListsTheDifference) {
    Open({});
    CSendCheckDlg* offer = Send();
    ASSERT_NE(offer, nullptr);
    CMmt8Document changed = sent;
    // One note goes from 36 to 37 and the dump keeps its length, so only a comparison of the
    // contents can find the difference.
    changed.parts[2].tracks[0].events[0] = CMmt8Event::Note(0, 37, 100, 20);
    ASSERT_EQ(EncodeDump(changed).size(), EncodeDump(sent).size());
    Hold(changed);
    offer->CheckButton()->click();
    EXPECT_TRUE(prompter.notes.empty());
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "What the device holds");
    // The text counts tracks from 1, so tracks[0] is track 1, and the start of the part is 1:1:0.
    // Part numbers keep counting from 00.
    EXPECT_EQ(prompter.texts[0].text, "The device holds something else than was sent:\n"
                                      "Part 02 \"GROOVE\"\n"
                                      "  track 1: events 1 changed, first at 1:1:0\n");
    // The check only reports: the window's memory still has note 36 and does not take over the
    // device's 37.
    EXPECT_EQ(Document().parts[2].tracks[0].events[0].GetNote(), 36);
}

TEST_F(SendCheckFrameTest, NoOfferWithoutAnInputAndCloseLeavesItAll) {
    // Cleared before the window opens, so that it starts without an input. Sending still works,
    // but the device's answer could not be received, so no check is offered.
    settings->midiInDevice.clear();
    Open({});
    EXPECT_EQ(Send(), nullptr);
    EXPECT_EQ(frame->StatusMessage().toStdString(),
              "Sent " + std::to_string(EncodeDump(sent).size()) + " bytes");

    // With the input open, the same send leaves an offer.
    ASSERT_TRUE(midiIn.OpenByName(kSimulatedMmt8Name));
    CSendCheckDlg* offer = Send();
    ASSERT_NE(offer, nullptr);
    // A second send takes the place of the first offer.
    CSendCheckDlg* second = Send();
    // Only one offer is left, so the pointer to the first must not be used from here on.
    EXPECT_EQ(frame->findChildren<CSendCheckDlg*>().size(), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    const uint32_t dumps = mmt8->GetDumpsSent();
    second->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->findChild<CSendCheckDlg*>() == nullptr; }));
    // Closing the offer asks the device for nothing.
    EXPECT_EQ(mmt8->GetDumpsSent(), dumps);
    EXPECT_TRUE(prompter.notes.empty() && prompter.texts.empty() && prompter.errors.empty());
}

// A dump that arrives while no Receive runs is offered in the bar above the panes.
class DumpBarFrameTest : public SendCheckFrameTest {
protected:
    CMmt8Document memory;

    void SetUp() override {
        // The base class puts the device in place, and only then can a memory be loaded into it.
        // Both come before Open, since the device sends soon after the window listens.
        SendCheckFrameTest::SetUp();
        memory.parts[7].SetName("ON DEVICE");
        memory.parts[7].beatCount = 4;
        Hold(memory);
    }
    // Waits while events run, as the dump comes in from the port; false means the bar did not show
    // up in time.
    bool BarShows() {
        return QTest::qWaitFor([&] { return frame->IsDumpBarShown(); });
    }
};

TEST_F(DumpBarFrameTest, ADumpThatArrivesIsOfferedAndReplacesAsOneUndoStep) {
    Open({mine});
    // The device sends its dump as soon as the window listens.
    ASSERT_TRUE(BarShows());
    EXPECT_TRUE(prompter.questions.empty());
    // Only part 7 holds anything, hence "1 part". The byte count is that of the whole dump.
    EXPECT_EQ(frame->DumpBar()->GetText().toStdString(),
              "The device sent its memory (" + std::to_string(EncodeDump(memory).size()) +
                  " bytes, 1 part):");
    EXPECT_TRUE(frame->DumpBar()->ReplaceButton()->isVisible());
    // The arrival alone changes nothing; the memory is replaced only by the button.
    EXPECT_EQ(Document().parts[3].name, "MINE");
    frame->DumpBar()->ReplaceButton()->click();
    EXPECT_FALSE(frame->IsDumpBarShown());
    EXPECT_EQ(EncodeDump(Document()), EncodeDump(memory));
    EXPECT_EQ(TreeText(7), "07  ON DEVICE");
    Idle();
    // The replaced memory keeps the file it belongs to and counts as modified.
    EXPECT_EQ(frame->windowTitle(), "Orvane - mine.syx *");
    EXPECT_EQ(frame->Action(Command::Undo)->text().toStdString(),
              "&Undo Replace with the Device's Memory");
    frame->Dispatch(Command::Undo);
    EXPECT_EQ(Document().parts[3].name, "MINE");
    // A single undo restores everything, including the unmodified state.
    EXPECT_FALSE(frame->Session().IsModified());
}

TEST_F(DumpBarFrameTest, SaveAsKeepsTheDumpAsItArrivedAndDismissLeavesAll) {
    Open({mine});
    ASSERT_TRUE(BarShows());
    prompter.files.push_back(dir.File("caught.syx"));
    frame->DumpBar()->SaveAsButton()->click();
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    // Only the beginning of the suggested name is compared; the rest is left open.
    EXPECT_TRUE(prompter.fileRequests[0].initialName.starts_with("mmt8-"));
    // The file holds the dump byte for byte, and saving it leaves the open memory and its modified
    // state alone.
    EXPECT_EQ(test::ReadFile(dir.File("caught.syx")), EncodeDump(memory));
    EXPECT_FALSE(frame->IsDumpBarShown());
    EXPECT_EQ(frame->StatusMessage(), "Saved the device's memory as caught.syx");
    EXPECT_EQ(Document().parts[3].name, "MINE");
    EXPECT_FALSE(frame->Session().IsModified());

    // The next dump is caught as well.
    mmt8->PressDumpButtons();
    // The device sent its first dump by itself, but this one needed its buttons pressed. The bar
    // must come back although it was already closed once.
    ASSERT_TRUE(BarShows());
    frame->DumpBar()->DismissButton()->click();
    EXPECT_FALSE(frame->IsDumpBarShown());
    EXPECT_FALSE(frame->Session().IsModified());
    EXPECT_FALSE(frame->Session().CanUndo());
}

TEST_F(DumpBarFrameTest, ADamagedDumpSaysWhyThereAndCannotReplace) {
    // A plain port takes the place of the simulated device, so that the test decides which bytes
    // arrive. The setting is changed before Open, which picks the input.
    auto cable = std::make_shared<CVirtualPort>("Cable");
    backend->AddPort(cable);
    settings->midiInDevice = "Cable";
    Open({mine});
    // Bytes sent before the input receives would be missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return midiIn.IsReceiving(); }));
    std::vector<uint8_t> cut = EncodeDump(memory);
    // Half a dump closed with 0xF7 is a complete message, so it is received, but it is too short
    // for a memory.
    cut.resize(cut.size() / 2);
    cut.push_back(0xF7);
    cable->Send(cut);
    ASSERT_TRUE(BarShows());
    // The expected text comes from the same bytes; the next line makes sure it is the text for a
    // damaged dump.
    EXPECT_EQ(frame->DumpBar()->GetText().toStdString(), CatchDump(cut).text);
    EXPECT_TRUE(frame->DumpBar()->GetText().startsWith("The device sent a dump of"));
    // There is no whole memory to put in place, so the bar reports the dump without offering to
    // replace.
    EXPECT_FALSE(frame->DumpBar()->ReplaceButton()->isVisible());
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(Document().parts[3].name, "MINE");
    // TearDown stops only the simulated device, so the test stops its own port.
    cable->AbortSend();
}

} // namespace
