/*
 * Checks the MIDI export at three levels: the request made from a selection, the events of the
 * file built in memory, and the file on disk. Listing turns a file track into lines with absolute
 * ticks, so that expected tracks can be written by hand. The round trips export parts, import them
 * again and compare both sides as Expected values, with MakeRecoverable first bringing the
 * original notes to the lengths an export can keep. The last test makes writing fail and looks at
 * what remains in the folder.
 */
#include "midifile/MidiExport.h"

#include "midifile/MidiFile.h"
#include "midifile/MidiImport.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"
#include "tests/midifile/ExportDocuments.h"
#include "tests/midifile/SmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

using namespace test;

namespace {

// One event of a file track at its absolute tick, as text: "tick kind bytes...".
std::vector<std::string> Listing(const CMidiFileTrack& track) {
    std::vector<std::string> lines;
    uint64_t tick = 0;
    for (const CMidiFileEvent& event : track.events) {
        tick += event.deltaTime;
        std::string line = std::to_string(tick);
        // Just large enough for a space, two hex digits and the closing zero.
        char hex[4];
        auto add = [&](uint8_t b) {
            std::snprintf(hex, sizeof hex, " %02X", b);
            line += hex;
        };
        add(event.status);
        const auto data = track.GetData(event);
        // Channel events carry their bytes in the event itself; SysEx and meta events have theirs
        // in the track, reached through GetData. The length of that data is not listed.
        if (event.GetKind() == CMidiFileEvent::Channel) {
            add(event.data1);
            if (event.GetDataCount() == 2)
                add(event.data2);
        } else if (event.GetKind() == CMidiFileEvent::Sysex) {
            for (uint8_t b : data)
                add(b);
        } else {
            add(event.metaType);
            // Meta types 1 to 7 hold text and are listed in quotes. Others are listed in hex, such
            // as a tempo of 500000 microseconds: "FF 51 07 A1 20".
            if (event.metaType >= 1 && event.metaType <= 7)
                line += " \"" + std::string(data.begin(), data.end()) + "\"";
            else
                for (uint8_t b : data)
                    add(b);
        }
        lines.push_back(line);
    }
    return lines;
}

using test::At;

using Lines = std::vector<std::string>;

// File track k of what the request exports, listed.
Lines ExportedTrack(const CMmt8Document& document, const CExportRequest& request, uint32_t k) {
    // Nothing is written to disk. The name "x.mid" shows up only in track 0, which holds the
    // title, tempo and markers; the device's tracks follow from 1, so k must be a track the
    // request really yields.
    CMidiFile file;
    BuildExportFile(document, request, "x.mid", file);
    return Listing(*file.GetTrack(k));
}

} // namespace

// With 96 ticks to a beat, the first part fills ticks 0 to 192 and the second 192 to 288, so an
// event at tick 0 of part 5 is expected at 192.
TEST(MidiExport, PartsLaidEndToEnd) {
    CMmt8Document document;
    CMmt8Part& first = document.parts[2];
    first.beatCount = 2;
    first.SetName("Intro");
    // A track's channel counts from 1 and overrides the channel of its events, which counts from
    // 0: the notes made for 9 come out with status 92.
    first.tracks[0].channel = 3;
    first.tracks[0].AppendEvent(At(CMmt8Event::Note(9, 60, 100, 96), 0));
    first.tracks[0].AppendEvent(At(CMmt8Event::Note(9, 60, 90, 500), 96)); // cut at the end
    first.tracks[1].AppendEvent(At(CMmt8Event::PitchBend(4, 0x5003), 10));
    first.tracks[1].AppendEvent(At(CMmt8Event::Program(4, 7), 10, false));
    first.tracks[1].AppendEvent(At(CMmt8Event::Aftertouch(4, 33), 400)); // past the part
    CMmt8Part& second = document.parts[5];
    second.beatCount = 1;
    // Channel 0 leaves the events on their own channel, so these come out as 99 and B9.
    second.tracks[0].channel = 0;
    second.tracks[0].AppendEvent(At(CMmt8Event::Note(9, 60, 80, 10), 0));
    second.tracks[0].AppendEvent(At(CMmt8Event::Control(9, 7, 100), 0, false));

    CExportRequest request;
    std::string message;
    ASSERT_TRUE(GetExportRequest(document, {NodeKind::Parts, 0, false, {}}, request, message));
    CMidiFile file;
    BuildExportFile(document, request, "some/folder/My Tune.mid", file);
    file.Write();
    EXPECT_EQ(file.GetFormat(), 1);
    EXPECT_EQ(file.GetDivision(), 96);
    ASSERT_EQ(file.GetTrackCount(), 3u);
    EXPECT_EQ(Listing(*file.GetTrack(0)),
              (Lines{"0 FF 03 \"My Tune\"", "0 FF 51 07 A1 20", "0 FF 06 \"Intro\"",
                     "192 FF 06 \"Part 05\"", "288 FF 2F"}));
    // Note offs come first at their tick; a note of the next part starts after them. The parts
    // give track 1 two channels: no channel prefix.
    EXPECT_EQ(Listing(*file.GetTrack(1)),
              (Lines{"0 FF 03 \"Track 1\"", "0 92 3C 64", "96 82 3C 40", "96 92 3C 5A",
                     "192 82 3C 40", "192 99 3C 50", "192 B9 07 64", "202 89 3C 40", "288 FF 2F"}));
    // The aftertouch at 400 is missing and does not move the end of the track. The bend 0x5003 is
    // written low byte first, as 03 50.
    EXPECT_EQ(Listing(*file.GetTrack(2)),
              (Lines{"0 FF 03 \"Track 2\"", "10 E4 03 50", "10 C4 07", "288 FF 2F"}));
}

TEST(MidiExport, ChannelPrefixOnlyWhenEveryPartOfTheTrackHasThatChannel) {
    struct Case {
        const char* what;
        std::vector<int> channels; // track 1's channel in parts 0, 1, 2
        Lines track;
    };
    // The prefix counts channels from 0, so channel 3 gives 02. In the last case part 0 leaves its
    // event on channel 9 (C9) while part 1 moves it to 2 (C2), which makes two channels although
    // only one is set on the track.
    const Case cases[] = {
        {"one channel",
         {3, 3, 3},
         {"0 FF 03 \"Track 1\"", "0 FF 20 02", "0 C2 01", "96 C2 01", "288 FF 2F"}},
        {"another channel in a part without events there",
         {3, 3, 5},
         {"0 FF 03 \"Track 1\"", "0 FF 20 02", "0 C2 01", "96 C2 01", "288 FF 2F"}},
        {"two channels", {3, 5, 3}, {"0 FF 03 \"Track 1\"", "0 C2 01", "96 C4 01", "288 FF 2F"}},
        {"a channel and its events' own",
         {0, 3, 3},
         {"0 FF 03 \"Track 1\"", "0 C9 01", "96 C2 01", "288 FF 2F"}},
    };
    // Parts 0 and 1 have their event on track 1, but part 2 has it on track 2. The third channel
    // of a case therefore belongs to a part that is silent on track 1 and must not affect the
    // prefix.
    for (const Case& c : cases) {
        CMmt8Document document;
        for (uint32_t p = 0; p < 3; ++p) {
            document.parts[p].beatCount = 1;
            document.parts[p].tracks[0].channel = static_cast<uint8_t>(c.channels[p]);
        }
        document.parts[0].tracks[0].AppendEvent(At(CMmt8Event::Program(9, 1), 0));
        document.parts[1].tracks[0].AppendEvent(At(CMmt8Event::Program(9, 1), 0));
        document.parts[2].tracks[1].AppendEvent(At(CMmt8Event::Program(9, 1), 0));
        CExportRequest request;
        // Bit k of a mask stands for track k + 1, so 0xFF takes all eight.
        request.parts = {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}};
        EXPECT_EQ(ExportedTrack(document, request, 1), c.track) << c.what;
    }
}

TEST(MidiExport, TheEventsOfOneTrack) {
    struct Case {
        const char* what;
        uint32_t beats;
        std::vector<CMmt8Event> events;
        Lines track;
    };
    // In the overlap case the first note would last until 96 but is cut at 10, where the next one
    // of its pitch and channel starts. That one is cut at once by the third, also at 10. The third
    // runs its full 20 ticks to 30, since the notes at 20 differ from it in channel or pitch.
    const Case cases[] = {
        {"SysEx packets join into messages",
         1,
         {At(CMmt8Event::Sysex(0x43, 0x10, 0x4C), 0),
          At(CMmt8Event::Sysex(0x00, 0x00, 0x7E), 0, false),
          At(CMmt8Event::Sysex(0x00, 0x80, 0x80), 0, false),  // ends the message
          At(CMmt8Event::Sysex(0x41, 0x42, 0x43), 0, false),  // a new one
          At(CMmt8Event::Sysex(0x44, 0x45, 0x46), 5),         // own time: new
          At(CMmt8Event::Program(0, 1), 5, false),            // another kind
          At(CMmt8Event::Sysex(0x47, 0x80, 0x48), 5, false)}, // 48 is past the end
         {"0 FF 03 \"Track 1\"", "0 F0 43 10 4C 00 00 7E 00 F7", "0 F0 41 42 43 F7",
          "5 F0 44 45 46 F7", "5 C0 01", "5 F0 47 F7", "96 FF 2F"}},
        {"a note of no length ends after it starts",
         1,
         {At(CMmt8Event::Note(0, 60, 100, 0), 4)},
         {"0 FF 03 \"Track 1\"", "4 90 3C 64", "4 80 3C 40", "96 FF 2F"}},
        // The first note ends where the second starts, the second (now of no length) after it.
        {"notes of one pitch never overlap",
         2,
         {At(CMmt8Event::Note(0, 60, 100, 96), 0), At(CMmt8Event::Note(0, 60, 90, 50), 10),
          At(CMmt8Event::Note(0, 60, 80, 20), 10, false), At(CMmt8Event::Note(1, 60, 70, 20), 20),
          At(CMmt8Event::Note(0, 62, 60, 30), 20, false)},
         {"0 FF 03 \"Track 1\"", "0 90 3C 64", "10 80 3C 40", "10 90 3C 5A", "10 80 3C 40",
          "10 90 3C 50", "20 91 3C 46", "20 90 3E 3C", "30 80 3C 40", "40 81 3C 40", "50 80 3E 40",
          "192 FF 2F"}},
    };
    for (const Case& c : cases) {
        CMmt8Document document;
        document.parts[0].beatCount = c.beats;
        document.parts[0].tracks[0].events = c.events;
        CExportRequest request;
        request.parts.push_back({0, 0xFF});
        EXPECT_EQ(ExportedTrack(document, request, 1), c.track) << c.what;
    }
}

TEST(MidiExport, SongsFollowOneAnother) {
    // Song 0 plays part 1 at 0 to 96 and part 2 at 96 to 288; song 7 then plays part 1 again until
    // 384. The mask 0x01 silences track 2 in the first step, so that track begins at 96 + 1 = 97.
    // 100 BPM is 60000000 / 100 = 600000 microseconds per beat, or 09 27 C0.
    const CMmt8Document document = TwoSongs();

    CExportRequest request;
    std::string message;
    ASSERT_TRUE(GetExportRequest(document, {NodeKind::Songs, 0, true, {0, 7}}, request, message));
    CMidiFile file;
    BuildExportFile(document, request, "songs.mid", file);
    ASSERT_EQ(file.GetTrackCount(), 3u);
    EXPECT_EQ(Listing(*file.GetTrack(0)),
              (Lines{"0 FF 03 \"songs\"", "0 FF 51 09 27 C0", "0 FF 06 \"First\"", "0 FF 06 \"A\"",
                     "96 FF 06 \"Part 02\"", "288 FF 51 07 A1 20", "288 FF 06 \"Song 07\"",
                     "288 FF 06 \"A\"", "384 FF 2F"}));
    EXPECT_EQ(Listing(*file.GetTrack(1)),
              (Lines{"0 FF 03 \"Track 1\"", "0 C0 01", "288 C0 01", "384 FF 2F"}));
    EXPECT_EQ(Listing(*file.GetTrack(2)),
              (Lines{"0 FF 03 \"Track 2\"", "97 C1 03", "288 C1 02", "384 FF 2F"}));

    // A single song or part gives the file its own name in place of the file name. Building into
    // the same CMidiFile again also shows that the earlier tracks are replaced and not added to.
    ASSERT_TRUE(GetExportRequest(document, {NodeKind::OneSong, 0, false, {}}, request, message));
    BuildExportFile(document, request, "songs.mid", file);
    EXPECT_EQ(Listing(*file.GetTrack(0)).front(), "0 FF 03 \"First\"");
    ASSERT_TRUE(GetExportRequest(document, {NodeKind::OnePart, 1, false, {}}, request, message));
    BuildExportFile(document, request, "songs.mid", file);
    EXPECT_EQ(Listing(*file.GetTrack(0)).front(), "0 FF 03 \"A\"");
}

TEST(MidiExport, SelectionTable) {
    CMmt8Document document;
    document.parts[3].beatCount = 1;
    document.parts[8].beatCount = 1;
    document.songs[2].AppendStep(8, 0x0F);
    document.songs[2].AppendStep(3, 0xFF);
    struct Case {
        CSelection selection;
        std::vector<std::pair<int, int>> parts; // number, mask
        std::vector<int> songs;
        std::string message;
    };
    // Without a list the node itself is exported, and Parts then takes the parts that have beats.
    // With a list only its entries count: they come sorted and without duplicates, part 1 is kept
    // though it is empty, and an empty list is refused and not read as "all". Tracks 0 and 7 give
    // the mask 0x01 | 0x80 = 0x81.
    const Case cases[] = {
        {{NodeKind::Parts, 0, false, {}}, {{3, 0xFF}, {8, 0xFF}}, {}, ""},
        {{NodeKind::OnePart, 8, false, {}}, {{8, 0xFF}}, {}, ""},
        {{NodeKind::Parts, 0, true, {8, 1, 8}}, {{1, 0xFF}, {8, 0xFF}}, {}, ""},
        {{NodeKind::OnePart, 3, true, {0, 7}}, {{3, 0x81}}, {}, ""},
        {{NodeKind::OnePart, 3, true, {}}, {}, {}, "No tracks selected.\n"},
        {{NodeKind::Songs, 0, false, {}}, {}, {2}, ""},
        {{NodeKind::OneSong, 5, false, {}}, {}, {}, "No parts selected.\n"},
        {{NodeKind::OneSong, 2, true, {1}}, {}, {2}, ""},
        {{NodeKind::Parts, 0, true, {}}, {}, {}, "No parts selected.\n"},
        {{NodeKind::None, 0, false, {}}, {}, {}, "No parts selected.\n"},
    };
    for (const Case& c : cases) {
        CExportRequest request;
        std::string message;
        // The result must be true exactly when no message is expected.
        EXPECT_EQ(GetExportRequest(document, c.selection, request, message), c.message.empty());
        EXPECT_EQ(message, c.message);
        std::vector<std::pair<int, int>> parts;
        for (const auto& p : request.parts)
            parts.emplace_back(p.number, p.trackMask);
        EXPECT_EQ(parts, c.parts) << static_cast<int>(c.selection.nodeKind) << c.selection.inList;
        std::vector<int> songs;
        for (const auto& s : request.songs)
            songs.push_back(s.number);
        EXPECT_EQ(songs, c.songs) << static_cast<int>(c.selection.nodeKind) << c.selection.inList;
    }
    // The table compares only song numbers, so the steps are checked here: entry 1 is the second
    // step of song 2, which plays part 3.
    CExportRequest request;
    std::string message;
    ASSERT_TRUE(GetExportRequest(document, {NodeKind::OneSong, 2, true, {1}}, request, message));
    ASSERT_EQ(request.songs.at(0).steps.size(), 1u);
    EXPECT_EQ(request.songs[0].steps[0].partNumber, 3);
}

namespace {

// Random parts as they come back: a note ends where the next note of its channel and pitch
// starts (the export never lets two overlap) or at an All Sound Off of its channel, and a note
// of no length is none.
void MakeRecoverable(CMmt8Part& part) {
    // Relies on events in time order and on notes that start before the part's end.
    const uint32_t end = part.beatCount * kTicksPerBeat;
    for (CMmt8Track& track : part.tracks) {
        auto& events = track.events;
        // The channel an event sounds on, from 0: two notes that differ in their own channel still
        // meet if the track forces one on both.
        auto played = [&](const CMmt8Event& e) {
            return track.channel != 0 ? track.channel - 1 : e.GetChannel() & 0x0F;
        };
        for (size_t i = 0; i < events.size(); ++i) {
            CMmt8Event& e = events[i];
            if (e.GetType() != kNoteEvent)
                continue;
            // Added in 32 bits, as a late start plus a long duration can exceed 16 bits.
            uint32_t until = std::min<uint32_t>(e.time + uint32_t{e.GetDuration()}, end);
            // The first match lowers until to its own time, which also ends the loop, so the
            // nearest following event decides. A match at the same tick gives length 0: notes of
            // one pitch at 0, 10 and 10 with lengths 96, 50 and 20 become 10, 0 and 20.
            for (size_t j = i + 1; j < events.size() && events[j].time < until; ++j) {
                const CMmt8Event& next = events[j];
                const bool samePitch =
                    next.GetType() == kNoteEvent && next.GetNote() == e.GetNote();
                const bool soundOff =
                    next.GetType() == kControlEvent && next.GetController() == 120;
                if ((samePitch || soundOff) && played(next) == played(e))
                    until = next.time;
            }
            e.SetDuration(static_cast<uint16_t>(until - e.time));
        }
        // Done after the loop so that its indices stay valid, and so that a note that ends up with
        // no length has still cut the ones before it.
        std::erase_if(events, [](const CMmt8Event& e) {
            return e.GetType() == kNoteEvent && e.GetDuration() == 0;
        });
    }
}

// What an event should look like after the round trip: on the channel the device plays it,
// a note cut at the part's end, SysEx slots after an empty one empty too.
struct Expected {
    uint16_t time;
    uint32_t type;
    // Counts from 0; SysEx has no channel and gets -1.
    int channel;
    // Their meaning depends on the type: pitch, velocity and length of a note, controller and
    // value of a control change, the three slots of a SysEx packet. Unused ones are 0, so that
    // they compare equal.
    int a, b, c;
    bool operator==(const Expected&) const = default;
};

// Lets a failed comparison print readable events and not raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << e.time << ":" << e.type << "/" << e.channel << "/" << e.a << "," << e.b << ","
               << e.c;
}

Expected Describe(const CMmt8Event& e, uint8_t trackChannel, uint32_t end) {
    // Must follow the same rule as played in MakeRecoverable, or the two would disagree on which
    // notes share a channel.
    const int channel = trackChannel != 0 ? trackChannel - 1 : e.GetChannel() & 0x0F;
    switch (e.GetType()) {
    case kNoteEvent:
        return {
            e.time,          kNoteEvent,
            channel,         e.GetNote(),
            e.GetVelocity(), static_cast<int>(std::min<uint32_t>(e.GetDuration(), end - e.time))};
    case kControlEvent:
        return {e.time, kControlEvent, channel, e.GetController(), e.GetValue(), 0};
    case kProgramEvent:
        return {e.time, kProgramEvent, channel, e.GetProgram(), 0, 0};
    case kAftertouchEvent:
        return {e.time, kAftertouchEvent, channel, e.GetPressure(), 0, 0};
    case kPitchBendEvent:
        return {e.time, kPitchBendEvent, channel, e.GetBend(), 0, 0};
    // Any type not handled above is described as SysEx.
    default: {
        int slots[3];
        bool empty = false;
        for (int i = 0; i < 3; ++i) {
            // Once set, empty stays set: a packet of 47, an empty slot and 48 is described as 47
            // and two empty slots, because the export ends the message at the first empty slot.
            empty = empty || e.GetSysexByte(i) == kEmptySysexSlot;
            slots[i] = empty ? kEmptySysexSlot : e.GetSysexByte(i);
        }
        return {e.time, kSysexEvent, -1, slots[0], slots[1], slots[2]};
    }
    }
}

std::vector<Expected> DescribeTrack(const CMmt8Track& track, uint8_t channel, uint32_t end) {
    std::vector<Expected> events;
    for (const CMmt8Event& e : track.events)
        events.push_back(Describe(e, channel, end));
    return events;
}

// Exports every part that is not empty and imports the file into the same parts, cut at the
// export's markers.
void ExportAndImportParts(const CMmt8Document& document, CMmt8Document& imported) {
    TempDir dir;
    const std::string path = dir.File("parts.mid");
    CExportRequest request;
    std::string message;
    // The ASSERT macros need a function that returns void, hence the result through a parameter. A
    // failure leaves only this function; the calling test goes on to its comparisons.
    ASSERT_TRUE(GetExportRequest(document, {NodeKind::Parts, 0, false, {}}, request, message));
    ASSERT_TRUE(ExportMidiFile(document, request, path, message)) << message;
    CMidiImport job(imported);
    // The targets are added in the order of the export, so that each section of the file goes back
    // to the part it came from.
    for (const CExportRequest::Part& part : request.parts)
        job.AddTargetPart(part.number);
    job.trackMask = 0xFF;
    job.importAftertouch = 1;
    job.importSysex = 1;
    ASSERT_TRUE(job.LoadFile(path, message)) << message;
    // Unused tracks are left out of the file, so a track's position does not tell which device
    // track it was; its name does. "Track 5" gives 5, and a name of another form, as the title in
    // track 0 normally is, gives 0. This has to happen between loading and RunImport.
    for (const auto& track : job.midiFile.tracks) {
        std::string name;
        track->GetTrackName(name);
        track->deviceTrack = name.starts_with("Track ") ? std::stoul(name.substr(6)) : 0;
    }
    ASSERT_TRUE(job.RunImport(message)) << message;
}

} // namespace

TEST(MidiExport, RoundTripThroughImportGivesTheSameParts) {
    // The fixed seed repeats the same sequence on every run, so a failing iteration can be found
    // again by its number.
    std::mt19937 random(20261218);
    for (int iteration = 0; iteration < 60; ++iteration) {
        CMmt8Document document;
        const int count = std::uniform_int_distribution<int>(1, 5)(random);
        // Keeps the parts, laid end to end, within kMaxBeats in total.
        const int maxBeats = static_cast<int>(kMaxBeats) / count;
        std::array<uint8_t, kTrackCount> channels{};
        // Each track gets one channel for all parts, which lets the check at the end expect that
        // channel back. 0 leaves the events on their own.
        for (uint8_t& channel : channels)
            channel = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 16)(random));
        for (int p = 0; p < count; ++p) {
            CMmt8Part& part = document.parts[static_cast<size_t>(p)];
            part = RandomPart(random, 12);
            part.beatCount =
                static_cast<uint32_t>(std::uniform_int_distribution<int>(1, maxBeats)(random));
            // The tracks from RandomPart are replaced, as the part's length has just changed and
            // the events are drawn for the new one.
            for (uint32_t k = 0; k < kTrackCount; ++k) {
                part.tracks[k] = RandomTrack(random, 12, part.beatCount);
                part.tracks[k].channel = channels[k];
            }
            // Needs the final channels and beatCount, since both decide where a note is cut.
            MakeRecoverable(part);
        }
        CMmt8Document imported;
        ExportAndImportParts(document, imported);

        for (int p = 0; p < count; ++p) {
            SCOPED_TRACE("iteration " + std::to_string(iteration) + " part " + std::to_string(p));
            const CMmt8Part& before = document.parts[static_cast<size_t>(p)];
            const CMmt8Part& after = imported.parts[static_cast<size_t>(p)];
            const uint32_t end = before.beatCount * kTicksPerBeat;
            uint16_t last = 0;
            bool any = false;
            for (uint32_t k = 0; k < kTrackCount; ++k) {
                // Each side is described with its own track's channel, so only the channel that
                // sounds has to match, wherever it is stored.
                EXPECT_EQ(DescribeTrack(after.tracks[k], after.tracks[k].channel, end),
                          DescribeTrack(before.tracks[k], before.tracks[k].channel, end))
                    << "track " << k + 1;
                uint16_t t = 0;
                // False for a track without events, which then has no say in the part's last time.
                if (before.tracks[k].GetLastTime(t)) {
                    last = any ? std::max(last, t) : t;
                    any = true;
                }
            }
            // The length is compared only if the last event lies in the last beat: with 4 beats,
            // an event at 380 gives 380 / 96 + 1 = 4 and counts, while one at 200 gives 3 and does
            // not.
            if (any && last / kTicksPerBeat + 1 == before.beatCount) {
                EXPECT_EQ(after.beatCount, before.beatCount);
            }
            // A single part must keep its name unchanged. With several parts, leading blanks are
            // lost, and a name that is empty or all blanks comes back as the numbered one, such as
            // "Part 03".
            size_t start = before.name.find_first_not_of(" \t");
            const std::string name = count == 1                   ? before.name
                                     : start == std::string::npos ? Format("Part %02d", p)
                                                                  : before.name.substr(start);
            EXPECT_EQ(after.name, name);
        }
        // A track with no events in any part is not in the file, so its channel is expected to
        // stay 0. The parts are read after MakeRecoverable, which may have emptied a track.
        for (uint32_t k = 0; k < kTrackCount; ++k) {
            bool used = false;
            for (int p = 0; p < count; ++p)
                used = used || !document.parts[static_cast<size_t>(p)].tracks[k].events.empty();
            EXPECT_EQ(imported.parts[0].tracks[k].channel, used ? channels[k] : 0)
                << "track " << k + 1;
        }
    }
}

TEST(MidiExport, TheDevicesOwnPartsComeBackWithTheirNotes) {
    for (const char* name : {"B-content.syx", "E-large.syx", "F-channels.syx"}) {
        CMmt8Document document;
        std::string message;
        ASSERT_TRUE(LoadSysexFile(document, FirmwareDump(name), message)) << message;
        CMmt8Document imported;
        ExportAndImportParts(document, imported);
        // Goes through all parts, so that those left out of the export are also shown to have
        // stayed empty.
        for (uint32_t p = 0; p < kPartCount; ++p) {
            // Works on a copy after the export, unlike the random test, which shortens the notes
            // beforehand. Here the export itself has to cut the overlapping notes to the same
            // lengths.
            CMmt8Part before = document.parts[p];
            MakeRecoverable(before);
            const CMmt8Part& after = imported.parts[p];
            EXPECT_EQ(after.beatCount, before.beatCount) << name << " part " << p;
            for (uint32_t k = 0; k < kTrackCount; ++k) {
                const uint32_t end = before.beatCount * kTicksPerBeat;
                EXPECT_EQ(DescribeTrack(after.tracks[k], after.tracks[k].channel, end),
                          DescribeTrack(before.tracks[k], before.tracks[k].channel, end))
                    << name << " part " << p << " track " << k + 1;
            }
        }
    }
}

TEST(MidiExport, FailureLeavesNoFileBehind) {
    TempDir dir;
    CMmt8Document document;
    // Four beats are 384 ticks with one event on each. At three bytes or more per event the file
    // takes over 1152 bytes, well past the limit of 512 set below.
    document.parts[0].beatCount = 4;
    for (uint16_t t = 0; t < 384; ++t)
        document.parts[0].tracks[0].AppendEvent(At(CMmt8Event::Control(0, 1, t & 0x7F), t));
    CExportRequest request;
    request.parts.push_back({0, 0xFF});
    std::string message;

    const std::string missing = dir.File("no/such/folder/out.mid");
    EXPECT_FALSE(ExportMidiFile(document, request, missing, message));
    EXPECT_TRUE(message.starts_with("Can't open file \"" + missing + "\": ")) << message;

    // A write that fails part way (the file size limit stands in for a full disk) keeps the
    // previous file and leaves no temporary file.
    const std::string target = dir.File("out.mid");
    WriteFile(target, Bytes({1, 2, 3}));
    // By default this signal ends the process; when it is ignored, the write fails with an error
    // that the export can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered, because an ordinary process could not raise the hard one
    // again.
    rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and the limit restored before any check, as it applies to the whole
    // process and so to whatever the checks might write.
    const bool ok = ExportMidiFile(document, request, target, message);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.starts_with("Can't write file \"" + target + "\": ")) << message;
    EXPECT_EQ(ReadFile(target), Bytes({1, 2, 3}));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    // The one entry is the target itself.
    EXPECT_EQ(files, 1u);

    // The same export now succeeds and exceeds 512 bytes, which shows that the limit caused the
    // failure above.
    EXPECT_TRUE(ExportMidiFile(document, request, target, message)) << message;
    EXPECT_GT(ReadFile(target).size(), 512u);
}
