// What Play plays for each selection, what a track's listening state leaves sounding, where the
// playhead stands and why playing or a transfer is refused.

#include "ui/Transport.h"

#include "model/Mmt8Event.h"
#include "ui/CellTexts.h"
#include "ui/ListeningState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Part 2 has 4 beats, part 5 has 2, part 7 none; song 1 plays 2, 7 (nothing), 5; song 3 only
// part 7; song 4 a part the memory does not have.
CMmt8Document Sample() {
    CMmt8Document document;
    document.parts[2].beatCount = 4;
    // The first argument is the channel counted from 0. This track has no channel of its own, so
    // the note is expected on channel 1, as "1:60".
    document.parts[2].tracks[0].AppendEvent(CMmt8Event::Note(0, 60, 100, 48));
    // The events below carry channel 3, but the track's channel 10 overrides it, so the note is
    // expected as "10:36".
    document.parts[2].tracks[2].channel = 10;
    document.parts[2].tracks[2].AppendEvent(CMmt8Event::Note(3, 36, 90, 24));
    document.parts[2].tracks[2].AppendEvent(CMmt8Event::Program(3, 5));
    document.parts[5].beatCount = 2;
    document.parts[5].tracks[1].AppendEvent(CMmt8Event::Note(1, 64, 80, 12));
    document.songs[1].tempo = 90;
    document.songs[1].AppendStep(2, 0xFF);
    document.songs[1].AppendStep(7, 0xFF);
    // Mask 0x02 lets only track 1 of part 5 play, which is the track that holds its note.
    document.songs[1].AppendStep(5, 0x02);
    document.songs[3].AppendStep(7, 0xFF);
    document.songs[4].steps.push_back({120, 0xFF});
    return document;
}

// inList tells whether the list has the keys rather than the tree; without rows nothing is
// selected in the list.
CSelection Sel(NodeKind kind, uint32_t index, bool inList, std::vector<uint32_t> rows = {}) {
    return CSelection{kind, index, inList, std::move(rows)};
}

// Bit n of the mask stands for track n, so 0xFF plays all eight tracks and 0x05 tracks 0 and 2.
PlayChoice Part(uint32_t n, uint8_t mask = 0xFF) {
    return {PlayChoice::Part, n, mask};
}
PlayChoice Song(uint32_t n) {
    return {PlayChoice::Song, n};
}

// shownPart is the part the part view shows, with kPartCount for none; an expected {} means that
// there is nothing to play.
struct ChoiceCase {
    const char* name;
    CSelection selection;
    uint32_t shownPart;
    PlayChoice expected;
};

class ChoosePlayTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoosePlayTest, PlaysWhatIsSelected) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(ChoosePlay(Sample(), c.selection, c.shownPart), c.expected) << c.name;
}

// The first selected row decides, so {5, 2} plays part 5. Selected track rows become the mask only
// while the list has the keys: rows 0 and 2 give 0x01 | 0x04 = 0x05, whereas row 1 under a part's
// node in the tree leaves the mask at 0xFF. With no row or node to go by, the part view's part is
// played. Whatever would last no beats gives an empty choice.
INSTANTIATE_TEST_SUITE_P(
    Table, ChoosePlayTest,
    testing::Values(
        ChoiceCase{"part row", Sel(NodeKind::Parts, 0, true, {5, 2}), kPartCount, Part(5)},
        ChoiceCase{"part row, tree has the keys", Sel(NodeKind::Parts, 0, false, {2}), kPartCount,
                   Part(2)},
        ChoiceCase{"empty part row", Sel(NodeKind::Parts, 0, true, {7}), kPartCount, {}},
        ChoiceCase{"no row: the part view's", Sel(NodeKind::Parts, 0, true), 5, Part(5)},
        ChoiceCase{"nothing at all", Sel(NodeKind::Parts, 0, true), kPartCount, {}},
        ChoiceCase{"a part's node", Sel(NodeKind::OnePart, 2, false, {1}), kPartCount, Part(2)},
        ChoiceCase{"its tracks in the list", Sel(NodeKind::OnePart, 2, true, {0, 2}), kPartCount,
                   Part(2, 0x05)},
        ChoiceCase{"its list, no track", Sel(NodeKind::OnePart, 2, true), kPartCount, Part(2)},
        ChoiceCase{"a part without beats", Sel(NodeKind::OnePart, 7, true, {0}), kPartCount, {}},
        ChoiceCase{"song row", Sel(NodeKind::Songs, 0, true, {1}), kPartCount, Song(1)},
        ChoiceCase{"song of empty parts", Sel(NodeKind::Songs, 0, true, {3}), kPartCount, {}},
        ChoiceCase{"no song row", Sel(NodeKind::Songs, 0, false), 2, Part(2)},
        ChoiceCase{"a song's node", Sel(NodeKind::OneSong, 1, false, {2}), kPartCount, Song(1)},
        ChoiceCase{"its list, no step", Sel(NodeKind::OneSong, 1, true), kPartCount, Song(1)},
        ChoiceCase{"a step: its part", Sel(NodeKind::OneSong, 1, true, {2}), kPartCount, Part(5)},
        ChoiceCase{"a step of an empty part", Sel(NodeKind::OneSong, 1, true, {1}), kPartCount, {}},
        ChoiceCase{"a step naming no part", Sel(NodeKind::OneSong, 4, true, {0}), kPartCount, {}},
        ChoiceCase{"a song naming no part", Sel(NodeKind::OneSong, 4, false), kPartCount, {}},
        ChoiceCase{"no node: the part view's", Sel(NodeKind::None, 0, false), 2, Part(2)}));

// kPartCount stands for no part. Part 7 is shown although it has no beats, so being shown is a
// weaker condition than being playable. In song 1 row 2 is the step with part 5 and row 9 lies
// beyond its three steps; the step of song 4 names a part out of range.
TEST(Transport, ShownPartFollowsTheSelection) {
    const CMmt8Document document = Sample();
    EXPECT_EQ(GetShownPart(document, Sel(NodeKind::Parts, 0, true, {7})), 7u);
    EXPECT_EQ(GetShownPart(document, Sel(NodeKind::Parts, 0, true)), kPartCount);
    EXPECT_EQ(GetShownPart(document, Sel(NodeKind::OnePart, 3, false)), 3u);
    EXPECT_EQ(GetShownPart(document, Sel(NodeKind::OneSong, 1, true, {2})), 5u);
    EXPECT_EQ(GetShownPart(document, Sel(NodeKind::OneSong, 1, true, {9})), kPartCount);
    EXPECT_EQ(GetShownPart(document, Sel(NodeKind::OneSong, 4, true, {0})), kPartCount);
    EXPECT_EQ(GetShownPart(document, Sel(NodeKind::Songs, 0, true, {1})), kPartCount);
}

// mute and solo list track rows from 0; sounding has bit n set when track n is heard.
struct ListeningCase {
    std::vector<uint32_t> mute;
    std::vector<uint32_t> solo;
    uint8_t sounding;
};

class ListeningTest : public testing::TestWithParam<ListeningCase> {};

TEST_P(ListeningTest, SoundingTracks) {
    const ListeningCase& c = GetParam();
    CListeningState state;
    state.ToggleMute(c.mute);
    state.ToggleSolo(c.solo);
    EXPECT_EQ(state.GetSoundingMask(), c.sounding);
    // The state counts as empty only when neither a mute nor a solo is set, even if the sounding
    // mask happens to be non-zero.
    EXPECT_EQ(state.IsEmpty(), c.mute.empty() && c.solo.empty());
}

// Without a solo, the muted bits are cleared from 0xFF: tracks 0 and 7 take away 0x01 and 0x80 and
// leave 0x7E. With a solo, only soloed tracks can sound: 2 and 3 give 0x04 | 0x08 = 0x0C, and
// muting 2 as well leaves 0x08. Muting all eight gives 0x00, which is a valid state and not the
// same as empty.
INSTANTIATE_TEST_SUITE_P(Table, ListeningTest,
                         testing::Values(ListeningCase{{}, {}, 0xFF}, ListeningCase{{0}, {}, 0xFE},
                                         ListeningCase{{0, 7}, {}, 0x7E},
                                         ListeningCase{{}, {2}, 0x04},
                                         ListeningCase{{}, {2, 3}, 0x0C},
                                         // Muted beats soloed.
                                         ListeningCase{{2}, {2, 3}, 0x08},
                                         ListeningCase{{0}, {2}, 0x04},
                                         ListeningCase{{0, 1, 2, 3, 4, 5, 6, 7}, {}, 0x00}));

TEST(Listening, ToggleSetsAllOrLetsAllGo) {
    CListeningState state;
    // The tracks are 0 to 7, so 8 is the first row outside, and 40 would also exceed the width of
    // a 32-bit shift.
    const std::vector<uint32_t> one = {1}, two = {1, 2}, outside = {8, 40};
    state.ToggleMute(one);
    EXPECT_TRUE(state.AllMuted(one));
    EXPECT_FALSE(state.AllMuted(two));
    // Not all muted: all become muted.
    state.ToggleMute(two);
    EXPECT_TRUE(state.AllMuted(two));
    // Now that both are muted, the same call lets both go.
    state.ToggleMute(two);
    EXPECT_TRUE(state.IsEmpty());
    state.ToggleSolo(outside);
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_FALSE(state.AllSoloed(outside));
    // An empty selection does not count as all soloed, although a plain loop over no rows would
    // say so.
    EXPECT_FALSE(state.AllSoloed({}));
    EXPECT_FALSE(state.IsMuted(8));
}

TEST(Listening, TheTracksListMarksIt) {
    const CMmt8Document document = Sample();
    const NodeKey key = NodeKey{NodeKind::OnePart, 2};
    CListeningState state;
    // Nothing muted: the texts as they are without it.
    for (uint32_t row = 0; row < kTrackCount; ++row) {
        // All cells are compared, so the overload with a listening state adds nothing while the
        // state is empty.
        for (int column = 0; column < kListColumnCount; ++column)
            EXPECT_EQ(GetListCellText(document, key, row, column, state),
                      GetListCellText(document, key, row, column));
    }
    const std::vector<uint32_t> first = {0}, third = {2};
    state.ToggleMute(first);
    state.ToggleSolo(third);
    // Column 1 is the channel column, the one place where the state is shown; the number in column
    // 0 stays as it is.
    EXPECT_EQ(GetListCellText(document, key, 0, 1, state), "Unchanged (muted)");
    EXPECT_EQ(GetListCellText(document, key, 2, 1, state), "10 (solo)");
    EXPECT_EQ(GetListCellText(document, key, 1, 1, state), "Unchanged");
    EXPECT_EQ(GetListCellText(document, key, 0, 0, state), " 01");
    state.ToggleMute(third);
    EXPECT_EQ(GetListCellText(document, key, 2, 1, state), "10 (solo, muted)");
    // Other lists are not the tracks'.
    EXPECT_EQ(GetListCellText(document, NodeKey{NodeKind::Parts}, 0, 1, state),
              GetListCellText(document, NodeKey{NodeKind::Parts}, 0, 1));
}

// The note-ons a performance sends, as "channel:note".
std::vector<std::string> NoteOns(const CPerformance& performance) {
    std::vector<std::string> notes;
    for (size_t i = 0; i < performance.messages.size(); ++i) {
        const auto bytes = performance.Bytes(i);
        // The high half of a status byte is the message kind, 0x90 for note-on, and the low half
        // the channel from 0. The bytes 0x99, 36 thus give "10:36".
        if ((bytes[0] & 0xF0) == 0x90)
            notes.push_back(std::to_string((bytes[0] & 0x0F) + 1) + ":" + std::to_string(bytes[1]));
    }
    return notes;
}

TEST(Transport, PerformanceLeavesOutWhatListeningSilences) {
    using V = std::vector<std::string>;
    // Expected lengths are in ticks, 96 to a beat: part 2 lasts 4 x 96 = 384. Song 1 lasts 4 + 0 +
    // 2 = 6 beats, which is 576 ticks.
    const CMmt8Document document = Sample();
    CListeningState none;
    const CPerformance part = PerformChoice(document, Part(2), 200, none);
    EXPECT_EQ(NoteOns(part), (V{"1:60", "10:36"}));
    EXPECT_EQ(part.tempo, 200u);
    EXPECT_EQ(part.length, 4u * 96);
    // Mask 0x04 keeps only track 2 and so drops the note of track 0.
    EXPECT_EQ(NoteOns(PerformChoice(document, Part(2, 0x04), 120, none)), (V{"10:36"}));
    // A tempo outside the range plays as 120.
    EXPECT_EQ(PerformChoice(document, Part(2), 300, none).tempo, 120u);
    // A song plays at its own tempo, its steps with their tracks.
    const CPerformance song = PerformChoice(document, Song(1), 200, none);
    EXPECT_EQ(NoteOns(song), (V{"1:60", "10:36", "2:64"}));
    // The 200 passed in is ignored for a song, which has 90 stored.
    EXPECT_EQ(song.tempo, 90u);
    EXPECT_EQ(song.length, 6u * 96);

    CListeningState muted;
    const std::vector<uint32_t> first = {0}, third = {2};
    // Muting works by track number across all steps: track 0 falls silent in part 2, while the
    // note of part 5 sits on track 1 and stays.
    muted.ToggleMute(first);
    EXPECT_EQ(NoteOns(PerformChoice(document, Part(2), 120, muted)), (V{"10:36"}));
    EXPECT_EQ(NoteOns(PerformChoice(document, Song(1), 120, muted)), (V{"10:36", "2:64"}));
    CListeningState soloed;
    // With track 2 soloed, the note of part 5 on track 1 is silenced too, although the step's mask
    // enables it.
    soloed.ToggleSolo(third);
    EXPECT_EQ(NoteOns(PerformChoice(document, Song(1), 120, soloed)), (V{"10:36"}));
    // Silenced, a part still lasts its beats.
    EXPECT_EQ(PerformChoice(document, Part(5, 0x01), 120, soloed).length, 2u * 96);
    // An empty choice gives an empty performance rather than an error.
    EXPECT_EQ(PerformChoice(document, {}, 120, none).length, 0u);
}

TEST(Transport, RulerClickPlaysTheShownPartFromItsTick) {
    const CMmt8Document document = Sample();
    // When the current choice already is the shown part, its track mask is kept; a song or another
    // part is replaced by the whole shown part. Part 2 has ticks 0 to 383, so 384 starts nothing,
    // nor does a part without beats or no part at all.
    EXPECT_EQ(GetRulerStart(document, Part(2, 0x05), 2, 100), (RulerStart{Part(2, 0x05), 100}));
    EXPECT_EQ(GetRulerStart(document, Song(1), 2, 100), (RulerStart{Part(2), 100}));
    EXPECT_EQ(GetRulerStart(document, Part(5), 2, 383), (RulerStart{Part(2), 383}));
    EXPECT_EQ(GetRulerStart(document, Part(2), 2, 384), RulerStart{});
    EXPECT_EQ(GetRulerStart(document, {}, 7, 0), RulerStart{});
    EXPECT_EQ(GetRulerStart(document, {}, kPartCount, 0), RulerStart{});
}

// position counts ticks from the start of the choice, while playhead is the tick within the shown
// part, or nullopt when that part is not the one sounding.
struct PlayheadCase {
    PlayChoice choice;
    uint64_t position;
    uint32_t shown;
    std::optional<uint32_t> playhead;
};

class PlayheadTest : public testing::TestWithParam<PlayheadCase> {};

TEST_P(PlayheadTest, StandsInThePartShown) {
    const PlayheadCase& c = GetParam();
    EXPECT_EQ(GetPartPlayhead(Sample(), c.choice, c.position, c.shown), c.playhead);
}

// In a song the ticks of the earlier steps are taken off: position 575 less the 384 of part 2 is
// tick 191 of part 5. A position equal to the length is already past the end, so 384 is outside
// part 2 alone and 576 outside the song. Part 7 lasts no ticks, so the playhead does not stand in
// it even at 384, where its step comes.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayheadTest,
    testing::Values(PlayheadCase{Part(2), 0, 2, 0}, PlayheadCase{Part(2, 0x01), 383, 2, 383},
                    PlayheadCase{Part(2), 384, 2, std::nullopt},
                    PlayheadCase{Part(2), 10, 5, std::nullopt},
                    // Song 1: part 2 for 384 ticks, part 7 for none, part 5 for 192.
                    PlayheadCase{Song(1), 100, 2, 100}, PlayheadCase{Song(1), 100, 5, std::nullopt},
                    PlayheadCase{Song(1), 384, 5, 0}, PlayheadCase{Song(1), 575, 5, 191},
                    PlayheadCase{Song(1), 576, 5, std::nullopt},
                    PlayheadCase{Song(1), 384, 7, std::nullopt},
                    PlayheadCase{{}, 0, 2, std::nullopt}));

// Song 1 as above; its step 2 is selected or none.
TEST(Transport, TheSongStripsPlayhead) {
    const CMmt8Document document = Sample();
    // song is the one the strip shows and step the row selected in it; playhead counts from the
    // start of that song.
    struct Case {
        PlayChoice choice;
        uint64_t position;
        uint32_t song;
        std::optional<uint32_t> step;
        std::optional<uint64_t> playhead;
    };
    // Part 5 played from step 2 is drawn after the 384 ticks before it, so position 10 stands at
    // 394 and 191 at 575. Position 192 is the end of the part. No playhead appears when the
    // selected step names another part than the one playing, when no such step exists, when
    // another song is shown, or when the song number is out of range.
    const Case cases[] = {
        {Song(1), 0, 1, {}, 0},
        {Song(1), 575, 1, 0, 575},
        {Song(1), 576, 1, {}, std::nullopt},
        {Song(1), 10, 0, {}, std::nullopt},
        // The part of the selected step plays in that step's place, only that part.
        {Part(5), 10, 1, 2, 394},
        {Part(5, 0x01), 191, 1, 2, 575},
        {Part(5), 192, 1, 2, std::nullopt},
        {Part(5), 10, 1, {}, std::nullopt},
        {Part(2), 10, 1, 2, std::nullopt},
        {Part(2), 10, 1, 0, 10},
        {Part(2), 10, 1, 9, std::nullopt},
        {{}, 0, 1, {}, std::nullopt},
        {Song(1), 0, kSongCount, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSongPlayhead(document, c.choice, c.position, c.song, c.step), c.playhead)
            << c.position << " song " << c.song;
    }
}

TEST(Transport, ANoteHeardAloneOnItsTracksChannel) {
    const CMmt8Document document = Sample();
    const CMmt8Part& part = document.parts[2];
    const CPerformance own = PerformNote(part, 0, 0);
    // ASSERT because messages 0 and 1 are read below.
    ASSERT_EQ(own.messages.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(own.Bytes(0).begin(), own.Bytes(0).end()),
              (std::vector<uint8_t>{0x90, 60, 100}));
    // The note ends with a real note-off, status 0x80 with release velocity 0x40, not with a
    // note-on of velocity 0.
    EXPECT_EQ(std::vector<uint8_t>(own.Bytes(1).begin(), own.Bytes(1).end()),
              (std::vector<uint8_t>{0x80, 60, 0x40}));
    EXPECT_EQ(own.messages[1].tick, 48u);
    // The distance leads from a note-off back to its note-on in messages: here from message 1 to
    // message 0.
    EXPECT_EQ(own.messages[1].noteOnDistance, 1u);
    // One tick more than the note-off at 48, so that the note-off falls inside the length.
    EXPECT_EQ(own.length, 49u);
    // One bit for each channel from bit 0: channel 1 is 0x0001 and channel 10 is 1 << 9.
    EXPECT_EQ(own.channels, 0x0001);
    // The track's channel replaces the note's own.
    const CPerformance drum = PerformNote(part, 2, 0, 10);
    EXPECT_EQ(drum.Bytes(0)[0], 0x99);
    EXPECT_EQ(drum.channels, 1u << 9);
    EXPECT_EQ(drum.messages[1].tick, 10u);
    // Not a note, or no such event.
    EXPECT_EQ(PerformNote(part, 2, 1).length, 0u);
    EXPECT_EQ(PerformNote(part, 2, 2).length, 0u);
    EXPECT_EQ(PerformNote(part, 8, 0).length, 0u);
}

TEST(Transport, WhyPlayingCantStart) {
    const std::string hint = "No MIDI output chosen: Tools > Options > MIDI";
    // The fields are, in order: an output is there, the hint when it is not, receiving, sending,
    // and whether the output can play in time. Without an output the hint itself is the refusal.
    EXPECT_EQ(GetPlayRefusal({false, hint, false, false, true}), hint);
    EXPECT_EQ(GetPlayRefusal({true, "", true, false, true}),
              "Can't play while a dump is being received; wait until it ends.");
    EXPECT_EQ(GetPlayRefusal({true, "", false, true, true}),
              "Can't play while a dump is being sent; wait until it ends.");
    EXPECT_EQ(GetPlayRefusal({true, "", false, false, false}),
              "This output can't play in time; choose a JACK output.");
    // An empty string means that playing may start.
    EXPECT_EQ(GetPlayRefusal({true, "", false, false, true}), "");
    // The first argument tells receiving from sending and the second whether something plays.
    // These texts end in a line break, unlike the refusals to play.
    EXPECT_EQ(GetTransferRefusal(true, true),
              "Can't receive a dump while playing; stop playing first.\n");
    EXPECT_EQ(GetTransferRefusal(false, true),
              "Can't send a dump while playing; stop playing first.\n");
    EXPECT_EQ(GetTransferRefusal(true, false), "");
    EXPECT_EQ(GetTransferRefusal(false, false), "");
}

// Both ends of the range 20 to 255 are allowed; a negative entry is refused and not taken by its
// amount.
TEST(Transport, TempoField) {
    EXPECT_EQ(CheckTempo(19), std::nullopt);
    EXPECT_EQ(CheckTempo(20), std::optional<uint32_t>(20));
    EXPECT_EQ(CheckTempo(255), std::optional<uint32_t>(255));
    EXPECT_EQ(CheckTempo(256), std::nullopt);
    EXPECT_EQ(CheckTempo(-120), std::nullopt);
}

struct StatesCase {
    const char* name;
    PlayChoice choice;
    bool playing;
    Pane pane;
    NodeKind kind;
    std::vector<uint32_t> rows;
    TransportStates expected;
};

class TransportStatesTest : public testing::TestWithParam<StatesCase> {};

TEST_P(TransportStatesTest, EnableAndCheck) {
    const StatesCase& c = GetParam();
    CListeningState listening;
    // All cases share this state: track 1 muted, track 2 muted and soloed, track 0 neither. The
    // rows of a case therefore decide which check marks are expected.
    const std::vector<uint32_t> muted = {1, 2};
    listening.ToggleMute(muted);
    const std::vector<uint32_t> soloed = {2};
    listening.ToggleSolo(soloed);
    // The inputs hold a pointer to listening, which has to live until the states are computed.
    TransportInputs in{c.choice, c.playing, c.pane, c.kind, c.rows, &listening};
    EXPECT_EQ(ComputeTransportStates(in), c.expected) << c.name;
}

// tracks fills two fields, since mute and solo are enabled together; their check marks are set
// separately.
TransportStates States(bool play, bool stop = false, bool tracks = false, bool muteChecked = false,
                       bool soloChecked = false) {
    return {play, stop ? "&Stop" : "&Play", tracks, muteChecked, tracks, soloChecked};
}

// Stop stays enabled with nothing selected, because it ends what is already playing. A check mark
// needs all selected rows to have the state: rows 1 and 2 are both muted but only 2 is soloed, so
// mute is checked and solo is not. In the last two cases row 1 is a muted track's number, yet the
// tree has the keys or the list shows parts, so both commands stay disabled and unchecked.
INSTANTIATE_TEST_SUITE_P(
    Table, TransportStatesTest,
    testing::Values(
        StatesCase{"nothing to play", {}, false, Pane::Tree, NodeKind::Parts, {}, States(false)},
        StatesCase{"a part", Part(1), false, Pane::Tree, NodeKind::OnePart, {}, States(true)},
        StatesCase{"playing, nothing selected",
                   {},
                   true,
                   Pane::Tree,
                   NodeKind::Parts,
                   {},
                   States(true, true)},
        StatesCase{"tracks",
                   Part(1, 6),
                   false,
                   Pane::List,
                   NodeKind::OnePart,
                   {1, 2},
                   States(true, false, true, true, false)},
        StatesCase{"a soloed track",
                   Part(1, 4),
                   true,
                   Pane::List,
                   NodeKind::OnePart,
                   {2},
                   States(true, true, true, true, true)},
        StatesCase{"a track neither",
                   Part(1, 1),
                   false,
                   Pane::List,
                   NodeKind::OnePart,
                   {0},
                   States(true, false, true)},
        StatesCase{"tracks, tree has the keys",
                   Part(1),
                   false,
                   Pane::Tree,
                   NodeKind::OnePart,
                   {1},
                   States(true)},
        StatesCase{
            "parts, not tracks", Part(1), false, Pane::List, NodeKind::Parts, {1}, States(true)}));

} // namespace
