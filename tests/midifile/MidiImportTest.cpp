/*
 * Checks the path of a Standard MIDI File into the device's document, from tick arithmetic and
 * single events up to whole imports. The tests build tracks or file bytes in memory, set the job's
 * options and targets, then compare the converted events, the parts and songs, and the report kept
 * in leftOut. Many work through ImportFixture, which ties a job to the document it changes; the
 * others call the free functions or use a bare job. Targets and device tracks have to be set
 * before RunImport, and the options that decide which tracks are assigned before LoadFile.
 */
#include "midifile/MidiImport.h"

#include "tests/midifile/SmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

// A job over a file of one conductor track and the given tracks, each assigned to device
// tracks 1, 2, ... in turn.
struct ImportFixture {
    // Declared before the job, because members are initialised in the order of declaration and the
    // job is built on this document. RunImport takes no document of its own; it changes this one.
    CMmt8Document document;
    CMidiImport job{document};
    std::string message; // of the last Run or Load
    TempDir dir;

    // A division of 96 is the device's own resolution, so with the default the ticks in a test are
    // also device times. Tests of other timings pass their own division.
    explicit ImportFixture(uint16_t division = 96) {
        job.midiFile.header.division = division;
        // The name that a part or song falls back on when the file gives none: folder and
        // extension are dropped, which leaves "Demo Song".
        job.fileName = "songs/Demo Song.mid";
    }
    // Sets the device track directly, without the ticks and mask that AssignTracks works from.
    // Device tracks count from 1; 0 leaves the file track unassigned, as the tests do for a
    // conductor track.
    void Add(std::unique_ptr<CMidiFileTrack> track, uint32_t deviceTrack) {
        track->deviceTrack = deviceTrack;
        job.midiFile.AddTrack(std::move(track));
    }
    // The parts to import into, each of their tracks replaced.
    void ImportInto(std::initializer_list<uint32_t> parts) {
        for (uint32_t part : parts)
            job.AddTargetPart(part);
        // Bit n stands for device track n + 1. A track named in the mask is replaced even if no
        // file track is assigned to it, and then ends up empty.
        job.trackMask = 0xFF;
    }
    bool Run() { return job.RunImport(message); }
    // Loads the file as the dialog does: read, explode, tick and assign.
    bool Load(const std::vector<uint8_t>& bytes) {
        // LoadFile reads from disk, so the bytes go through a real file in the fixture's own
        // folder.
        const std::string path = dir.File("import.mid");
        WriteFile(path, bytes);
        return job.LoadFile(path, message);
    }
    // The assignments in file order, with 0 for a track that has no device track.
    std::vector<uint32_t> DeviceTracks() const {
        std::vector<uint32_t> tracks;
        for (const auto& track : job.midiFile.tracks)
            tracks.push_back(track->deviceTrack);
        return tracks;
    }
    // Converts one track by itself, with no target part and no run. ConvertTrack also returns
    // whether it kept an event; that result is dropped here, and the test of beat 682 checks it.
    CMmt8Track Convert(std::unique_ptr<CMidiFileTrack> track) {
        CMmt8Track result;
        job.ConvertTrack(result, *track);
        return result;
    }
};

using test::At;

} // namespace

// The time is ticks * 96 / division, rounded down: 3 ticks at 192 give 1.5, so 1. A result too
// large for 32 bits becomes 0xFFFFFFFF instead of wrapping. The cases around UINT64_MAX / 96 lie
// on both sides of the point where the product no longer fits in 64 bits.
TEST(MidiImport, TicksToDeviceTime) {
    struct Case {
        uint64_t ticks;
        uint16_t division;
        uint32_t time;
    };
    const Case cases[] = {
        {384, 96, 384},
        {240, 480, 48},
        {1, 192, 0},
        {3, 192, 1},
        {5, 192, 2},
        {120, 0, 96},   // division 0 counts as 120
        {7, 0x8000, 0}, // the top bit is no SMPTE flag here
        {uint64_t{1} << 40, 1, 0xFFFFFFFF},
        {UINT64_MAX / 96, 0xFFFF, 0xFFFFFFFF}, // the largest that multiplies in 64 bits
        {UINT64_MAX / 96 + 1, 0xFFFF, 0xFFFFFFFF},
        {UINT64_MAX, 0xFFFF, 0xFFFFFFFF},
        {uint64_t{1} << 40, 0xFFFF, 0x60006000}, // 1610637312.4 rounds down
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicksToDeviceTime(c.ticks, c.division), c.time) << c.ticks << "/" << c.division;
}

// Both kinds of slash end a folder, and a dot in a folder name is no extension. Only the last dot
// of the name counts, and not if it is the first character: ".hidden" stays whole.
TEST(MidiImport, NamedAfterItsFileWithoutFolderOrExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"bend_simple.mid", "bend_simple"}, {"a/b.c/name", "name"}, {"C:\\x\\y.mid", "y"},
        {"two.dots.mid", "two.dots"},       {".hidden", ".hidden"}, {"", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(FileStem(path), name) << path;
}

TEST(MidiImport, NamesAreStoredInTheDevicesCharacters) {
    ImportFixture f;
    // The literal is split after \xAF and \xB8 because the letters that follow, c and d, are hex
    // digits and would be read as part of the escape. Accented letters lose their accent, while
    // the fraction sign has no plain form and turns into "?".
    f.Add(MakeTrack(TextEv(0, 3,
                           "\xC3\x9Cn\xC3\xAF"
                           "c\xC3\xB8"
                           "d\xC3\xA9 \xC2\xBD"),
                    TextEv(0, 6, "R\xC3\xA9prise"), TextEv(96, 6, "Fin")),
          0);
    f.Add(MakeTrack(Ch(0, 0xC0, 1), Ch(96, 0xC0, 2)), 1);
    f.ImportInto({0});
    f.job.targetSong = 1;
    f.job.markersAsParts = 0;
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.document.parts[0].name, "Unicode ?");
    EXPECT_EQ(f.document.songs[1].name, "Unicode ?");
    // Cutting at markers takes this option and more than one target part, hence the second part
    // below. Part 0 is then named after the marker at tick 0 and no longer after the track.
    f.job.markersAsParts = 1;
    f.job.AddTargetPart(1);
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.document.parts[0].name, "Reprise");
}

// The events fall at ticks 0, 96, 96, 96, 106, 126 and 126, so the track ends at 126. Pitch 62 is
// never ended and lasts 126 - 96 = 30; of the two notes on 64 the first ends at 126, also after
// 30, and the second gets the 20 ticks left until the track's end.
TEST(MidiImport, NotesTakeTheirLengthFromTheNoteOff) {
    ImportFixture f;
    const CMmt8Track track = f.Convert(
        MakeTrack(Ch(0, 0x90, 60, 100), Ch(96, 0x80, 60, 64), // one note of 96
                  Ch(0, 0x91, 62, 90), // never ended: lasts until the track's end
                  Ch(0, 0x90, 64, 80), Ch(10, 0x90, 64, 70), Ch(20, 0x90, 64, 0), // first one ends
                  Ch(0, 0x85, 1, 0))); // no such note: nothing
    ASSERT_EQ(track.events.size(), 4u);
    // The last argument of At tells whether the event carries a time of its own. It is true for
    // the first event and whenever the time moves on, and false for an event at the same time as
    // the one before it.
    EXPECT_EQ(track.events[0], At(CMmt8Event::Note(0, 60, 100, 96), 0, true));
    EXPECT_EQ(track.events[1], At(CMmt8Event::Note(1, 62, 90, 30), 96, true));
    EXPECT_EQ(track.events[2], At(CMmt8Event::Note(0, 64, 80, 30), 96, false));
    EXPECT_EQ(track.events[3], At(CMmt8Event::Note(0, 64, 70, 20), 106, true));
}

// First in, first out, as sequencers and MIDI libraries match them; a note never ended lasts
// until its track's end.
TEST(MidiImport, ANoteOffEndsTheEarliestNoteStillSounding) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, int>> events; // delta, velocity (0: Note off)
        std::vector<uint16_t> durations;
    };
    const Case cases[] = {
        {"overlapping notes", {{0, 100}, {96, 90}, {96, 0}, {192, 0}}, {192, 288}},
        {"a stray Note off", {{0, 100}, {47, 0}, {15432, 0}}, {47}},
        {"stacked before one Note off", {{0, 100}, {10, 90}, {20, 0}}, {30, 20}},
        {"stacked, then its own Note off", {{0, 100}, {10, 90}, {20, 0}, {30, 0}}, {30, 50}},
        {"a Note off before any note", {{0, 0}, {5, 100}, {5, 0}}, {5}},
    };
    for (const Case& c : cases) {
        ImportFixture f;
        auto smf = MakeTrack();
        for (const auto& [delta, velocity] : c.events)
            smf->AddEvent(Ch(delta, velocity ? 0x90 : 0x80, 60, velocity));
        // With a delta of 0 this leaves the track's end at the last listed event. The notes that
        // are never ended depend on that: in the third case the second note lasts from 10 to 30.
        smf->AddEvent(Ch(0, 0x90, 61, 0)); // another pitch: ends none of these
        const CMmt8Track track = f.Convert(std::move(smf));
        std::vector<uint16_t> durations;
        for (const CMmt8Event& e : track.events)
            durations.push_back(e.GetDuration());
        EXPECT_EQ(durations, c.durations) << c.what;
    }
}

// A division with a negative high byte holds frames a second and ticks a frame: 0xE728 is -25 and
// 40, so 1000 ticks make one second. At 120 BPM a second is two beats, or 192; at 1000000
// microseconds a beat it is one beat, or 96. The byte for -29 means 29.97 frames, so 2398 ticks at
// 80 a frame are just over a second and still round down to 192.
TEST(MidiImport, AFileTimedInSmpteFramesIsConvertedAtTheSongsTempo) {
    struct Case {
        uint16_t division;
        std::vector<uint8_t> tempo;
        uint32_t ticks;
        uint16_t time;
        std::string report;
    };
    const Case cases[] = {
        {0xE728,
         {},
         1000,
         192, // 25 frames of 40 ticks: a second, two beats at 120
         "the file is timed in SMPTE frames (25 frames a second, 40 ticks a frame): converted at "
         "120 BPM\n"},
        {0xE728, BytesOf("3'1000000"), 1000, 96,
         "the file is timed in SMPTE frames (25 frames a second, 40 ticks a frame): converted at "
         "60 "
         "BPM\n"},
        {0xE350,
         {},
         2398,
         192,
         "the file is timed in SMPTE frames (29.97 frames a second, 80 ticks a frame): converted "
         "at 120 BPM\n"},
    };
    for (const Case& c : cases) {
        ImportFixture f(c.division);
        // Without a tempo event the conversion runs at 120 BPM, and the report has to name the
        // tempo that was used.
        if (!c.tempo.empty())
            f.Add(MakeTrack(MetaEv(0, 0x51, c.tempo)), 0);
        else
            f.Add(MakeTrack(), 0);
        f.Add(MakeTrack(Ch(c.ticks, 0xC0, 1)), 1);
        f.ImportInto({0});
        ASSERT_TRUE(f.Run()) << c.division;
        ASSERT_EQ(f.document.parts[0].tracks[0].events.size(), 1u);
        EXPECT_EQ(f.document.parts[0].tracks[0].events[0].time, c.time) << c.division;
        EXPECT_EQ(f.job.leftOut, std::vector<std::string>{c.report}) << c.division;
    }
}

// A part ends at 682 * 96 = 65472, so the note from 65400 to 65500 is cut to 72. In the second
// case controller 123 at tick 50 ends only the notes on its own channel, after 50 and 40; the note
// on the other channel runs to the end-of-track event at 100, which gives 90.
TEST(MidiImport, NotesEndWhereTheyCanAndTheReportSaysHow) {
    struct Note {
        uint16_t time;
        uint8_t pitch;
        uint16_t duration;
    };
    struct Case {
        const char* what;
        std::unique_ptr<CMidiFileTrack> track;
        std::vector<Note> notes;
        std::vector<std::string> report;
    };
    // Not const, because the tracks are owned by the table and are moved into the fixture in the
    // loop.
    Case cases[] = {
        {"a note across the part's end",
         MakeTrack(Ch(65400, 0x90, 60, 100), Ch(100, 0x80, 60, 0)),
         {{65400, 60, 72}},
         {"1 note was shortened at beat 682\n"}},
        {"All Notes Off, then the track's end",
         MakeTrack(Ch(0, 0x90, 60, 100), Ch(10, 0x90, 62, 100), Ch(0, 0x91, 64, 100),
                   Ch(40, 0xB0, 123, 0), MetaEv(50, 0x2F)),
         {{0, 60, 50}, {10, 62, 40}, {10, 64, 90}},
         {"2 notes had no note-off and end at an All Notes Off or All Sound Off\n",
          "1 note had no note-off and ends at its track's end\n"}},
        {"All Sound Off, which stays",
         MakeTrack(Ch(0, 0x92, 60, 100), Ch(30, 0xB2, 120, 0), Ch(10, 0xC2, 1)),
         {{0, 60, 30}},
         {"1 note had no note-off and ends at an All Notes Off or All Sound Off\n"}},
        {"a note of no length before one of its pitch",
         MakeTrack(Ch(0, 0x90, 60, 100), Ch(0, 0x80, 60, 0), Ch(0, 0x90, 60, 90),
                   Ch(96, 0x80, 60, 0)),
         {{0, 60, 96}},
         {"1 note of no length was left out\n"}},
    };
    for (Case& c : cases) {
        ImportFixture f;
        f.Add(std::move(c.track), 1);
        f.ImportInto({0});
        ASSERT_TRUE(f.Run()) << c.what;
        std::vector<std::tuple<uint16_t, uint8_t, uint16_t>> notes, expected;
        for (const CMmt8Event& e : f.document.parts[0].tracks[0].events) {
            // Only notes are compared, so controllers and program changes that are kept beside
            // them don't disturb the expected list.
            if (e.GetType() == kNoteEvent)
                notes.emplace_back(e.time, e.GetNote(), e.GetDuration());
        }
        for (const Note& n : c.notes)
            expected.emplace_back(n.time, n.pitch, n.duration);
        EXPECT_EQ(notes, expected) << c.what;
        EXPECT_EQ(f.job.leftOut, c.report) << c.what;
    }
}

// The option governs channel aftertouch (0xD4) only; the key aftertouch (0xA0) is dropped either
// way. That makes four events with the option off and five with it on.
TEST(MidiImport, EventKindsAndOptions) {
    struct Case {
        uint32_t aftertouch;
        size_t events;
    };
    for (const Case c : {Case{0, 4}, Case{1, 5}}) {
        ImportFixture f;
        f.job.importAftertouch = c.aftertouch;
        const CMmt8Track track =
            f.Convert(MakeTrack(Ch(0, 0xB2, 7, 100), Ch(0, 0xB2, 10, 64), Ch(5, 0xC3, 12),
                                Ch(0, 0xD4, 33), Ch(0, 0xA0, 60, 20), Ch(1, 0xE5, 0x00, 0x50),
                                Ch(1, 0xB0, 123, 0))); // all notes off: no form in the device
        ASSERT_EQ(track.events.size(), c.events);
        EXPECT_EQ(track.events[0], At(CMmt8Event::Control(2, 7, 100), 0, true));
        EXPECT_EQ(track.events[1], At(CMmt8Event::Control(2, 10, 64), 0, false));
        EXPECT_EQ(track.events[2], At(CMmt8Event::Program(3, 12), 5, true));
        if (c.aftertouch) {
            EXPECT_EQ(track.events[3], At(CMmt8Event::Aftertouch(4, 33), 5, false));
        }
        // Read from the back, because the index moves with the aftertouch option. The two data
        // bytes stay apart in the value: 0x00 and 0x50 give 0x5000, not the 14-bit 0x2800. The
        // time 6 shows that dropped events still count towards the times of later ones.
        EXPECT_EQ(track.events.back(), At(CMmt8Event::PitchBend(5, 0x5000), 6, true));
    }
}

// Of the three controllers 121 has a form in the device, while 122 and 127 are dropped. What is
// kept must also be encodable.
TEST(MidiImport, ChannelModeControllersAreLeftOut) {
    ImportFixture f;
    const CMmt8Track track =
        f.Convert(MakeTrack(Ch(0, 0xB0, 121, 0), Ch(0, 0xB0, 122, 0), Ch(0, 0xB0, 127, 0)));
    ASSERT_EQ(track.events.size(), 1u);
    EXPECT_EQ(track.events[0].GetController(), 121);
    for (const CMmt8Event& e : track.events)
        EXPECT_TRUE(e.IsEncodable());
}

// The data is cut into threes without the closing F7, and the last packet is filled up with 0x80:
// seven bytes give 43 10 4C, 00 00 7E and 00 80 80. A message that starts with F7 and an empty one
// give no packet.
TEST(MidiImport, SysexBecomesThreeBytePackets) {
    for (uint32_t importSysex : {0u, 1u}) {
        ImportFixture f;
        f.job.importSysex = importSysex;
        const CMmt8Track track = f.Convert(MakeTrack(
            Ch(0, 0x90, 60, 1), SysexEv(0, Bytes({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})),
            SysexEv(5, Bytes({0xF7, 0x01})), SysexEv(5, {})));
        // With the option off only the note is left, so there are no packets to compare.
        if (!importSysex) {
            EXPECT_EQ(track.events.size(), 1u);
            continue;
        }
        ASSERT_EQ(track.events.size(), 4u);
        // At the note's time: no time of its own.
        EXPECT_EQ(track.events[1], At(CMmt8Event::Sysex(0x43, 0x10, 0x4C), 0, false));
        EXPECT_EQ(track.events[2], At(CMmt8Event::Sysex(0x00, 0x00, 0x7E), 0, false));
        EXPECT_EQ(track.events[3], At(CMmt8Event::Sysex(0x00, 0x80, 0x80), 0, false));
    }
}

// An F7 event is either a continuation of an open message or bytes to be sent as they are. Those
// count as SysEx only if they start with F0, so the F3 in the last case gives nothing.
TEST(MidiImport, EscapedSysexIsSentAsItStands) {
    struct Case {
        const char* what;
        std::unique_ptr<CMidiFileTrack> track;
        std::vector<CMmt8Event> packets;
    };
    // In the second case the pieces 1 2, 3 4 and 5 are joined before they are cut into packets, so
    // the borders between the pieces don't show. Both packets take the time of the first piece, 0,
    // and not the times 5 and 10 of the continuations.
    Case cases[] = {
        {"a whole message in escape form",
         MakeTrack(SysexEv(0, Bytes({0xF0, 1, 2, 3, 0xF7}), 0xF7)),
         {At(CMmt8Event::Sysex(1, 2, 3), 0)}},
        {"a message in a packet and continuations",
         MakeTrack(SysexEv(0, Bytes({1, 2})), SysexEv(5, Bytes({3, 4}), 0xF7),
                   SysexEv(5, Bytes({5, 0xF7}), 0xF7)),
         {At(CMmt8Event::Sysex(1, 2, 3), 0), At(CMmt8Event::Sysex(4, 5, 0x80), 0, false)}},
        {"other escaped bytes", MakeTrack(SysexEv(0, Bytes({0xF3, 1}), 0xF7)), {}},
    };
    for (Case& c : cases) {
        ImportFixture f;
        f.job.importSysex = 1;
        EXPECT_EQ(f.Convert(std::move(c.track)).events, c.packets) << c.what;
    }
}

// The first tempo is the song's. The event at 96 repeats it and is no change, while those at 192
// and 288 each differ from the one before, hence two. The list is compared as a whole, so the
// order of its lines matters as well as their text.
TEST(MidiImport, TheReportNamesWhatTheDeviceCannotKeep) {
    ImportFixture f;
    f.Add(MakeTrack(TempoEv(0, 500000), MetaEv(0, 0x58, Bytes({3, 2, 24, 8})), TempoEv(96, 500000),
                    TempoEv(96, 393216), TempoEv(96, 500000), TextEv(0, 5, "la"),
                    TextEv(0, 5, "la"), TextEv(0, 1, "text"), TextEv(0, 2, "(c)")),
          0);
    f.Add(MakeTrack(Ch(0, 0x90, 60, 100), Ch(0, 0xD0, 3), Ch(0, 0xD0, 4),
                    SysexEv(0, Bytes({1, 2, 0xF7})), Ch(96, 0x80, 60, 0)),
          1);
    f.ImportInto({0});
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.job.leftOut,
              (std::vector<std::string>{
                  "2 aftertouch events were left out (Import aftertouch is off)\n",
                  "1 SysEx message was left out (Import SysEx is off)\n",
                  "2 tempo changes after the first were left out (a song has one tempo)\n",
                  "time signatures are not kept\n",
                  "2 lyrics were left out (the device keeps no texts)\n",
                  "2 meta texts were left out (the device keeps no texts)\n"}));
}

// The prefix counts channels from 0 and the track's channel from 1, so 0x09 becomes 10. The result
// is 0, no channel, if the prefix is ignored, is empty or lies beyond the last channel, 0x0F.
TEST(MidiImport, ChannelPrefix) {
    struct Case {
        std::vector<uint8_t> data;
        uint32_t ignore;
        uint8_t channel;
    };
    const Case cases[] = {
        {Bytes({0x09}), 0, 10}, {Bytes({0x09}), 1, 0}, {Bytes({0x10}), 0, 0}, {{}, 0, 0}};
    for (const Case& c : cases) {
        ImportFixture f;
        f.job.ignoreChannelPrefix = c.ignore;
        EXPECT_EQ(f.Convert(MakeTrack(MetaEv(0, 0x20, c.data), Ch(0, 0x90, 1, 1))).channel,
                  c.channel);
    }
}

// The limit is 682 * 96 = 65472: tick 65471 is kept, and 65472 is the first one dropped. The later
// ticks lie around the 16-bit limit; 65536 would wrap to time 0 if it were narrowed before the
// check.
TEST(MidiImport, EventsFromBeat682OnAreLeftOutAndCounted) {
    struct Case {
        uint32_t tick;
        size_t kept;
    };
    const Case cases[] = {{65471, 1}, {65472, 0}, {65534, 0}, {65535, 0}, {65536, 0}};
    for (const Case& c : cases) {
        ImportFixture f;
        CMmt8Track track;
        f.job.eventsLeftOut = 0;
        // ConvertTrack returns false if the track ends up with no events, which here is the same
        // as its one event being dropped.
        EXPECT_EQ(f.job.ConvertTrack(track, *MakeTrack(Ch(c.tick, 0xB0, 7, 1))), c.kept == 1);
        EXPECT_EQ(track.events.size(), c.kept) << c.tick;
        EXPECT_EQ(f.job.eventsLeftOut, 1 - c.kept) << c.tick;
    }
}

TEST(MidiImport, SaysWhatItLeftOut) {
    // A note in the last beat, then count events after it, from the part's end on.
    auto late = [](int count) {
        // The note ends at 65471, so the first counted event, one tick later, falls exactly on
        // 65472. The others follow with a delta of 0 and share that time.
        auto track = MakeTrack(Ch(65470, 0x90, 60, 1), Ch(1, 0x80, 60, 0));
        for (int i = 0; i < count; ++i)
            track->AddEvent(Ch(i == 0 ? 1 : 0, 0xB0, 7, 1));
        return track;
    };
    auto markers = [](std::initializer_list<uint32_t> deltas) {
        auto track = MakeTrack(Ch(0, 0xC0, 1));
        for (uint32_t delta : deltas)
            track->AddEvent(TextEv(delta, 6, "M"));
        return track;
    };
    struct Case {
        const char* what;
        std::vector<std::unique_ptr<CMidiFileTrack>> tracks; // each ticked
        size_t targets;
        std::vector<std::string> leftOut;
    };
    // Sized first and filled by index, because the tracks can't be copied out of a braced list and
    // have to be pushed one by one. The size must cover the highest index used below.
    std::vector<Case> cases(7);
    cases[0] = {"nothing", {}, 2, {}};
    cases[0].tracks.push_back(late(0));
    cases[1] = {"events after the end", {}, 1, {"12 events after beat 682 were left out\n"}};
    // Two tracks with 7 and 5 late events: the report gives one total of 12 for the file and not a
    // line for each track.
    cases[1].tracks.push_back(late(7));
    cases[1].tracks.push_back(late(5));
    cases[2] = {"one event after the end", {}, 1, {"1 event after beat 682 was left out\n"}};
    cases[2].tracks.push_back(late(1));
    cases[3] = {"markers after the end", {}, 3, {"3 markers after beat 682 were left out\n"}};
    // The markers lie at 0, 100, 65536, 65536 and 65541. The last three are past the part's end
    // and are counted singly, even the two that share a time.
    cases[3].tracks.push_back(markers({0, 100, 65436, 0, 5}));
    cases[4] = {
        "markers without a part", {}, 2, {"2 markers after the last target part were left out\n"}};
    // The markers lie at 0, 100, 200, 200 and 300, which makes four segments. Two fill the target
    // parts, so two are reported and not three.
    cases[4].tracks.push_back(markers({0, 100, 100, 0, 100})); // two at 200: one segment
    cases[5] = {"markers ignored", {}, 1, {}};
    // With a single target part the file isn't cut, so even the marker past the part's end goes
    // unreported.
    cases[5].tracks.push_back(markers({0, 100, 100, 65536}));
    cases[6] = {
        "tracks without a device track", {}, 1, {"file tracks 9-12 have no device track\n"}};
    for (int i = 0; i < 12; ++i)
        cases[6].tracks.push_back(MakeTrack(Ch(0, 0xC0, 1)));
    for (Case& c : cases) {
        ImportFixture f;
        for (auto& track : c.tracks)
            f.job.midiFile.AddTrack(std::move(track));
        // The report of tracks without a device track is about the ticked ones, so ticks and
        // assignment have to be set together, as AssignTracks does from the same list.
        f.job.ticked.assign(f.job.midiFile.GetTrackCount(), true);
        f.job.trackMask = 0xFF;
        AssignTracks(f.job.midiFile, f.job.ticked, f.job.trackMask);
        for (uint32_t p = 0; p < c.targets; ++p)
            f.job.AddTargetPart(p);
        ASSERT_TRUE(f.Run());
        EXPECT_EQ(f.job.leftOut, c.leftOut) << c.what;
    }
}

// Rows 0 to 8 are ticked, and the first eight take all the device tracks. Of the later ticks, file
// tracks 9 and 11 stand alone while 13 and 14 join into a range; the unticked 10 and 12 are not
// listed.
TEST(MidiImport, TracksLeftOutAreListedAsRanges) {
    ImportFixture f;
    for (int i = 0; i < 14; ++i)
        f.job.midiFile.AddTrack(MakeTrack(Ch(0, 0xC0, 1)));
    f.job.ticked = {true, true, true,  true, true,  true, true,
                    true, true, false, true, false, true, true};
    f.job.trackMask = 0xFF;
    AssignTracks(f.job.midiFile, f.job.ticked, f.job.trackMask);
    f.job.AddTargetPart(0);
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.job.leftOut,
              std::vector<std::string>{"file tracks 9, 11, 13-14 have no device track\n"});
    f.job.ticked.assign(14, false);
    f.job.ticked[12] = true;
    AssignTracks(f.job.midiFile, f.job.ticked, 0x01);
    // Taken away by hand so that file track 13 is ticked but has no device track. File track 4 had
    // one from the first assignment, and the report naming it shows that the second assignment
    // cleared it. The run still succeeds with no track assigned.
    f.job.midiFile.GetTrack(12)->deviceTrack = 0;
    f.job.ticked[3] = true;
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.job.leftOut, std::vector<std::string>{"file tracks 4, 13 have no device track\n"});
}

// Without cutting at markers only the first target part is written, and part 8 stays empty. The
// part is named after the conductor track and not after the marker at its start. The last event is
// at 296, which lies in the fourth beat.
TEST(MidiImport, WholeFileIntoOnePart) {
    ImportFixture f;
    f.Add(MakeTrack(TextEv(0, 3, "Conductor name"), TextEv(0, 6, "Intro"), TextEv(96, 6, "B")), 0);
    f.Add(MakeTrack(MetaEv(0, 0x20, Bytes({2})), Ch(0, 0x92, 60, 100), Ch(96, 0x82, 60, 0),
                    Ch(200, 0xB2, 1, 1)),
          2);
    f.ImportInto({7, 8});
    f.job.markersAsParts = 0;
    f.document.parts[7].tracks[0].AppendEvent(CMmt8Event::Program(0, 1));
    ASSERT_TRUE(f.Run());
    const CMmt8Part& part = f.document.parts[7];
    EXPECT_EQ(part.name, "Conductor name");
    EXPECT_TRUE(part.tracks[0].events.empty()); // replaced by an empty image track
    EXPECT_EQ(part.tracks[1].channel, 3);
    ASSERT_EQ(part.tracks[1].events.size(), 2u);
    EXPECT_EQ(part.beatCount, 296 / 96 + 1);
    EXPECT_TRUE(f.document.parts[8].IsEmpty());
}

// The markers lie at 0, 384 and 1152. Events at 384 and 1152 belong to the segment that starts
// there and get time 0. The note starts at 100 and ends at 784, so it keeps its 684 ticks in part
// 3 though the segment is 384 long.
TEST(MidiImport, MarkersCutTheFileIntoParts) {
    ImportFixture f;
    f.Add(MakeTrack(TextEv(0, 6, "  Intro "), TextEv(384, 6, " "), TextEv(768, 6, "Verse")), 0);
    f.Add(MakeTrack(Ch(100, 0x90, 60, 100), Ch(0, 0xB0, 1, 2), Ch(284, 0xB0, 1, 3),
                    Ch(400, 0x80, 60, 0), // the note reaches into the next segment
                    Ch(368, 0xB0, 1, 4), Ch(10, 0xB0, 1, 5)),
          1);
    f.ImportInto({3, 4, 5, 6});
    f.job.trackMask = 0x01;
    f.document.parts[6].SetName("Keep");
    ASSERT_TRUE(f.Run());
    const auto& parts = f.document.parts;
    EXPECT_EQ(parts[3].name, "Intro");
    // The second marker's text is blank once trimmed, so the part is named by the marker's number,
    // counted from 1.
    EXPECT_EQ(parts[4].name, "Marker 2");
    EXPECT_EQ(parts[5].name, "Verse");
    EXPECT_EQ(parts[6].name, "Keep"); // no marker left for it
    ASSERT_EQ(parts[3].tracks[0].events.size(), 2u);
    EXPECT_EQ(parts[3].tracks[0].events[0].GetDuration(), 684); // the whole note
    ASSERT_EQ(parts[4].tracks[0].events.size(), 1u);
    EXPECT_EQ(parts[4].tracks[0].events[0].time, 0);
    ASSERT_EQ(parts[5].tracks[0].events.size(), 2u);
    EXPECT_EQ(parts[5].tracks[0].events[0].time, 0);
    EXPECT_EQ(parts[5].tracks[0].events[1].time, 10);
    EXPECT_EQ(parts[5].name, "Verse");
}

// A note counts to its end, rounded up: 100 gives 2 beats and 192 exactly 2. Any other event
// counts the beat it lies in: 200 gives 3. The sum is then rounded up to whole bars, so 2 beats in
// 3/4 become 3. At 65400 that would be 684, and the limit of 682 wins.
TEST(MidiImport, APartLastsUntilItsLastNoteEnds) {
    const auto threeFour = MetaEv(0, 0x58, Bytes({3, 2, 24, 8}));
    struct Case {
        const char* what;
        std::unique_ptr<CMidiFileTrack> conductor;
        std::unique_ptr<CMidiFileTrack> music;
        uint32_t beats;
    };
    Case cases[] = {
        {"a note into the second beat", MakeTrack(),
         MakeTrack(Ch(0, 0x90, 60, 1), Ch(100, 0x80, 60, 0)), 2},
        {"a note ending on a beat", MakeTrack(),
         MakeTrack(Ch(0, 0x90, 60, 1), Ch(192, 0x80, 60, 0)), 2},
        {"a controller last", MakeTrack(), MakeTrack(Ch(200, 0xB0, 7, 1)), 3},
        {"whole bars of 3/4", MakeTrack(threeFour),
         MakeTrack(Ch(0, 0x90, 60, 1), Ch(100, 0x80, 60, 0)), 3},
        {"the bars in force at the end: 6/8",
         MakeTrack(threeFour, MetaEv(288, 0x58, Bytes({6, 3}))),
         MakeTrack(Ch(300, 0x90, 60, 1), Ch(10, 0x80, 60, 0)), 6},
        {"no more than 682 beats", MakeTrack(threeFour), MakeTrack(Ch(65400, 0xB0, 7, 1)), 682},
    };
    for (Case& c : cases) {
        ImportFixture f;
        f.Add(std::move(c.conductor), 0);
        f.Add(std::move(c.music), 1);
        f.ImportInto({0});
        ASSERT_TRUE(f.Run()) << c.what;
        EXPECT_EQ(f.document.parts[0].beatCount, c.beats) << c.what;
    }
}

TEST(MidiImport, MarkerSegmentsLastUntilTheNextMarker) {
    struct Part {
        std::string name;
        uint32_t beats;
        std::vector<uint16_t> times;
    };
    struct Case {
        const char* what;
        std::unique_ptr<CMidiFileTrack> markers, music;
        bool startAtZero;
        int32_t timeShift;
        // A part that no segment reaches keeps this name, with 0 beats and no events. In cases
        // without a spare part the name is overwritten, which shows that the import renames an
        // occupied part.
        std::vector<Part> parts; // the last one is named "Keep" before the import
    };
    // Markers A and B 12 beats apart (1152 ticks); notes at 0, in beat 9 of A and in B.
    auto aAndB = [](uint32_t a) { return MakeTrack(TextEv(a, 6, "A"), TextEv(1152, 6, "B")); };
    auto notes = [](uint32_t a) {
        // The events lie at 0, 970 and a + 1252, which is 100 after marker B. The third delta
        // takes back the 970 already passed. For a = 192 the second event falls 970 - 192 = 778
        // into A.
        return MakeTrack(Ch(0, 0xC0, 60), Ch(970, 0xC0, 61), Ch(a + 1152 + 100 - 970, 0xC0, 62));
    };
    // Music ahead of the first marker gets a segment of its own, named after the file. A segment
    // up to a marker is as long as the gap, rounded up to whole beats: a marker at 200 leaves 3
    // beats before it. The last segment has no next marker and ends with its music, so B with an
    // event at 100 is 2 beats long.
    Case cases[] = {
        {"music before the first marker",
         aAndB(192),
         notes(192),
         false,
         0,
         {{"Demo Song", 2, {0}}, {"A", 12, {778}}, {"B", 2, {100}}, {"Keep", 0, {}}}},
        {"a first marker at the start",
         aAndB(0),
         notes(0),
         false,
         0,
         {{"A", 12, {0, 970}}, {"B", 2, {100}}, {"Keep", 0, {}}}},
        {"a section of no whole beats",
         aAndB(200),
         notes(200),
         false,
         0,
         {{"Demo Song", 3, {0}}, {"A", 12, {770}}}},
        {"of markers at one time the last starts the segment",
         MakeTrack(TextEv(0, 6, "A"), TextEv(0, 6, "B"), TextEv(96, 6, "C")),
         MakeTrack(Ch(0, 0xC0, 60), Ch(96, 0xC0, 61)),
         false,
         0,
         {{"B", 1, {0}}, {"C", 1, {0}}}},
        {"start at zero moves events and markers",
         MakeTrack(TextEv(384, 6, "One"), TextEv(96, 6, "Two")),
         MakeTrack(Ch(384, 0xC0, 60), Ch(96, 0xC0, 62)),
         true,
         -384,
         {{"One", 1, {0}}, {"Two", 1, {0}}}},
    };
    for (Case& c : cases) {
        ImportFixture f;
        f.Add(std::move(c.markers), 0);
        f.Add(std::move(c.music), 1);
        for (uint32_t p = 0; p < c.parts.size(); ++p)
            f.job.AddTargetPart(p);
        f.job.trackMask = 0xFF;
        f.job.startAtZero = c.startAtZero;
        f.document.parts[c.parts.size() - 1].SetName("Keep");
        ASSERT_TRUE(f.Run()) << c.what;
        // The shift is minus the time of the earliest event, here 384. Markers move along with the
        // events; otherwise the segments would no longer start at their music.
        EXPECT_EQ(f.job.timeShift, c.timeShift) << c.what;
        for (uint32_t p = 0; p < c.parts.size(); ++p) {
            const CMmt8Part& part = f.document.parts[p];
            std::vector<uint16_t> times;
            for (const CMmt8Event& e : part.tracks[0].events)
                times.push_back(e.time);
            EXPECT_EQ(part.name, c.parts[p].name) << c.what << ", part " << p;
            EXPECT_EQ(part.beatCount, c.parts[p].beats) << c.what << ", part " << p;
            EXPECT_EQ(times, c.parts[p].times) << c.what << ", part " << p;
        }
    }
}

// The tempo event holds microseconds a beat: 60000000 / 750000 = 80 BPM. One that is out of the
// device's range is not taken over, and 120 is expected instead. The song is named after the file,
// since the file's tracks have no names.
TEST(MidiImport, TargetSongGetsNameAndTempo) {
    struct Case {
        std::vector<uint8_t> tempo;
        uint8_t expected;
    };
    const Case cases[] = {{BytesOf("3'500000"), 120},
                          {BytesOf("3'200000"), 120}, // 300 BPM is too fast for the device
                          {BytesOf("3'750000"), 80}};
    for (const Case& c : cases) {
        ImportFixture f;
        f.Add(MakeTrack(MetaEv(0, 0x51, c.tempo)), 0);
        f.Add(MakeTrack(Ch(0, 0xC0, 1)), 1);
        f.ImportInto({0});
        f.job.targetSong = 4;
        ASSERT_TRUE(f.Run());
        EXPECT_EQ(f.document.songs[4].tempo, c.expected);
        EXPECT_EQ(f.document.songs[4].name, "Demo Song");
    }
}

// Targets and a song are set in full, so it is the file alone that makes the run fail. The check
// must come before the first write, as the target part's old contents would otherwise be lost.
TEST(MidiImport, AFileWithNothingToImportChangesNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"no tracks", Header(1, 0, 96)},
        {"a damaged only track", Join({Header(1, 1, 96), Chunk("MTrk", BytesOf("v0 3C 40"))})},
        {"meta events only",
         Join({Header(1, 1, 96), Chunk("MTrk", BytesOf(R"(v0 FF 03 v1 "N"  v0 FF 2F v0)"))})},
    };
    for (const Case& c : cases) {
        ImportFixture f;
        CMmt8Part& part = f.document.parts[0];
        part.beatCount = 6;
        part.tracks[0].AppendEvent(At(CMmt8Event::Program(0, 1), 500, true));
        // A copy of the whole document, to compare all parts and songs and not just the targets.
        const CMmt8Document before = f.document;
        f.ImportInto({0});
        f.job.targetSong = 2;
        // The result of Read isn't looked at, since a damaged file may be refused here. What
        // counts is that the run finds no events afterwards.
        f.job.midiFile.Read(c.file);
        EXPECT_FALSE(f.Run()) << c.what;
        EXPECT_EQ(f.message, "The file holds nothing to import\n") << c.what;
        EXPECT_EQ(f.document.parts, before.parts) << c.what;
        EXPECT_EQ(f.document.songs, before.songs) << c.what;
    }
}

TEST(MidiImport, NoTargetNoImport) {
    ImportFixture f;
    EXPECT_FALSE(f.Run());
}

// A selection is turned into target parts, a track mask and a song, where 0xFF means no song. A
// part is listed once, at its first place: the steps 4, 2, 4 of song 1 give {4, 2}.
TEST(MidiImportTargets, SelectionTable) {
    CMmt8Document document;
    document.songs[1].AppendStep(4, 0xFF);
    document.songs[1].AppendStep(2, 0x0F);
    document.songs[1].AppendStep(4, 0xFF);
    document.songs[3].AppendStep(9, 0xFF);
    struct Case {
        CSelection selection;
        std::vector<uint8_t> parts;
        uint8_t mask;
        uint8_t song;
    };
    std::vector<uint8_t> all(100);
    for (int i = 0; i < 100; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // What the selected rows stand for depends on the node: parts, tracks, songs or steps. Tracks
    // 1 and 3 of a part give the mask 0x02 | 0x08 = 0x0A. Selected songs 3 and 1 give their parts
    // in that order, and the first of them, 3, is the target song.
    const Case cases[] = {
        {{NodeKind::Parts, 0, false, {}}, all, 0xFF, 0xFF},
        {{NodeKind::OnePart, 12, false, {}}, {12}, 0xFF, 0xFF},
        {{NodeKind::Songs, 0, false, {}}, {4, 2, 9}, 0xFF, 0},
        {{NodeKind::OneSong, 1, false, {}}, {4, 2}, 0xFF, 1},
        {{NodeKind::OneSong, 2, false, {}}, {}, 0xFF, 2},
        {{NodeKind::Parts, 0, true, {5, 1, 5}}, {5, 1}, 0xFF, 0xFF},
        {{NodeKind::OnePart, 5, true, {1, 3}}, {5}, 0x0A, 0xFF},
        {{NodeKind::Songs, 0, true, {3, 1}}, {9, 4, 2}, 0xFF, 3},
        {{NodeKind::OneSong, 1, true, {2, 1}}, {4, 2}, 0xFF, 1},
        {{NodeKind::None, 0, false, {}}, {}, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        CMidiImport job(document);
        SetImportTargets(job, document, c.selection);
        EXPECT_EQ(job.targetParts, c.parts)
            << static_cast<int>(c.selection.nodeKind) << c.selection.inList;
        EXPECT_EQ(job.trackMask, c.mask)
            << static_cast<int>(c.selection.nodeKind) << c.selection.inList;
        EXPECT_EQ(job.targetSong, c.song)
            << static_cast<int>(c.selection.nodeKind) << c.selection.inList;
    }
}

// One job is used for all the selections, so SetImportTargets has to replace the earlier parts,
// mask and song and not add to them.
TEST(MidiImportTargets, Messages) {
    CMmt8Document document;
    CMidiImport job(document);
    std::string message;
    SetImportTargets(job, document, {NodeKind::OnePart, 5, true, {}});
    EXPECT_FALSE(CheckImportTargets(job, message));
    EXPECT_EQ(message, "No tracks selected.\n");
    SetImportTargets(job, document, {NodeKind::OneSong, 7, false, {}});
    EXPECT_FALSE(CheckImportTargets(job, message));
    EXPECT_EQ(message, "Song 07 has no steps, so there is no part to import into.\n");
    document.songs[2].AppendStep(1, 0xFF);
    // Song 2 has a step and song 3 is the first without one. A single selected song without steps
    // is enough to refuse, whereas the node of all songs passes as soon as one song has steps.
    SetImportTargets(job, document, {NodeKind::Songs, 0, true, {2, 3, 4}});
    EXPECT_FALSE(CheckImportTargets(job, message));
    EXPECT_EQ(message, "Song 03 has no steps, so there is no part to import into.\n");
    SetImportTargets(job, document,
                     {NodeKind::Songs, 0, false, {}}); // the songs' node: any that have
    EXPECT_TRUE(CheckImportTargets(job, message));
    SetImportTargets(job, document, {NodeKind::Parts, 0, true, {}});
    EXPECT_FALSE(CheckImportTargets(job, message));
    EXPECT_EQ(message, "No parts selected.\n");
    SetImportTargets(job, document, {NodeKind::OnePart, 0, false, {}});
    EXPECT_TRUE(CheckImportTargets(job, message));
}

// The mask 0x0A enables device tracks 2 and 4, which go to the first two ticked rows; the third
// ticked row gets 0. An unticked row gets 0 and uses up no device track.
TEST(MidiImportTargets, AssignTracksFillsTheEnabledTracksInOrder) {
    struct Case {
        uint8_t mask;
        std::vector<bool> ticked;
        std::vector<uint32_t> assigned;
    };
    const Case cases[] = {
        {0x0A, {false, true, true, true}, {0, 2, 4, 0}},
        {0xFF,
         {true, true, true, true, true, true, true, true, true, true},
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        {0x81, {true, false, true, true}, {1, 0, 8, 0}},
        {0x00, {true}, {0}},
    };
    for (const Case& c : cases) {
        CMidiFile file;
        for (size_t i = 0; i < c.ticked.size(); ++i)
            file.AddTrack(MakeTrack());
        AssignTracks(file, c.ticked, c.mask);
        for (size_t i = 0; i < c.ticked.size(); ++i)
            EXPECT_EQ(file.GetTrack(static_cast<uint32_t>(i))->deviceTrack, c.assigned[i])
                << "mask " << int{c.mask} << " row " << i;
    }
}

// The pairs are file track and device track, both counted from 1: {3, 1} and {1, 8} give 8, 0, 1
// in file order. An empty list is valid and clears all. The list is checked as a whole before
// anything is set: {1, 2} is a good pair, yet {4, 1} after it leaves all tracks as they were.
TEST(MidiImportTargets, AssignmentAsGiven) {
    struct Case {
        std::vector<CTrackAssignment> assignment;
        std::string message;
        std::vector<uint32_t> deviceTracks;
    };
    const std::vector<uint32_t> unchanged = {1, 2, 3};
    const Case cases[] = {
        {{{3, 1}, {1, 8}}, "", {8, 0, 1}},
        {{}, "", {0, 0, 0}},
        {{{1, 2}, {4, 1}}, "The file has no track 4.\n", unchanged},
        {{{0, 1}}, "The file has no track 0.\n", unchanged},
        {{{1, 9}}, "There is no device track 9: the device has tracks 1 to 8.\n", unchanged},
        {{{1, 0}}, "There is no device track 0: the device has tracks 1 to 8.\n", unchanged},
        {{{1, 5}, {2, 5}}, "Device track 5 is assigned twice.\n", unchanged},
    };
    for (const Case& c : cases) {
        ImportFixture f;
        for (uint32_t i = 0; i < 3; ++i)
            f.Add(MakeTrack(Ch(0, 0xC0, 1)), i + 1);
        f.job.ticked = {true, true, true};
        std::string message;
        EXPECT_EQ(f.job.AssignTracks(c.assignment, message), c.message.empty());
        EXPECT_EQ(message, c.message);
        std::vector<uint32_t> deviceTracks;
        std::vector<bool> ticked;
        for (const auto& track : f.job.midiFile.tracks) {
            deviceTracks.push_back(track->deviceTrack);
            ticked.push_back(track->deviceTrack != 0);
        }
        EXPECT_EQ(deviceTracks, c.deviceTracks) << c.message;
        // The ticks have to follow the assignment, as a later run reports ticked tracks without a
        // device track. After a refused list both keep their old state.
        EXPECT_EQ(f.job.ticked, ticked) << c.message;
    }
}

// Meta events alone don't get a track ticked. A SysEx event does so just when SysEx is imported,
// even one that holds only the closing F7; channel events always do.
TEST(MidiImportTargets, OnlyTracksWithSomethingToImportAreTicked) {
    struct Case {
        const char* what;
        std::unique_ptr<CMidiFileTrack> track;
        bool withoutSysex, withSysex;
    };
    const Case cases[] = {
        {"meta events", MakeTrack(TextEv(0, 3, "Name"), TempoEv(0, 500000)), false, false},
        {"a sysex event", MakeTrack(TextEv(0, 3, "Name"), SysexEv(0, Bytes({0xF7}))), false, true},
        {"a channel event", MakeTrack(Ch(0, 0xC0, 1)), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTrackTicked(*c.track, false), c.withoutSysex) << c.what;
        EXPECT_EQ(IsTrackTicked(*c.track, true), c.withSysex) << c.what;
    }
}

// What the dialog assigns when it loads a file.
TEST(MidiImport, LoadingAFileAssignsItsTracks) {
    const std::string gmReset = R"(
        v0 F0 v5 7E 7F 09 01 F7   ; a General MIDI reset, then a note on each of 8 channels
        v0 90 3C 40  v0 91 3C 40  v0 92 3C 40  v0 93 3C 40
        v0 94 3C 40  v0 95 3C 40  v0 96 3C 40  v0 97 3C 40
        v0 FF 2F v0)";
    const std::string twoChannels = R"(
        v0 FF 03 v1 "Z"
        v0 90 3C 40               ; channel 1
        v0 99 24 40               ; channel 10
        v0 FF 2F v0)";
    struct Case {
        const char* what;
        std::string track;
        uint32_t importSysex, explodeType0;
        std::vector<uint32_t> deviceTracks;
    };
    // Exploding puts the events without a channel on the first track and each channel on its own,
    // nine tracks for the reset and eight channels. If SysEx is imported, the first track takes
    // device track 1 and the last channel gets none; otherwise all eight channels fit.
    const Case cases[] = {
        {"a GM reset, SysEx not imported", gmReset, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a GM reset, SysEx imported", gmReset, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
        {"format 0 exploded", twoChannels, 0, 1, {0, 1, 2}}, // the first: meta events only
        {"format 0 kept whole", twoChannels, 0, 0, {1}},
    };
    for (const Case& c : cases) {
        ImportFixture f;
        // Mask and options are set before the load, because LoadFile explodes, ticks and assigns
        // the tracks by them.
        f.job.trackMask = 0xFF;
        f.job.importSysex = c.importSysex;
        f.job.explodeType0 = c.explodeType0;
        ASSERT_TRUE(f.Load(OneTrackFile(c.track))) << c.what << ": " << f.message;
        EXPECT_EQ(f.DeviceTracks(), c.deviceTracks) << c.what;
    }
}

TEST(MidiImport, AFormat2FileGivesAPartForEachPattern) {
    // The text holds the length of the name as v2, so names must have two characters. The pitch
    // goes in as a decimal number in one byte and the velocity as hex 40.
    auto pattern = [](const std::string& name, int pitch) {
        const std::string note = std::to_string(pitch) + " 40";
        return Chunk("MTrk", BytesOf("v0 FF 03 v2 \"" + name + "\"  v0 90 1'" + note +
                                     "  v96 80 1'" + note + "  v0 FF 2F v0"));
    };
    ImportFixture f;
    // Only device track 3 is enabled. In format 2 the patterns go to different parts, so all three
    // can use that track where tracks of one part would have to compete for it.
    f.job.trackMask = 0x04;
    f.job.AddTargetPart(4);
    f.job.AddTargetPart(5);
    ASSERT_TRUE(
        f.Load(Join({Header(2, 3, 96), pattern("P1", 60), pattern("P2", 62), pattern("P3", 64)})))
        << f.message;
    EXPECT_EQ(f.DeviceTracks(), (std::vector<uint32_t>{3, 3, 3}));
    ASSERT_TRUE(f.Run()) << f.message;
    for (uint32_t p : {4u, 5u}) {
        const CMmt8Part& part = f.document.parts[p];
        EXPECT_EQ(part.name, p == 4 ? "P1" : "P2");
        EXPECT_EQ(part.beatCount, 1u);
        ASSERT_EQ(part.tracks[2].events.size(), 1u);
        EXPECT_EQ(part.tracks[2].events[0], At(CMmt8Event::Note(0, p == 4 ? 60 : 62, 0x40, 96), 0));
    }
    EXPECT_EQ(f.job.leftOut,
              std::vector<std::string>{"1 pattern after the last target part was left out\n"});
    // Two file tracks on one device track are refused for other files, as in AssignmentAsGiven,
    // but allowed here because the patterns never meet in a part.
    const CTrackAssignment both[] = {{1, 1}, {3, 1}};
    EXPECT_TRUE(f.job.AssignTracks(both, f.message)) << f.message;
}
