// The "MIDI File Import" dialog and the Import command, offscreen.

#include "ui/qt/tools/MidiImportDlg.h"
#include "ModalDriver.h"
#include "settings/AppSettings.h"
#include "tests/ui-tools/MidiSamples.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/qt/tools/ImportCommand.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using test::ModalDriver;

// The dialog works on the job and the job on the document, so each is declared after what it
// refers to and destroyed before it. The settings key is kept in a file in the temporary folder,
// so no test reads the user's own settings.
class ImportDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteSampleFile(dir.File("a.mid"), 3);
        // 0x0A has bits 1 and 3 set, which the dialog shows as Track 2 and Track 4.
        job.trackMask = 0x0A;
    }
    // Column 2 holds the device track given to each file track; an empty text means the file track
    // will not be imported.
    std::vector<QString> DeviceTracks() const {
        std::vector<QString> texts;
        QTreeWidget* list = dialog->GetList();
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            texts.push_back(list->topLevelItem(row)->text(2));
        return texts;
    }
    // visualRect() counts in the viewport's pixels, so the clicks must go to the list's viewport()
    // and not to the list.
    QPoint CellCentre(int row, int column) const {
        QTreeWidget* list = dialog->GetList();
        return list->visualRect(list->model()->index(row, column)).center();
    }
    // Where the row's check box is drawn.
    QPoint CheckBoxOf(int row) const {
        QTreeWidget* list = dialog->GetList();
        // The box sits at the left of column 0. Half the style's indicator width plus a margin of
        // 3 pixels gives a point inside it whatever the style's box size.
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        return {cell.left() + 3 + indicator / 2, cell.center().y()};
    }
    // The file is queued before Start(), which asks the prompter for it at once. A failed
    // assertion here ends this helper but not the test that called it.
    void Open() {
        prompter.files.push_back(dir.File("a.mid"));
        ASSERT_TRUE(dialog->Start());
        dialog->show();
    }
    // Reads the key anew, so a test sees what was really stored and not what the dialog or the job
    // holds.
    ImportOptions Stored() {
        ImportOptions options;
        ReadImportOptions(key, options);
        return options;
    }

    test::TempDir dir;
    CRegistryKey key{"Tamsel", "Orvane", dir.File("Orvane.reg")};
    test::ScriptedPrompter prompter;
    CMmt8Document document;
    CMidiImport job{document};
    std::unique_ptr<CMidiImportDlg> dialog =
        std::make_unique<CMidiImportDlg>(job, key, prompter, nullptr);
};

TEST_F(ImportDialog, StartsWithAFileChoiceAndListsItsTracks) {
    Open();
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].filters,
              (std::vector<std::string>{"MIDI Files (*.mid *.midi *.rmi)", "All Files (*)"}));
    EXPECT_EQ(dialog->windowTitle(), "MIDI File Import");
    EXPECT_EQ(dialog->GetPathEdit()->text().toStdString(), dir.File("a.mid"));
    QTreeWidget* list = dialog->GetList();
    // The sample was written with 3 tracks, and the conductor track makes a fourth row. That row
    // starts unticked.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "T1");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "4");
    // Three file tracks are ticked but the mask offers two device tracks, so the last row gets
    // none.
    EXPECT_EQ(DeviceTracks(), (std::vector<QString>{"", "Track 2", "Track 4", ""}));
}

TEST_F(ImportDialog, CancellingTheFirstFileChoiceEndsTheDialog) {
    // No file is queued, so the prompter answers as if the user had cancelled, and Run() ends
    // after that single request.
    EXPECT_EQ(dialog->Run(), QDialog::Rejected);
    EXPECT_EQ(prompter.fileRequests.size(), 1u);
}

TEST_F(ImportDialog, TicksByMouseAndKeyboardReassign) {
    Open();
    QTreeWidget* list = dialog->GetList();
    // Device tracks are dealt out from top to bottom over the ticked rows. With row 1 unticked,
    // rows 2 and 3 take Track 2 and Track 4.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CheckBoxOf(1));
    ASSERT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked) << "the mouse untick";
    EXPECT_EQ(DeviceTracks(), (std::vector<QString>{"", "", "Track 2", "Track 4"}));
    // deviceTrack counts from 1, and 0 means none. The list's texts and the job have to change
    // together, as the job is what gets imported.
    EXPECT_EQ(job.midiFile.tracks[3]->deviceTrack, 4u);
    // The space bar acts on the current row of the widget with the focus, so both are set first.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked) << "the space bar tick";
    // Row 0 now comes first and takes Track 2, row 2 takes Track 4, and row 3 is left without one
    // although it is still ticked.
    EXPECT_EQ(DeviceTracks(), (std::vector<QString>{"Track 2", "", "Track 4", ""}));
    EXPECT_EQ(job.midiFile.tracks[3]->deviceTrack, 0u) << "what OK would import";
}

TEST_F(ImportDialog, ExplodeBoxReloadsAFormat0File) {
    test::WriteFormat0File(dir.File("zero.mid"));
    prompter.files.push_back(dir.File("zero.mid"));
    ASSERT_TRUE(dialog->Start());
    dialog->show();
    QCheckBox* explode = dialog->GetOption(5);
    ASSERT_TRUE(explode->isChecked()) << "the default";
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 3);
    // Each click loads the same file again: as one row when the single track is kept whole, as
    // three when it is split up.
    explode->click();
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 1);
    explode->click();
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 3);
}

TEST_F(ImportDialog, OptionsAreStoredOnlyOnOk) {
    key.WriteDword("", "ImportSysexEvents", 2); // not a boolean: the default holds
    Open();
    EXPECT_FALSE(dialog->GetOption(1)->isChecked());
    EXPECT_TRUE(dialog->GetOption(2)->isChecked());
    dialog->GetOption(0)->click();
    dialog->GetOption(2)->click();
    dialog->reject();
    // Both options were switched before the dialog was rejected, so the defaults found here show
    // that cancelling stores nothing.
    EXPECT_FALSE(Stored().importAftertouch);
    EXPECT_TRUE(Stored().markersAsParts);

    // A new dialog takes its boxes from the key again. As nothing was stored, the same two clicks
    // switch the same defaults, and this time OK keeps them.
    dialog = std::make_unique<CMidiImportDlg>(job, key, prompter, nullptr);
    Open();
    dialog->GetOption(0)->click();
    dialog->GetOption(2)->click();
    dialog->accept();
    EXPECT_TRUE(Stored().importAftertouch);
    EXPECT_FALSE(Stored().markersAsParts);
    // OK has to pass the options to the job as well as to the key, since the import reads them
    // from the job.
    EXPECT_TRUE(job.importAftertouch);
    EXPECT_FALSE(job.markersAsParts);
}

TEST_F(ImportDialog, DoubleClickShowsTheTrackDump) {
    Open();
    // A real double-click: press and release, then the second press.
    QTest::mouseClick(dialog->GetList()->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    QTest::mouseDClick(dialog->GetList()->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "MIDI Track Dump");
    // Row 1 is the first track with notes, so its dump has to list a note.
    EXPECT_NE(prompter.texts[0].text.find("Note on"), std::string::npos);
}

TEST_F(ImportDialog, AFileThatIsNoMidiFileSaysSo) {
    test::WriteFile(dir.File("notes.txt"), {'n', 'o', 't', 'e', 's'});
    Open();
    prompter.files.push_back(dir.File("notes.txt"));
    // Browse() tells whether a file was chosen, not whether it could be read, so it is true here
    // even though the file is refused.
    ASSERT_TRUE(dialog->Browse());
    EXPECT_EQ(prompter.errors, std::vector<std::string>{"Not a Standard MIDI File\n"});
    // The rows of the file opened before must go, or OK would act on tracks that no longer belong
    // to the path shown.
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 0);
    // The second choice starts from the file that was open.
    EXPECT_EQ(prompter.fileRequests.back().initialName, dir.File("a.mid"));
    // An empty answer stands for a cancelled choice. The path then stays at the last file chosen,
    // even though that one could not be read.
    prompter.files.push_back(std::nullopt);
    EXPECT_FALSE(dialog->Browse()) << "a cancelled choice keeps the dialog";
    EXPECT_EQ(dialog->GetPathEdit()->text().toStdString(), dir.File("notes.txt"));
}

// Has no dialog of its own: the command opens one and waits for it, so the tests that get that far
// answer it through a ModalDriver.
class ImportCommand : public ::testing::Test {
protected:
    test::TempDir dir;
    CRegistryKey key{"Tamsel", "Orvane", dir.File("Orvane.reg")};
    test::ScriptedPrompter prompter;
    CMmt8Document document;
};

TEST_F(ImportCommand, IntoTwoTracksOfAPart) {
    test::WriteSampleFile(dir.File("a.mid"), 3);
    prompter.files.push_back(dir.File("a.mid"));
    const CMmt8Document before = document;
    // Has to exist before the command runs, because the command does not return until its dialog
    // is closed. The driver's timer fires inside that dialog's event loop and accepts it.
    ModalDriver<CMidiImportDlg> ok([](CMidiImportDlg& dialog) {
        dialog.accept();
        return true;
    });
    // Part index 5 with track indices 1 and 3 selected; these are the two tracks that may receive
    // events.
    const CSelection selection{NodeKind::OnePart, 5, true, {1, 3}};
    ASSERT_TRUE(RunImportCommand(nullptr, document, selection, key, prompter));
    EXPECT_TRUE(document.IsModified());
    const CMmt8Part& part = document.parts[5];
    for (uint32_t track = 0; track < kTrackCount; ++track)
        EXPECT_EQ(part.tracks[track].events.empty(), track != 1 && track != 3) << track;
    EXPECT_EQ(part.name, "Song");
    // The neighbouring part must come out equal to the copy taken before the import.
    EXPECT_EQ(document.parts[4], before.parts[4]);
    // Three file tracks have notes but two device tracks are selected. The one left over is named
    // to the user while the rest is still imported.
    EXPECT_EQ(prompter.errors, std::vector<std::string>{"file track 4 has no device track\n"});
}

TEST_F(ImportCommand, RefusedSelections) {
    const CSelection noTracks{NodeKind::OnePart, 5, true, {}};
    EXPECT_FALSE(RunImportCommand(nullptr, document, noTracks, key, prompter));
    const CSelection emptySong{NodeKind::OneSong, 3, false, {}};
    EXPECT_FALSE(RunImportCommand(nullptr, document, emptySong, key, prompter));
    EXPECT_EQ(prompter.errors, (std::vector<std::string>{
                                   "No tracks selected.\n",
                                   "Song 03 has no steps, so there is no part to import into.\n"}));
    // The selection is checked before a dialog opens, so a refusal costs the user no file choice.
    EXPECT_TRUE(prompter.fileRequests.empty()) << "no dialog";
}

TEST_F(ImportCommand, CancelChangesNothing) {
    const CMmt8Document before = document;
    // With no file queued the first choice counts as cancelled, so no ModalDriver is needed to
    // close the dialog.
    const CSelection all{NodeKind::Parts, 0, false, {}};
    EXPECT_FALSE(RunImportCommand(nullptr, document, all, key, prompter));
    EXPECT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.parts, before.parts);
}

TEST_F(ImportCommand, AFileWithNothingToImportChangesNothingAndSaysSo) {
    test::WriteSampleFile(dir.File("empty.mid"), 0); // the conductor track alone
    // Puts an event into the target part, so that clearing it before the import is found empty
    // would show in the comparison below.
    document.parts[7].beatCount = 2;
    document.parts[7].tracks[0].AppendEvent(CMmt8Event::Program(0, 1));
    const CMmt8Document before = document;
    ModalDriver<CMidiImportDlg> ok([](CMidiImportDlg& dialog) {
        dialog.accept();
        return true;
    });
    const CSelection part{NodeKind::OnePart, 7, false, {}};
    // The path given as the last argument takes the place of the file choice. Accepting a file
    // without notes must return false, leave the parts alone and not mark the document as
    // modified.
    EXPECT_FALSE(RunImportCommand(nullptr, document, part, key, prompter, dir.File("empty.mid")));
    EXPECT_EQ(prompter.errors, std::vector<std::string>{"The file holds nothing to import\n"});
    EXPECT_EQ(document.parts, before.parts);
    EXPECT_FALSE(document.IsModified());
}

TEST_F(ImportCommand, ADroppedFileNeedsNoFileChoice) {
    test::WriteSampleFile(dir.File("a.mid"), 1);
    ModalDriver<CMidiImportDlg> ok([](CMidiImportDlg& dialog) {
        dialog.accept();
        return true;
    });
    const CSelection part{NodeKind::OnePart, 7, false, {}};
    // The queue of files is empty here, so the import can succeed only by using the path it was
    // given.
    ASSERT_TRUE(RunImportCommand(nullptr, document, part, key, prompter, dir.File("a.mid")));
    EXPECT_TRUE(prompter.fileRequests.empty());
    EXPECT_FALSE(document.parts[7].tracks[0].events.empty());
}

} // namespace
