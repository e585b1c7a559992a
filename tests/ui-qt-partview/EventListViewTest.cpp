// The event list as a user works it: cells typed over, rows inserted and deleted with the keys,
// and the part the view hands over afterwards, which the roll shows too.

#include "ui/qt/partview/EventListView.h"
#include "tests/ui-partview/PartViewTestSupport.h"
#include "ui/qt/partview/PartViewEditor.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::Note;
using test::Summary;
using test::TrackOf;

class EventListViewTest : public testing::Test {
protected:
    void SetUp() override {
        part.beatCount = 8;
        part.tracks[0] = TrackOf({{0, Note(60, 48)}, {96, Note(64, 48)}});
        part.tracks[1] = TrackOf({{48, CMmt8Event::Control(0, 7, 100)}, {192, Note(67, 96, 80)}});
        view.resize(800, 600);
        view.SetPart(part, false);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.findChild<QTabBar*>()->setCurrentIndex(1);
        ASSERT_EQ(view.Page(), PartViewPage::Events);
    }

    CEventListView& List() { return view.EventList(); }
    QString Cell(int row, EventColumn column) {
        return List().model()->index(row, static_cast<int>(column)).data().toString();
    }
    // Types into a cell as a user does: the cell made current, the text typed, Return.
    void Type(int row, EventColumn column, const QString& text) {
        const QModelIndex at = List().model()->index(row, static_cast<int>(column));
        List().setCurrentIndex(at);
        List().edit(at);
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : List().findChildren<QLineEdit*>()) {
            if (open->isVisible())
                editor = open;
        }
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the typed text from the event loop, and the row follows the
        // edited event after the editor has closed.
        QApplication::processEvents();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const CMmt8Event& Event(uint32_t track, uint32_t i) const {
        return view.Part().tracks[track].events[i];
    }

    CMmt8Part part;
    CPartViewEditor view;
};

TEST_F(EventListViewTest, ListsTheEventsInTimeOrder) {
    QAbstractItemModelTester tester(List().model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(List().model()->rowCount(), 4);
    EXPECT_EQ(Cell(1, EventColumn::Time), "1:1:48");
    EXPECT_EQ(Cell(1, EventColumn::Kind), "Controller");
    EXPECT_EQ(Cell(1, EventColumn::Name), "Volume (7)");
    EXPECT_EQ(Cell(3, EventColumn::Name), "G3");
    EXPECT_EQ(Cell(3, EventColumn::Length), "1:0");
    // Only the tracks selected in the tracks list.
    view.SetTrackMasks({0xFF, 0x02});
    EXPECT_EQ(List().model()->rowCount(), 2);
    view.SetGrid({3});
    EXPECT_EQ(Cell(1, EventColumn::Time), "1:3:0");
}

TEST_F(EventListViewTest, TypedCellEditsTheSameNotesTheRollShows) {
    QAbstractItemModelTester tester(List().model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy edited(&view, &CPartViewEditor::PartEdited);
    Type(2, EventColumn::Name, "D#3"); // the note at 96
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][1].toString(), "Transpose Note");
    EXPECT_EQ(Event(0, 1).GetNote(), 63);
    EXPECT_EQ(edited[0][0].value<CMmt8Part>(), view.Part());
    // The roll selects the edited note; its status line tells the new pitch.
    EXPECT_EQ(view.Selection(), test::Select({{0, 1}}));
    EXPECT_TRUE(view.StatusText().contains("D#3"));

    Type(2, EventColumn::Time, "2:1:0");
    EXPECT_EQ(edited.back()[1].toString(), "Move Note");
    EXPECT_EQ(Event(0, 1).time, 384);
    // The row follows the moved note to the end.
    EXPECT_EQ(List().currentIndex().row(), 3);
    EXPECT_EQ(Cell(3, EventColumn::Time), "2:1:0");
}

TEST_F(EventListViewTest, OutOfRangeChangesNothingAndSaysWhy) {
    QSignalSpy edited(&view, &CPartViewEditor::PartEdited);
    QSignalSpy refused(&view, &CPartViewEditor::EditRefused);
    Type(0, EventColumn::Value, "200");
    Type(1, EventColumn::Name, "122");
    Type(0, EventColumn::Time, "1:5:0");
    EXPECT_EQ(edited.count(), 0);
    ASSERT_EQ(refused.count(), 3);
    EXPECT_EQ(refused[0][0].toString(), "The velocity is 1 to 127.");
    EXPECT_EQ(refused[1][0].toString(), "The device holds controllers 0 to 121.");
    EXPECT_EQ(refused[2][0].toString(), "A bar has 4 beats here: beat 1 to 4.");
    EXPECT_EQ(view.Part(), part);
    EXPECT_EQ(Cell(0, EventColumn::Value), "100");
}

TEST_F(EventListViewTest, InsertAndDeleteRows) {
    QAbstractItemModelTester tester(List().model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy edited(&view, &CPartViewEditor::PartEdited);
    List().setFocus();
    List().setCurrentIndex(List().model()->index(1, 0));
    QTest::keyClick(&List(), Qt::Key_Insert);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][1].toString(), "Insert Controller");
    EXPECT_EQ(Summary(view.Part().tracks[1]), "48:C7 =C7 192:N67");
    EXPECT_EQ(List().currentIndex().row(), 2);

    emit List().InsertRequested(kPitchBendEvent);
    EXPECT_EQ(edited.back()[1].toString(), "Insert Pitch Bend");
    EXPECT_EQ(Summary(view.Part().tracks[1]), "48:C7 =C7 =E124 192:N67");

    List().selectRow(0);
    List().selectionModel()->select(List().model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(edited.back()[1].toString(), "Delete 2 Events");
    EXPECT_EQ(Summary(view.Part().tracks[0]), "96:N64");
    EXPECT_EQ(Summary(view.Part().tracks[1]), "48:C7 =C7 192:N67");
    EXPECT_EQ(List().model()->rowCount(), 4);

    // The owner's undo hands a part back with a row more: the list stays at its row.
    List().setCurrentIndex(List().model()->index(3, 2));
    CMmt8Part undone = view.Part();
    undone.tracks[2] = TrackOf({{0, Note(50)}});
    view.SetPart(undone, true);
    EXPECT_EQ(List().model()->rowCount(), 5);
    EXPECT_EQ(List().currentIndex().row(), 3);
    EXPECT_EQ(List().currentIndex().column(), 2);
}

TEST_F(EventListViewTest, KindIsChosenFromAList) {
    QSignalSpy edited(&view, &CPartViewEditor::PartEdited);
    const QModelIndex kind = List().model()->index(0, static_cast<int>(EventColumn::Kind));
    List().setCurrentIndex(kind);
    List().edit(kind);
    auto* box = List().findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Note");
    box->setCurrentText("Pitch Bend");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][1].toString(), "Change Pitch Bend");
    EXPECT_EQ(Event(0, 0).GetType(), kPitchBendEvent);
    EXPECT_EQ(Cell(0, EventColumn::Value), "0");
}

TEST_F(EventListViewTest, CtrlPageKeysSwitchPages) {
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(view.Page(), PartViewPage::Notes);
    EXPECT_FALSE(List().isVisible());
    QTest::keyClick(&view, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(view.Page(), PartViewPage::Events);
    EXPECT_TRUE(List().isVisible());
}

TEST_F(EventListViewTest, RollEditsShowInTheList) {
    view.SetPage(PartViewPage::Notes);
    view.SetSelection(test::Select({{1, 1}}));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(Cell(3, EventColumn::Name), "G#3");
    // Back in the list, the row of the roll's first selected note is the current one, and the
    // roll keeps its selection.
    view.SetPage(PartViewPage::Notes);
    view.SetSelection(test::Select({{0, 1}, {1, 1}}));
    view.SetPage(PartViewPage::Events);
    EXPECT_EQ(List().currentIndex().row(), 2);
    EXPECT_EQ(view.Selection(), test::Select({{0, 1}, {1, 1}}));
    // Rows picked in the list select their notes in the roll.
    List().selectRow(0);
    EXPECT_EQ(view.Selection(), test::Select({{0, 0}}));
}

} // namespace
