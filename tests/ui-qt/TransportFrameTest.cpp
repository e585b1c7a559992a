// The window's transport on a fake clock: Space plays what is selected and stops it, the
// playhead follows the clock, and playing and a dump transfer keep out of each other's way.

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/simulated/FakeClockOutput.h"
#include "midi/virtual/VirtualBackend.h"
#include "midi/virtual/VirtualPort.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt/FrameTest.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/qt/MainFrame.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/PartPane.h"
#include "ui/qt/TransportControl.h"
#include "ui/qt/partview/PartViewEditor.h"

#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = 1000000;

class TransportFrameTest : public test::FrameTest {
protected:
    std::shared_ptr<CVirtualPort> port = std::make_shared<CVirtualPort>("Loop");
    CFakeClockOutput clock;

    void SetUp() override {
        port->SetTimedOutput(&clock);
        backend->AddPort(port);
        settings->midiOutDevice = "Loop";
        settings->midiInDevice = "Loop";
    }
    // The clock goes before the fixture's devices do: nothing may play on it by then.
    void TearDown() override {
        FrameTest::TearDown();
        midiOut.Close();
        port->SetTimedOutput(nullptr);
    }

    // Part 2: four beats, a note on track 1 at 0 and one on track 2 at beat 2.
    void Open() {
        OpenFrame();
        CMmt8Part& part = Document().parts[2];
        part.beatCount = 4;
        part.tracks[0].AppendEvent(CMmt8Event::Note(0, 60, 100, 48));
        part.tracks[1].AppendEvent(At(CMmt8Event::Note(1, 64, 90, 48), 192));
        frame->SelectNode(NodeKey{NodeKind::OnePart, 2});
        Idle();
    }
    static CMmt8Event At(CMmt8Event event, uint16_t time) {
        event.time = time;
        event.hasTime = true;
        return event;
    }
    // Moves the clock on and lets the window read the player.
    void Advance(uint64_t step) {
        clock.Advance(step);
        frame->Transport().Poll();
        Idle();
    }
    // The note-ons written so far, as "channel:note".
    std::vector<std::string> NoteOns() const {
        std::vector<std::string> notes;
        for (const CFakeClockOutput::Message& m : clock.written) {
            if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0)
                notes.push_back(std::to_string((m.bytes[0] & 0x0F) + 1) + ":" +
                                std::to_string(m.bytes[1]));
        }
        return notes;
    }
    bool AllNotesOffWritten() const {
        for (const CFakeClockOutput::Message& m : clock.written) {
            if ((m.bytes[0] & 0xF0) == 0xB0 && m.bytes[1] == 123)
                return true;
        }
        return false;
    }
    QAction* Action(Command command) { return frame->Action(command); }
};

using V = std::vector<std::string>;

TEST_F(TransportFrameTest, SpaceStartsAndStops) {
    Open();
    EXPECT_TRUE(Action(Command::Play)->isEnabled());
    EXPECT_EQ(Action(Command::Play)->text(), "&Play");
    QTest::keyClick(frame->Tree(), Qt::Key_Space);
    EXPECT_TRUE(frame->Transport().IsPlaying());
    Advance(10 * kMs);
    EXPECT_EQ(NoteOns(), V{"1:60"});
    EXPECT_EQ(Action(Command::Play)->text(), "&Stop");
    EXPECT_EQ(Action(Command::Play)->toolTip(), "Stop");
    QTest::keyClick(frame->Tree(), Qt::Key_Space);
    Advance(10 * kMs);
    EXPECT_FALSE(frame->Transport().IsPlaying());
    EXPECT_TRUE(AllNotesOffWritten());
    EXPECT_EQ(Action(Command::Play)->text(), "&Play");
    // The list's keys reach it too.
    frame->FocusPane(Pane::List);
    frame->SelectRows(std::vector<uint32_t>{1});
    Idle();
    clock.written.clear();
    QTest::keyClick(frame->List(), Qt::Key_Space);
    Advance(1100 * kMs);
    // Only the selected track.
    EXPECT_EQ(NoteOns(), V{"2:64"});
}

TEST_F(TransportFrameTest, AnotherMemoryStopsWhatPlaysOfTheOldOne) {
    Open();
    QTest::keyClick(frame->Tree(), Qt::Key_Space);
    Advance(10 * kMs);
    ASSERT_TRUE(frame->Transport().IsPlaying());
    Action(Command::FileNew)->trigger();
    Advance(10 * kMs);
    EXPECT_FALSE(frame->Transport().IsSounding());
    EXPECT_TRUE(AllNotesOffWritten());
}

TEST_F(TransportFrameTest, PlayheadFollowsTheClockAndTheTempo) {
    Open();
    CPartViewEditor view;
    view.resize(800, 400);
    view.SetPart(frame->Session().Document().parts[2], false);
    frame->SetPartView(&view);
    frame->Dispatch(Command::Play);
    // 120 BPM: a beat each half second.
    Advance(500 * kMs);
    EXPECT_EQ(view.Playhead(), std::optional<uint32_t>(96));
    // Typed into the field: Enter gives the keys back, and Space still stops and plays.
    frame->TempoField()->setFocus();
    frame->TempoField()->selectAll();
    QTest::keyClicks(frame->TempoField(), "240");
    QTest::keyClick(frame->TempoField(), Qt::Key_Return);
    EXPECT_FALSE(frame->TempoField()->hasFocus());
    Advance(500 * kMs);
    EXPECT_EQ(view.Playhead(), std::optional<uint32_t>(96 + 192));
    // Past the end, once: it stops, the playhead goes and a dump may go out again.
    Advance(500 * kMs);
    EXPECT_FALSE(frame->Transport().IsPlaying());
    EXPECT_EQ(view.Playhead(), std::nullopt);
    const std::vector<uint8_t> sysex = {0xF0, 0x7E, 0xF7};
    EXPECT_TRUE(midiOut.QueueSysex(sysex));
    midiOut.WaitUntilIdle(std::chrono::milliseconds(5000));

    // A click on the ruler plays the part from there, at the tempo set; looped it goes on.
    frame->Dispatch(Command::Loop);
    EXPECT_TRUE(Action(Command::Loop)->isChecked());
    emit view.RulerClicked(192);
    Advance(kMs);
    EXPECT_EQ(view.Playhead(), std::optional<uint32_t>(192));
    Advance(500 * kMs);
    EXPECT_TRUE(frame->Transport().IsPlaying());
    EXPECT_EQ(view.Playhead(), std::optional<uint32_t>(0));
    frame->Dispatch(Command::Play);
    Advance(kMs);
    EXPECT_FALSE(frame->Transport().IsPlaying());
    frame->SetPartView(nullptr);
}

TEST_F(TransportFrameTest, APressedNoteIsHeardAlone) {
    Open();
    CPartViewEditor view;
    view.SetPart(frame->Session().Document().parts[2], false);
    frame->SetPartView(&view);
    emit view.NotePressed(1, 0);
    EXPECT_FALSE(frame->Transport().IsPlaying());
    EXPECT_TRUE(frame->Transport().IsSounding());
    Advance(300 * kMs);
    EXPECT_EQ(NoteOns(), V{"2:64"});
    EXPECT_FALSE(frame->Transport().IsSounding());
    EXPECT_TRUE(AllNotesOffWritten());
    // Not over what plays.
    frame->Dispatch(Command::Play);
    clock.written.clear();
    emit view.NotePressed(1, 0);
    Advance(kMs);
    EXPECT_EQ(NoteOns(), V{"1:60"});
    frame->Dispatch(Command::Play);
    Advance(kMs);
    frame->SetPartView(nullptr);
}

TEST_F(TransportFrameTest, ADrawnNoteIsHeard) {
    Open();
    CPartViewEditor view;
    view.resize(800, 400);
    view.SetPart(frame->Session().Document().parts[2], false);
    view.SetDrawTrack(1);
    frame->SetPartView(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const CPartViewGeometry& g = view.Geometry();
    const CViewRect roll = g.Roll();
    QWidget* notes = view.childAt(static_cast<int>(roll.left) + 1, static_cast<int>(roll.top) + 1);
    ASSERT_NE(notes, nullptr);
    QTest::mouseDClick(notes, Qt::LeftButton, {},
                       QPoint(static_cast<int>(g.XOfTick(288) - roll.left + 2),
                              static_cast<int>(g.YOfPitch(67) - roll.top + 5)));
    ASSERT_EQ(view.Part().tracks[1].events.size(), 2u);
    EXPECT_TRUE(frame->Transport().IsSounding());
    Advance(300 * kMs);
    EXPECT_EQ(NoteOns(), V{"2:67"});
    EXPECT_FALSE(frame->Transport().IsSounding());
    frame->SetPartView(nullptr);
}

// A song's strip shows where the song plays, and where the part of its selected step plays.
TEST_F(TransportFrameTest, TheSongStripsPlayheadFollowsTheClock) {
    Open();
    CMmt8Song& song = frame->Session().Document().songs[0];
    song.tempo = 120;
    song.AppendStep(2, 0xFF);
    song.AppendStep(2, 0xFF);
    frame->SelectNode(NodeKey{NodeKind::OneSong, 0});
    Idle();
    CSongStripView* strip = frame->PartPane()->SongStrip();
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->Playhead(), std::nullopt);
    frame->Dispatch(Command::Play);
    Advance(500 * kMs);
    EXPECT_EQ(strip->Playhead(), std::optional<uint64_t>(96));
    EXPECT_TRUE(strip->StepRect(0).contains(strip->PlayheadColumn()));
    // 120 BPM: five beats in, the second step plays.
    Advance(2000 * kMs);
    EXPECT_EQ(strip->Playhead(), std::optional<uint64_t>(480));
    EXPECT_TRUE(strip->StepRect(1).contains(strip->PlayheadColumn()));
    // Past the song's end it goes.
    Advance(2000 * kMs);
    EXPECT_FALSE(frame->Transport().IsPlaying());
    EXPECT_EQ(strip->Playhead(), std::nullopt);
    EXPECT_TRUE(strip->PlayheadColumn().isEmpty());

    // The second step selected in the list plays its part, in that step's place.
    frame->FocusPane(Pane::List);
    frame->SelectRows(std::vector<uint32_t>{1});
    Idle();
    frame->Dispatch(Command::Play);
    Advance(500 * kMs);
    EXPECT_EQ(strip->Playhead(), std::optional<uint64_t>(384 + 96));
    frame->Dispatch(Command::Play);
    Advance(kMs);
    EXPECT_EQ(strip->Playhead(), std::nullopt);
}

TEST_F(TransportFrameTest, PlayingAndATransferExcludeEachOther) {
    Open();
    frame->Dispatch(Command::Play);
    Advance(kMs);
    ASSERT_TRUE(frame->Transport().IsPlaying());
    frame->Dispatch(Command::Send);
    frame->Dispatch(Command::Receive);
    EXPECT_EQ(prompter.errors, (V{"Can't send a dump while playing; stop playing first.\n",
                                  "Can't receive a dump while playing; stop playing first.\n"}));
    frame->Dispatch(Command::Play);
    Advance(kMs);
    ASSERT_FALSE(frame->Transport().IsPlaying());

    // A dump going out at wire pace: Play says why it waits.
    port->SetPaced(true);
    std::vector<uint8_t> message(3002, 0x10);
    message.front() = 0xF0;
    message.back() = 0xF7;
    ASSERT_TRUE(midiOut.QueueSysex(message));
    frame->Dispatch(Command::Play);
    EXPECT_EQ(frame->StatusMessage(), "Can't play while a dump is being sent; wait until it ends.");
    EXPECT_FALSE(frame->Transport().IsPlaying());
    port->AbortSend();
    midiOut.Reset();
    midiOut.WaitUntilIdle(std::chrono::milliseconds(5000));

    ASSERT_TRUE(midiIn.StartReceive());
    frame->Dispatch(Command::Play);
    EXPECT_EQ(frame->StatusMessage(),
              "Can't play while a dump is being received; wait until it ends.");
    EXPECT_FALSE(frame->Transport().IsPlaying());
    midiIn.StopReceive();
}

TEST_F(TransportFrameTest, AnOutputThatCantPlaySaysWhy) {
    port->SetTimedOutput(nullptr);
    Open();
    frame->Dispatch(Command::Play);
    EXPECT_EQ(frame->StatusMessage(), "This output can't play in time; choose a JACK output.");
    EXPECT_EQ(Action(Command::Play)->toolTip(),
              "This output can't play in time; choose a JACK output.");
    EXPECT_FALSE(frame->Transport().IsPlaying());
    midiOut.Close();
    frame->Dispatch(Command::Play);
    EXPECT_EQ(frame->StatusMessage().toStdString(),
              "MIDI output Loop is not open: Tools > Options > MIDI");
    EXPECT_TRUE(clock.written.empty());
}

TEST_F(TransportFrameTest, MutedAndSoloedTracksAreMarkedAndLeftOut) {
    Open();
    frame->FocusPane(Pane::List);
    frame->SelectRows(std::vector<uint32_t>{0});
    Idle();
    EXPECT_TRUE(Action(Command::MuteTrack)->isEnabled());
    EXPECT_EQ(frame->List()->model()->index(0, 1).data().toString(), "Unchanged");
    frame->Dispatch(Command::MuteTrack);
    Idle();
    EXPECT_TRUE(Action(Command::MuteTrack)->isChecked());
    EXPECT_EQ(frame->List()->model()->index(0, 1).data().toString(), "Unchanged (muted)");
    // The whole part plays from the tree, without the muted track.
    frame->FocusPane(Pane::Tree);
    frame->Dispatch(Command::Play);
    Advance(1100 * kMs);
    EXPECT_EQ(NoteOns(), V{"2:64"});
    frame->Dispatch(Command::Play);
    Advance(kMs);
    // The second track soloed: marked, and the menu shows which of the two it is.
    frame->FocusPane(Pane::List);
    frame->SelectRows(std::vector<uint32_t>{1});
    frame->Dispatch(Command::SoloTrack);
    Idle();
    EXPECT_EQ(frame->List()->model()->index(1, 1).data().toString(), "Unchanged (solo)");
    EXPECT_FALSE(Action(Command::MuteTrack)->isChecked());
    EXPECT_TRUE(Action(Command::SoloTrack)->isChecked());
    // Listening is never part of the document.
    EXPECT_FALSE(frame->Session().IsModified());
}

} // namespace
