/*
 * Checks that edits made through CPartEditHistory become named undo steps of a CDocumentSession.
 * Apply runs an edit on one part and Edit on the whole document; the session holds the document
 * and its steps, the history supplies the texts. The two must stay in step through undo, redo,
 * refused edits, the session's step limit and a replaced document.
 */
#include "ui/partview/PartEditHistory.h"

#include "tests/ui-partview/PartViewTestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::Note;
using test::Select;
using test::TrackOf;

class HistoryTest : public testing::Test {
protected:
    void SetUp() override {
        CMmt8Document document;
        document.parts[3].beatCount = 4;
        document.parts[3].tracks[0] = TrackOf({{0, Note(60)}, {96, Note(62)}});
        session.Replace(document, "/tmp/a.syx", "a.syx", false);
    }
    const CMmt8Part& Part() const { return session.Document().parts[3]; }

    CDocumentSession session;
    // Declared after the session because it is built from it, and members are constructed in the
    // order of declaration.
    CPartEditHistory history{session};
};

TEST_F(HistoryTest, EachKeptEditIsOneNamedStep) {
    // A copy, not a reference: Part() refers into the session's document, so a reference could not
    // serve as the earlier state to compare with.
    const CMmt8Part original = Part();
    EXPECT_EQ(history.GetUndoText(), "Undo");
    CEditResult result = history.Apply(3, [](CMmt8Part& part) {
        return MoveNotes(part, Select({{0, 0}, {0, 1}}), 24, 0);
    });
    ASSERT_TRUE(result.kept);
    EXPECT_TRUE(session.IsModified());
    EXPECT_EQ(history.GetUndoText(), "Undo Move 2 Notes");
    const CMmt8Part moved = Part();

    // Refused: no step, nothing changed, the reason comes back.
    result = history.Apply(3, [](CMmt8Part& part) { return MoveNotes(part, {}, 24, 0); });
    EXPECT_FALSE(result.kept);
    EXPECT_EQ(result.reason, "No notes are selected.");
    EXPECT_EQ(Part(), moved);
    EXPECT_EQ(history.GetUndoText(), "Undo Move 2 Notes");

    ASSERT_TRUE(
        history.Apply(3, [](CMmt8Part& part) { return DrawNote(part, 1, 0, 70, 24); }).kept);
    EXPECT_EQ(history.GetUndoText(), "Undo Draw Note");

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Part(), moved);
    EXPECT_EQ(history.GetUndoText(), "Undo Move 2 Notes");
    EXPECT_EQ(history.GetRedoText(), "Redo Draw Note");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Part(), original);
    EXPECT_FALSE(session.IsModified()); // back to the saved state
    EXPECT_EQ(history.GetUndoText(), "Undo");
    EXPECT_EQ(history.GetRedoText(), "Redo Move 2 Notes");
    EXPECT_FALSE(history.Undo());

    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Part(), moved);
    EXPECT_EQ(history.GetRedoText(), "Redo Draw Note");

    // A new edit drops what could be redone; an edit without a name says "Undo" alone.
    ASSERT_TRUE(history.Edit("", [](CMmt8Document& document) {
        document.parts[5].beatCount = 1;
        return true;
    }));
    // The nameless edit is a step all the same: the Undo below succeeds and brings the older name
    // back.
    EXPECT_EQ(history.GetUndoText(), "Undo");
    EXPECT_EQ(history.GetRedoText(), "Redo");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(history.GetUndoText(), "Undo Move 2 Notes");
}

TEST_F(HistoryTest, NamesFollowTheSessionsLimitAndANewDocument) {
    for (size_t i = 0; i < CDocumentSession::kUndoLimit + 5; ++i) {
        ASSERT_TRUE(history
                        .Apply(3,
                               [i](CMmt8Part& part) {
                                   // Each edit must change something or it would leave no step.
                                   // Lengths grow by 1 each time, and velocities go up and down in
                                   // turn so that they never run into a limit. Five edits fall off
                                   // the front, i = 0 to 4, so the last one undone is i = 5, a
                                   // velocity change, whatever kUndoLimit is.
                                   return i % 2 ? ChangeVelocities(part, Select({{0, 0}}),
                                                                   i % 4 == 1 ? 1 : -1)
                                                : ChangeLengths(part, Select({{0, 0}}), 1);
                               })
                        .kept);
    }
    size_t undone = 0;
    std::string last;
    while (history.Undo()) {
        last = history.GetRedoText();
        ++undone;
    }
    EXPECT_EQ(undone, CDocumentSession::kUndoLimit);
    // The oldest step kept is the sixth edit, an odd-numbered one.
    EXPECT_EQ(last, "Redo Change Velocity");

    session.Replace(CMmt8Document{}, "", "", false);
    EXPECT_EQ(history.GetRedoText(), "Redo");
    // There is no part 100. The edit itself would report success with an empty reason, so the text
    // comes from Apply.
    EXPECT_EQ(history.Apply(100,
                            [](CMmt8Part&) {
                                return CEditResult{true, "Nothing", "", {}};
                            })
                  .reason,
              "No part is shown.");
}

} // namespace
