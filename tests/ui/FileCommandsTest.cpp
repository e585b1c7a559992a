/*
 * Runs the file commands against a real session and recent list, with a scripted prompter in place
 * of the dialogs. A test sets the prompter's answers, runs a command and then compares the
 * session, the recent list, what the prompter recorded and, in places, the bytes on disk. Answers
 * have to be in place before the command starts, and recorded errors and questions pile up until
 * the prompter is reset. One test drives the session alone through undo and redo. The later tests
 * cover damaged dumps and documents handed to a new window.
 */
#include "ui/FileCommands.h"

#include "model/ImageCodec.h"
#include "model/ImageLayout.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/EditCommands.h"

#include <gtest/gtest.h>

namespace {

using Answer = IPrompter::SaveAnswer;

// The command object works on the other members, so it is declared last: members are built in
// declaration order and destroyed in reverse, which keeps the session, prompter, list and key
// alive for as long as it exists.
class FileCommandsTest : public testing::Test {
protected:
    test::TempDir dir;
    CRegistryKey key{"Tamsel", "Orvane", ""};
    CRecentFileList recent;
    CDocumentSession session;
    test::ScriptedPrompter prompter;
    CFileCommands files{session, prompter, recent, key};

    std::string Dump(const std::string& name, const std::string& partName) {
        return test::SaveNamedDump(dir.File(name), partName);
    }

    // Goes through Edit instead of touching the document directly, so that the session counts it
    // as a change: it sets the modified mark and adds an undo step, which the save-changes tests
    // depend on.
    void Rename(const std::string& name) {
        session.Edit([&](CMmt8Document& d) { return RenameNode(d, {NodeKind::OnePart, 0}, name); });
    }

    const std::string& PartName() { return session.Document().parts[0].name; }
};

TEST_F(FileCommandsTest, OpenSetsTitleAndRecentList) {
    const std::string path = Dump("a.syx", "ALPHA");
    prompter.files = {path};
    files.Open();
    EXPECT_EQ(PartName(), "ALPHA");
    EXPECT_EQ(session.GetWindowTitle(), "Orvane - a.syx");
    EXPECT_EQ(recent.Entries(), std::vector<std::string>{path});
    EXPECT_TRUE(prompter.questions.empty());
}

TEST_F(FileCommandsTest, CancelledOpenDialogAsksNothing) {
    Rename("EDITED");
    // An empty optional stands for a dialog closed without a choice. The document is modified
    // here, so the absence of a question shows that the file is picked first and the save-changes
    // question comes after.
    prompter.files = {std::nullopt};
    files.Open();
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(PartName(), "EDITED");
}

TEST_F(FileCommandsTest, AFileThatDoesNotLoadChangesNothing) {
    const std::string good = Dump("good.syx", "GOOD");
    ASSERT_TRUE(files.OpenFile(good, "good.syx"));
    // OpenFile does not enter the path in the recent list, so the test adds it by hand. The check
    // after the failed load then has an entry that could be lost.
    recent.Add(good);
    const std::string bad = dir.File("bad.syx");
    // A complete message from F0 to F7, so the refusal comes from the maker byte 0x41 and not from
    // broken framing.
    test::WriteFile(bad, {0xF0, 0x41, 0x10, 0xF7});
    prompter.files = {bad};
    files.Open();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0], "Invalid sysex file: " + bad +
                                      "\nIt is a SysEx message from another maker (Roland)\n");
    EXPECT_EQ(PartName(), "GOOD");
    EXPECT_EQ(session.GetWindowTitle(), "Orvane - good.syx");
    EXPECT_FALSE(session.IsModified());
    EXPECT_EQ(recent.Entries(), std::vector<std::string>{good});

    // With unsaved edits, they stay as well, still marked.
    Rename("EDITED");
    prompter.files = {dir.File("missing.syx")};
    // Discard is scripted, yet the edits must survive: agreeing to lose them counts only once
    // there is a loaded document to take their place.
    prompter.saveAnswers = {Answer::Discard};
    files.Open();
    EXPECT_EQ(PartName(), "EDITED");
    EXPECT_TRUE(session.IsModified());
    EXPECT_EQ(session.Path(), good);
}

TEST_F(FileCommandsTest, RecentListKeepsFourAndDropsWhatNoLongerLoads) {
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back(Dump("f" + std::to_string(i) + ".syx", "F" + std::to_string(i)));
        prompter.files = {paths.back()};
        files.Open();
    }
    // Newest first. Five files were opened and four are kept, so f0, the oldest, has dropped out.
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{paths[4], paths[3], paths[2], paths[1]}));
    // Linux paths differ by case: another case is another entry.
    std::filesystem::rename(paths[2], dir.File("F2.SYX"));
    // Index 2 is f2.syx, which now exists only as F2.SYX. The load fails, one error is shown and
    // the entry is removed, so the later entries move up by one.
    files.OpenRecent(2);
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{paths[4], paths[3], paths[1]}));
    // The same index now means f1.syx, because the list closed its gap. A successful open moves
    // the entry to the front instead of adding a second one.
    files.OpenRecent(2);
    EXPECT_EQ(PartName(), "F1");
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{paths[1], paths[4], paths[3]}));
    EXPECT_EQ(session.FileTitle(), "f1.syx");
    files.OpenRecent(7); // no such entry
    EXPECT_EQ(recent.Entries().size(), 3u);
}

// The result tells the caller whether it may go on and replace the document: true after no
// question, Discard or a finished save, false after Cancel or a save that did not happen.
TEST_F(FileCommandsTest, QuerySaveChangesPaths) {
    EXPECT_TRUE(files.QuerySaveChanges()); // unmodified: no question
    EXPECT_TRUE(prompter.questions.empty());
    Rename("EDITED");
    prompter.saveAnswers = {Answer::Cancel};
    EXPECT_FALSE(files.QuerySaveChanges());
    EXPECT_EQ(prompter.questions.back(), "Save the changes to a new file?");
    // Discard only permits the caller to go on. It leaves the document modified, which is why the
    // next call asks again without another edit in between.
    prompter.saveAnswers = {Answer::Discard};
    EXPECT_TRUE(files.QuerySaveChanges());
    // Save without a file runs Save As; a cancelled dialog stops the operation.
    prompter.saveAnswers = {Answer::Save};
    prompter.files = {std::nullopt};
    EXPECT_FALSE(files.QuerySaveChanges());
    const std::string path = dir.File("saved.syx");
    prompter.saveAnswers = {Answer::Save};
    // Here the dialog returns a path, so the save goes through: the session takes over the new
    // file name, the modified mark goes and the path enters the recent list.
    prompter.files = {path};
    EXPECT_TRUE(files.QuerySaveChanges());
    EXPECT_FALSE(session.IsModified());
    EXPECT_EQ(session.GetWindowTitle(), "Orvane - saved.syx");
    EXPECT_EQ(recent.Entries(), std::vector<std::string>{path});
    Rename("AGAIN");
    prompter.saveAnswers = {Answer::Cancel};
    EXPECT_FALSE(files.QuerySaveChanges());
    // Now that the document has a file, the question names it. The earlier wording, about a new
    // file, is for a document without one.
    EXPECT_EQ(prompter.questions.back(), "Save changes to saved.syx?");
}

TEST_F(FileCommandsTest, InitAsksOnlyWhenModified) {
    ASSERT_TRUE(files.OpenFile(Dump("a.syx", "ALPHA"), "a.syx"));
    files.Init();
    EXPECT_TRUE(prompter.questions.empty());
    // Init leaves part 0 without a name and the title without a file name. A cancelled question,
    // further down, must leave the edited document in place.
    EXPECT_EQ(PartName(), "");
    EXPECT_EQ(session.GetWindowTitle(), "Orvane");
    Rename("EDITED");
    prompter.saveAnswers = {Answer::Cancel};
    files.Init();
    EXPECT_EQ(PartName(), "EDITED");
}

TEST_F(FileCommandsTest, SaveWritesTheCurrentFile) {
    const std::string path = Dump("a.syx", "ALPHA");
    ASSERT_TRUE(files.OpenFile(path, "a.syx"));
    Rename("BETA");
    EXPECT_EQ(session.GetWindowTitle(), "Orvane - a.syx *");
    EXPECT_TRUE(files.Save());
    EXPECT_EQ(session.GetWindowTitle(), "Orvane - a.syx");
    // Reads the file back into a separate document, so the check covers what reached the disk and
    // not just what the session holds.
    CMmt8Document reread;
    std::string message;
    ASSERT_TRUE(LoadSysexFile(reread, path, message));
    EXPECT_EQ(reread.parts[0].name, "BETA");
}

TEST_F(FileCommandsTest, ADocumentAboveCapacityIsNotSaved) {
    const std::string path = Dump("a.syx", "ALPHA");
    ASSERT_TRUE(files.OpenFile(path, "a.syx"));
    // The bytes on disk before the refused save. Comparing them afterwards shows that the size
    // check runs before the file is written, so a refusal cannot leave it truncated or half
    // replaced.
    const std::vector<uint8_t> before = test::ReadFile(path);
    session.Edit([](CMmt8Document& d) {
        d.parts[1].beatCount = 600;
        // Spreads 13,000 notes over the eight tracks in turn, 1,625 on each. The test then asserts
        // that the size really passes the limit, since the error text below is built from the
        // difference.
        for (uint32_t i = 0; i < 13000; ++i)
            d.parts[1].tracks[i % 8].AppendEvent(CMmt8Event::Note(0, 60, 100, 10));
        return true;
    });
    const uint32_t size = session.Document().GetImageSize();
    ASSERT_GT(size, kUsableCapacity);
    EXPECT_FALSE(files.Save());
    ASSERT_EQ(prompter.errors.size(), 1u);
    const std::string over = std::to_string(size - kUsableCapacity);
    EXPECT_EQ(prompter.errors[0],
              "Size " + std::to_string(size) + " bytes, exceeds Alesis MMT8 memory capacity by " +
                  over + " bytes\nDelete or shorten parts to free " + over + " bytes.\n");
    EXPECT_TRUE(session.IsModified());
    EXPECT_EQ(test::ReadFile(path), before);
    // Save As says so before it asks for a name.
    EXPECT_FALSE(files.SaveAs());
    EXPECT_EQ(prompter.errors.size(), 2u);
    // No request for a file name was recorded, so the user is not made to choose a name for a save
    // that cannot succeed.
    EXPECT_TRUE(prompter.fileRequests.empty());
}

TEST_F(FileCommandsTest, AFailedSaveChangesNothing) {
    Rename("EDITED");
    // The parent folder does not exist, so writing fails after the name was chosen. The session
    // must not adopt that name: the title stays without a file and keeps its mark, and the recent
    // list stays empty.
    prompter.files = {dir.File("no-such-folder/x.syx")};
    EXPECT_FALSE(files.SaveAs());
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_TRUE(session.IsModified());
    EXPECT_EQ(session.GetWindowTitle(), "Orvane *");
    EXPECT_TRUE(recent.Entries().empty());
}

// Arguments that begin with a dash are passed over without an error. The missing file is reported
// and the loop goes on, so the last file that loads is the one left open. The result is true when
// a file was opened and false for options alone.
TEST_F(FileCommandsTest, CommandLineOpensEveryFileInOrder) {
    const std::string a = Dump("a.syx", "ALPHA");
    const std::string b = Dump("b c.syx", "BRAVO");
    const std::vector<std::string> args = {"-x", a, dir.File("missing.syx"), b};
    EXPECT_TRUE(files.OpenCommandLine(args));
    EXPECT_EQ(PartName(), "BRAVO");
    // The title names the file alone, however the path was typed.
    EXPECT_EQ(session.FileTitle(), "b c.syx");
    EXPECT_EQ(session.Path(), b);
    EXPECT_EQ(prompter.errors.size(), 1u);
    const std::vector<std::string> options = {"--flag"};
    EXPECT_FALSE(files.OpenCommandLine(options));
}

// The modified mark follows the position in the undo history relative to the save, not the number
// of edits. With B saved, C is modified, undo to B is unmodified, undo to A is modified and redo
// to B is unmodified again.
TEST(DocumentSession, UndoRedoFollowTheSavedState) {
    CDocumentSession session;
    auto rename = [&](const char* name) {
        return session.Edit([&](CMmt8Document& d) {
            return RenameNode(d, {NodeKind::OnePart, 0}, name);
        });
    };
    EXPECT_FALSE(session.CanUndo());
    rename("A");
    rename("B");
    session.MarkSaved("/x/b.syx", "b.syx");
    EXPECT_EQ(session.GetWindowTitle(), "Orvane - b.syx");
    rename("C");
    EXPECT_TRUE(session.IsModified());
    ASSERT_TRUE(session.Undo());
    EXPECT_FALSE(session.IsModified());
    EXPECT_EQ(session.Document().parts[0].name, "B");
    ASSERT_TRUE(session.Undo());
    EXPECT_TRUE(session.IsModified());
    EXPECT_EQ(session.Document().parts[0].name, "A");
    ASSERT_TRUE(session.Redo());
    EXPECT_FALSE(session.IsModified());
    // A new edit drops what could be redone.
    EXPECT_FALSE(session.Edit([](CMmt8Document&) { return false; }));
    EXPECT_TRUE(session.CanRedo());
    rename("D");
    EXPECT_FALSE(session.CanRedo());
    // Replacing the document also empties the undo history, since its steps belong to the former
    // document. The last argument sets the modified mark.
    session.Replace(CMmt8Document{}, "", "", false);
    EXPECT_FALSE(session.CanUndo());
    EXPECT_FALSE(session.IsModified());
}

} // namespace

namespace {

// Parts 00 and 01 saved, then the file's last 40 bytes lost and F7 put back: part 01 and
// song 99 run past its end.
std::string SaveCutDump(const std::string& path) {
    CMmt8Document document;
    for (uint32_t i = 0; i < 2; ++i) {
        document.parts[i].SetName(i == 0 ? "KEPT" : "LOST");
        document.parts[i].beatCount = 1;
    }
    std::vector<uint8_t> dump = EncodeDump(document);
    // The full dump has 836 bytes. Without the last 40 it has 796, and the F7 added below makes
    // 797, the two figures the refusal quotes. The closing F7 makes the length the only sign of
    // damage at the end.
    dump.resize(dump.size() - 40);
    dump.push_back(0xF7);
    test::WriteFile(path, dump);
    return path;
}

} // namespace

TEST_F(FileCommandsTest, ADamagedFileIsRefusedWithTheOfferToOpenWhatCanBeRead) {
    const std::string good = Dump("good.syx", "GOOD");
    ASSERT_TRUE(files.OpenFile(good, "good.syx"));
    const std::string cut = SaveCutDump(dir.File("cut.syx"));
    const std::string refusal = "Invalid sysex file: " + cut +
                                "\nIt is cut short: 797 of the 836 bytes the dump announces\n";

    // Declined: nothing of the open document changes.
    prompter.files = {cut};
    files.Open();
    EXPECT_EQ(prompter.errors, std::vector<std::string>{refusal});
    EXPECT_EQ(prompter.choices, std::vector<std::string>{"Open what can be read"});
    EXPECT_EQ(PartName(), "GOOD");
    EXPECT_EQ(session.Path(), good);
    EXPECT_FALSE(session.IsModified());
    EXPECT_TRUE(prompter.texts.empty());

    // Taken: a new document without a file, with the whole records, and a list of the others.
    prompter.files = {cut};
    prompter.choiceTaken = {true};
    files.Open();
    // The count includes the refusal from the declined attempt, because the prompter was not reset
    // between the two.
    EXPECT_EQ(prompter.errors.size(), 2u);
    EXPECT_EQ(PartName(), "KEPT");
    EXPECT_TRUE(session.Document().parts[1].IsEmpty());
    EXPECT_EQ(session.Path(), "");
    EXPECT_TRUE(session.IsModified()) << "closing asks before the salvage is lost";
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "What was left out of cut.syx");
    EXPECT_EQ(prompter.texts[0].text,
              cut + " is damaged: It is cut short: 797 of the 836 bytes the dump announces\n\n"
                    "These were left out and are empty: part 01; song 99\n");
    EXPECT_EQ(recent.Entries(), std::vector<std::string>{})
        << "the damaged file is not the document's";

    // Save asks for a new file instead of writing over the damaged one.
    prompter.files = {std::nullopt};
    // The salvaged document has no path, so Save goes the way of Save As. The cancelled dialog
    // makes it fail, and the damaged file keeps its 797 bytes.
    EXPECT_FALSE(files.Save());
    EXPECT_EQ(prompter.fileRequests.back().initialName, "");
    EXPECT_EQ(test::ReadFile(cut).size(), 797u);
}

TEST_F(FileCommandsTest, AWrongEndAddressLoadsWithOneNote) {
    std::vector<uint8_t> image = CMmt8Document().EncodeImage();
    // Flipping one bit makes the stored address differ from the right one whatever its value. The
    // dump is then put together by hand from header, packed image and F7, because encoding a
    // document would write the right address again.
    image[kFreeStartFields[0]] ^= 0x10;
    std::vector<uint8_t> dump(std::begin(kDumpHeader), std::end(kDumpHeader));
    const std::vector<uint8_t> packed = Pack7Bit(image);
    dump.insert(dump.end(), packed.begin(), packed.end());
    dump.push_back(0xF7);
    const std::string path = dir.File("stale.syx");
    test::WriteFile(path, dump);
    ASSERT_TRUE(files.OpenFile(path, "stale.syx"));
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(prompter.notes,
              std::vector<std::string>{"The memory's end address was wrong and is corrected when "
                                       "saved\n"});
    // Unlike a salvaged dump, this one counts as loaded: it keeps its path, and the user gets a
    // note instead of an error.
    EXPECT_EQ(session.Path(), path);
}

// What the new window of a file was given.
struct Opened {
    CMmt8Document document;
    std::string path;
    std::string title;
    bool modified = false;
};

// Each command that replaces a modified document, with each answer to the save-changes
// question: whether the new window was offered, what this window shows and what a new window
// was given.
TEST_F(FileCommandsTest, SaveChangesChoicesWithANewWindow) {
    enum class Op { Init, Open, Recent, Dropped };
    struct Case {
        Op op;
        Answer answer;
        bool offered;
        const char* shown;     // part 0's name here afterwards
        const char* newWindow; // part 0's name in the new window; nullptr for none
    };
    // For example, Open with Save stores EDITED in a.syx and then shows BETA here, while Open with
    // NewWindow leaves EDITED here and sends BETA to the sink. Init does not offer a new window,
    // so its four rows expect false.
    const Case cases[] = {
        {Op::Init, Answer::Save, false, "", nullptr},
        {Op::Init, Answer::Discard, false, "", nullptr},
        {Op::Init, Answer::Cancel, false, "EDITED", nullptr},
        // An answer that was not offered stops, as Cancel does.
        {Op::Init, Answer::NewWindow, false, "EDITED", nullptr},
        {Op::Open, Answer::Save, true, "BETA", nullptr},
        {Op::Open, Answer::Discard, true, "BETA", nullptr},
        {Op::Open, Answer::Cancel, true, "EDITED", nullptr},
        {Op::Open, Answer::NewWindow, true, "EDITED", "BETA"},
        {Op::Recent, Answer::Save, true, "BETA", nullptr},
        {Op::Recent, Answer::Discard, true, "BETA", nullptr},
        {Op::Recent, Answer::Cancel, true, "EDITED", nullptr},
        {Op::Recent, Answer::NewWindow, true, "EDITED", "BETA"},
        {Op::Dropped, Answer::Save, true, "BETA", nullptr},
        {Op::Dropped, Answer::Discard, true, "BETA", nullptr},
        {Op::Dropped, Answer::Cancel, true, "EDITED", nullptr},
        {Op::Dropped, Answer::NewWindow, true, "EDITED", "BETA"},
    };
    const std::string beta = Dump("b.syx", "BETA");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.op) << "/" << static_cast<int>(c.answer));
        // Each round writes a.syx afresh, because a round that answers Save leaves EDITED in that
        // file.
        ASSERT_TRUE(files.OpenFile(Dump("a.syx", "ALPHA"), "a.syx"));
        // Leaves b.syx as the only entry, so that index 0 in the Recent rounds is that file
        // whatever the rounds before it opened.
        recent.Clear();
        recent.Add(beta);
        Rename("EDITED");
        // Clears answers and records from the last round, so the list of offers checked below
        // holds this round's question alone.
        prompter = {};
        std::vector<Opened> opened;
        // The sink captures this round's list by reference, and that list ends with the round. A
        // new sink is therefore set each time before the command runs.
        files.SetNewWindowSink([&](CMmt8Document document, const std::string& path,
                                   const std::string& title, bool modified) {
            opened.push_back({std::move(document), path, title, modified});
        });
        prompter.saveAnswers = {c.answer};
        switch (c.op) {
        case Op::Init:
            files.Init();
            break;
        case Op::Open:
            prompter.files = {beta};
            files.Open();
            break;
        case Op::Recent:
            files.OpenRecent(0);
            break;
        case Op::Dropped:
            files.OpenDropped(beta);
            break;
        }
        // Comparing the whole list also shows that the question was asked exactly once.
        ASSERT_EQ(prompter.newWindowOffered, std::vector<bool>{c.offered});
        EXPECT_EQ(PartName(), c.shown);
        if (c.newWindow == nullptr) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].document.parts[0].name, c.newWindow);
        EXPECT_EQ(opened[0].path, beta);
        EXPECT_EQ(opened[0].title, "b.syx");
        EXPECT_FALSE(opened[0].modified);
        // This window keeps its changes, its file and its undo step.
        EXPECT_TRUE(session.IsModified());
        EXPECT_EQ(session.FileTitle(), "a.syx");
        EXPECT_TRUE(session.CanUndo());
        EXPECT_EQ(recent.Entries().front(), beta);
    }
}

// No sink is set here, so there is nowhere to send a document and the question must not offer a
// new window, even for a dropped file.
TEST_F(FileCommandsTest, WithoutANewWindowTheQuestionHasThreeAnswers) {
    Rename("EDITED");
    prompter.saveAnswers = {Answer::Cancel};
    files.OpenDropped(Dump("b.syx", "BETA"));
    EXPECT_EQ(prompter.newWindowOffered, std::vector<bool>{false});
    EXPECT_EQ(PartName(), "EDITED");
}

// A damaged file opened in a new window goes there as what can be read, without a file.
TEST_F(FileCommandsTest, WhatCanBeReadOfADamagedFileGoesToTheNewWindow) {
    std::vector<Opened> opened;
    files.SetNewWindowSink([&](CMmt8Document document, const std::string& path,
                               const std::string& title, bool modified) {
        opened.push_back({std::move(document), path, title, modified});
    });
    Rename("EDITED");
    const std::string damaged = SaveCutDump(dir.File("cut.syx"));
    prompter.saveAnswers = {Answer::NewWindow};
    prompter.choiceTaken = {true};
    files.OpenDropped(damaged);
    ASSERT_EQ(prompter.choices, std::vector<std::string>{kSalvageChoice});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].document.parts[0].name, "KEPT");
    // As in the same window, the salvage has no path and counts as modified, so the new window
    // cannot save over the damaged file without asking for a name.
    EXPECT_EQ(opened[0].path, "");
    EXPECT_TRUE(opened[0].modified);
    EXPECT_EQ(PartName(), "EDITED");
}
