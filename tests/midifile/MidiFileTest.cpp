/*
 * Checks that MIDI bytes become the right events, that damage is reported without losing what came
 * before it, and that events become the right bytes again. Most tests put a file together in
 * memory with Header, Chunk and Join, read it with CMidiFile::Read or ReadSmf, and look at the
 * tracks, the CMidiReadResult or the bytes from Write. In the text given to BytesOf, vN is N as a
 * variable-length quantity and K'N is N in K bytes, high byte first. The rest covers Explode,
 * which splits a one-track file by channel, and CopyFrom, whose copies must not be tied to their
 * source. Disk tests work in a TempDir.
 */
#include "midifile/MidiFile.h"
#include "midifile/MidiFileDump.h"

#include "streams/ByteBuffer.h"
#include "tests/midifile/SmfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace test;

namespace {

// Returns the event so that a field can be checked in the same expression. The caller must have
// asserted the event count before: EXPECT_NE records a failure but goes on to the dereference.
const CMidiFileEvent& AsChannel(const CMidiFileEvent* event) {
    EXPECT_NE(event, nullptr);
    EXPECT_EQ(event->GetKind(), CMidiFileEvent::Channel);
    return *event;
}

// Confirms the kind before a test looks at metaType. As with AsChannel, the index must be known to
// exist.
const CMidiFileEvent& AsMeta(const CMidiFileEvent* event) {
    EXPECT_NE(event, nullptr);
    EXPECT_EQ(event->GetKind(), CMidiFileEvent::Meta);
    return *event;
}

// The four bytes 00 FF 2F 00, the body of a track with nothing else in it.
// WrongStatedLengthIsCorrected relies on this length of 4.
const std::vector<uint8_t> kEndOfTrack = BytesOf("v0 FF 2F v0");

} // namespace

// Each byte gives 7 bits, high ones first, and a set top bit says that another byte follows.
// Success is told by ok and not by a special value, because each value in range can be a real
// number.
TEST(MidiFileReader, VariableLengthQuantities) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        uint32_t value;
        uint32_t consumed;
    };
    // 83 FF 7F is 3 * 16384 + 127 * 128 + 127 = 65535. Reading stops after four bytes even when
    // the fourth has its top bit set, so the fifth byte of the long case is not consumed. The last
    // two cases run out of bytes and consume just what was there.
    const Case cases[] = {
        {BytesOf("00"), true, 0, 1},
        {BytesOf("7F"), true, 127, 1},
        {BytesOf("81 00"), true, 128, 2},
        {BytesOf("83 FF 7F"), true, 65535, 3}, // a real 65535 is no failure
        {BytesOf("81 80 80 00"), true, 2097152, 4},
        {BytesOf("FF FF FF FF 7F"), false, 0, 4}, // a fifth byte is too long
        {BytesOf("81 80"), false, 0, 2},
        {BytesOf(""), false, 0, 0},
    };
    for (const Case& c : cases) {
        CMidiFileSource source(c.bytes);
        const CVarLen v = ReadVarLen(source);
        EXPECT_EQ(v.ok, c.ok) << c.value;
        EXPECT_EQ(v.consumed, c.consumed) << c.value;
        // tooLong separates a number that goes on past four bytes from one cut off by the end of
        // the data. The reader reports the first as damage and the second as an early end, as the
        // cases of TellsWhatIsWrongWithAFile show.
        EXPECT_EQ(v.tooLong, c.consumed == 4 && !c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(v.value, c.value);
        }
    }
}

// If 65535 were taken for a failed read, the first track would stop before its first event. The
// second event and the second track show that reading goes on.
TEST(MidiFileReader, DeltaTimeOf65535KeepsTheTrackGoing) {
    const auto file =
        ReadSmf(Join({Header(0, 1, 96), Chunk("MTrk", BytesOf("v65535 90 3C 40  v0 80 3C 40")),
                      Chunk("MTrk", kEndOfTrack)}));
    ASSERT_EQ(file->GetTrackCount(), 2u);
    ASSERT_EQ(file->GetTrack(0)->GetEventCount(), 2u);
    EXPECT_EQ(file->GetTrack(0)->GetEvent(0)->deltaTime, 65535u);
}

// The header chunk is 10 bytes long, of which the first 6 are used. The next chunk must be looked
// for after the stated length, or the four 09 bytes would be taken for the start of a chunk.
TEST(MidiFileReader, LongerHeaderIsSkipped) {
    const auto file = ReadSmf(
        Join({Chunk("MThd", BytesOf("2'1 2'1 2'96  09 09 09 09")), Chunk("MTrk", kEndOfTrack)}));
    ASSERT_EQ(file->GetTrackCount(), 1u);
    EXPECT_EQ(file->GetDivision(), 96);
    EXPECT_EQ(file->GetFormat(), 1);
}

// Ties each kind of damage to its message and to what is kept. A file that ends early or holds a
// bad number is still a MIDI file, with the events before the damage; without a usable header
// there are no tracks.
TEST(MidiFileReader, TellsWhatIsWrongWithAFile) {
    const std::vector<uint8_t> note = BytesOf("v0 90 3C 40");
    const std::vector<uint8_t> vendor = Chunk("XFIH", BytesOf("01 02 03"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> events; // of each track read
        std::string message;
    };
    // A chunk of another kind that runs past the end matters only while tracks are still due:
    // after the last one it is ignored, before one it leads to the 1 of 2 message. More tracks
    // than the header names are read without complaint. The overlong number in track 1 drops the
    // rest of that track, but its chunk length still leads to track 2. Cut tracks state more than
    // they hold, such as 9 bytes where 6 are present.
    const Case cases[] = {
        {"a whole file",
         Join({Header(1, 2, 96), Chunk("MTrk", note), Chunk("MTrk", note)}),
         {1, 1},
         ""},
        {"a text file", BytesOf("\"Not MIDI!\" 0A"), {}, "Not a Standard MIDI File\n"},
        {"an empty file", {}, {}, "Not a Standard MIDI File\n"},
        {"tracks without a header", Chunk("MTrk", note), {}, "Not a Standard MIDI File\n"},
        {"a short header",
         Join({Chunk("MThd", BytesOf("2'1 2'1")), Chunk("MTrk", note)}),
         {},
         "Not a Standard MIDI File: its header is damaged\n"},
        {"a header cut short",
         BytesOf("\"MThd\" 4'6 2'1"),
         {},
         "Not a Standard MIDI File: its header is damaged\n"},
        {"a chunk of another kind between tracks",
         Join({Header(1, 2, 96), Chunk("MTrk", note), vendor, Chunk("MTrk", note)}),
         {1, 1},
         ""},
        {"a chunk of another kind first",
         Join({Header(1, 1, 96), vendor, vendor, Chunk("MTrk", note)}),
         {1},
         ""},
        {"bytes after the last track",
         Join({Header(0, 1, 96), Chunk("MTrk", note), BytesOf("00 00 00")}),
         {1},
         ""},
        {"a longer chunk of another kind after the last track",
         Join({Header(0, 1, 96), Chunk("MTrk", note), Chunk("XFIH", BytesOf("01"), 100)}),
         {1},
         ""},
        {"a chunk of another kind cut short before a track",
         Join({Header(1, 2, 96), Chunk("MTrk", note), Chunk("XFIH", BytesOf("01"), 100)}),
         {1},
         "The file ends early: it holds 1 of the 2 tracks its header names\n"},
        {"fewer tracks than the header says",
         Join({Header(1, 3, 96), Chunk("MTrk", note)}),
         {1},
         "The file ends early: it holds 1 of the 3 tracks its header names\n"},
        {"more tracks than the header says",
         Join({Header(1, 1, 96), Chunk("MTrk", note), Chunk("MTrk", note)}),
         {1, 1},
         ""},
        {"a file ending inside an event",
         Join({Header(1, 2, 96), Chunk("MTrk", note),
               Chunk("MTrk", Join({note, BytesOf("v0 90")}), 9)}),
         {1, 1},
         "The file ends early: track 2 is cut short\n"},
        {"a file ending inside a delta-time",
         Join({Header(0, 1, 96), Chunk("MTrk", Join({note, BytesOf("81")}), 20)}),
         {1},
         "The file ends early: track 1 is cut short\n"},
        {"a track chunk longer than the file",
         Join({Header(0, 1, 96), Chunk("MTrk", note, 8)}),
         {1},
         "The file ends early: track 1 is cut short\n"},
        {"a delta-time of 5 bytes",
         Join({Header(1, 2, 96), Chunk("MTrk", Join({note, BytesOf("FF FF FF FF 7F"), note})),
               Chunk("MTrk", note)}),
         {1, 1},
         "The file is damaged: track 1 holds a number longer than 4 bytes\n"},
        {"a meta length of 5 bytes",
         Join({Header(1, 2, 96), Chunk("MTrk", note),
               Chunk("MTrk", Join({note, BytesOf("v0 FF 01 81 81 81 81 01 41")}))}),
         {1, 1},
         "The file is damaged: track 2 holds a number longer than 4 bytes\n"},
    };
    for (const Case& c : cases) {
        CMidiFile file;
        const CMidiReadResult result = file.Read(c.bytes);
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_EQ(result.IsGood(), c.message.empty()) << c.what;
        // The messages for files that are refused begin with "Not a", so the expected flag is
        // taken from the text. IsGood is stricter: it is false for damaged files that were partly
        // read too.
        EXPECT_EQ(result.isMidiFile, !c.message.starts_with("Not a")) << c.what;
        std::vector<uint32_t> events;
        // Counted from the file after the read, so tracks that were broken off are included with
        // the events they kept.
        for (const auto& track : file.tracks)
            events.push_back(track->GetEventCount());
        EXPECT_EQ(events, c.events) << c.what;
    }
}

// Beyond what the events' 32-bit offsets reach: refused before a byte is read. The file is
// sparse, so it takes no room on the disk.
TEST(MidiFileReader, AFileLargerThan4GBIsRefusedAtOnce) {
    TempDir dir;
    const std::string path = dir.File("huge.mid");
    WriteFile(path, Join({Header(0, 1, 96), Chunk("MTrk", kEndOfTrack)}));
    // One byte more than 4 GB, the smallest size that is refused. The start of the file is a valid
    // MIDI file, so the size alone can be the reason.
    std::filesystem::resize_file(path, (uint64_t{1} << 32) + 1);
    const std::string refusal = "Can't open file \"" + path +
                                "\": It is larger than 4 GB, more than a MIDI file is read up to\n";
    CMidiFile file;
    const CMidiReadResult read = file.Load(path);
    EXPECT_FALSE(read.isMidiFile);
    EXPECT_EQ(read.message, refusal);
    EXPECT_EQ(file.GetTrackCount(), 0u);
    CMidiReadResult listed;
    // The listing opens the file in its own way and must refuse it with the same words, without a
    // path heading.
    EXPECT_EQ(BuildMidiFileDump(path, listed).GetText(), "");
    EXPECT_FALSE(listed.isMidiFile);
    EXPECT_EQ(listed.message, refusal);
}

// An empty file holds no Standard MIDI File, as before it was mapped.
TEST(MidiFileReader, AnEmptyFileIsNoMidiFile) {
    // Opening succeeds, so the message is the one for contents that are no MIDI file, not a "Can't
    // open file" error.
    TempDir dir;
    WriteFile(dir.File("empty.mid"), {});
    CMidiFile file;
    const CMidiReadResult result = file.Load(dir.File("empty.mid"));
    EXPECT_FALSE(result.isMidiFile);
    EXPECT_EQ(result.message, "Not a Standard MIDI File\n");
}

// The header count does not limit the reading: 5 tracks are read where it says 3. The header keeps
// the 3 it was read with until UpdateHeader sets it from the tracks.
TEST(MidiFileReader, TracksAreReadPastTheHeaderCount) {
    std::vector<uint8_t> bytes = Header(1, 3, 96);
    for (int i = 0; i < 5; ++i)
        bytes = Join({bytes, Chunk("MTrk", kEndOfTrack)});
    const auto file = ReadSmf(bytes);
    EXPECT_EQ(file->GetTrackCount(), 5u);
    EXPECT_EQ(file->header.trackCount, 3);
    file->UpdateHeader();
    EXPECT_EQ(file->header.trackCount, 5);
}

// The note after End of Track lies inside the chunk but is not read. That goes into notes and not
// into message, so IsGood stays true. The second track shows that the next chunk is found by the
// stated length, not by where the events stopped.
TEST(MidiFileReader, ATrackEndsAtItsEndOfTrack) {
    CMidiFile file;
    const CMidiReadResult result =
        file.Read(Join({Header(1, 2, 96), Chunk("MTrk", BytesOf("v0 FF 2F v0  v0 90 3C 40")),
                        Chunk("MTrk", BytesOf("v0 90 3C 40"))}));
    ASSERT_EQ(file.GetTrackCount(), 2u);
    EXPECT_EQ(file.GetTrack(0)->GetEventCount(), 1u);
    EXPECT_EQ(file.GetTrack(1)->GetEventCount(), 1u);
    EXPECT_TRUE(result.IsGood());
    EXPECT_EQ(result.notes, "Track 1 goes on after its End of Track: the rest is left out\n");
}

// An event that starts with a data byte takes the status of the last channel event. Meta and sysex
// events in between neither replace that status nor clear it, so 3F 40 after the text and 40 40
// after the sysex are still Note ons.
TEST(MidiFileReader, RunningStatusIsTheLastChannelStatus) {
    const auto file = ReadSmf(OneTrackFile(R"(
        v0 90 3C 40   v0 3E 40       ; two Note ons
        v0 FF 01 v1 "A"   v0 3F 40   ; meta, Note on
        v0 F0 v1 F7   v0 40 40       ; sysex, Note on
        v0 B1 07 64   v0 0A 20
        v0 FF 2F v0)"));
    const CMidiFileTrack& track = *file->GetTrack(0);
    ASSERT_EQ(track.GetEventCount(), 9u);
    struct Expected {
        uint32_t index;
        uint8_t status, data1;
    };
    // These are the events written without a status byte. At index 7 the status is B1, because the
    // Control change before it replaced 90.
    for (const Expected e : {Expected{1, 0x90, 0x3E}, Expected{3, 0x90, 0x3F},
                             Expected{5, 0x90, 0x40}, Expected{7, 0xB1, 0x0A}}) {
        EXPECT_EQ(AsChannel(track.GetEvent(e.index)).status, e.status) << e.index;
        EXPECT_EQ(AsChannel(track.GetEvent(e.index)).data1, e.data1) << e.index;
    }
}

// A status byte and a data byte in each other's place are told apart by their messages. Both end
// the track, and the events before them stay.
TEST(MidiFileReader, StatusBytesAndDataBytesWhereTheyMustBe) {
    const std::string noStatus =
        "The file is damaged: track 1 has a data byte where a status byte must be\n";
    const std::string statusInData =
        "The file is damaged: track 1 has a status byte where a data byte must be\n";
    struct Case {
        const char* what;
        std::vector<uint8_t> events;
        std::string message;
        std::vector<uint8_t> statuses; // of the events read
    };
    // FF from a meta event does not serve as a running status, so the 06 after it is refused. Of
    // the system common messages F2 has two data bytes, F3 and F1 one and F6 none; a wrong count
    // would throw the following events out of step. In the last case 3C 40 could be read under the
    // status 90, but nothing is read after the damage.
    const Case cases[] = {
        {"a first event without a status", BytesOf("v0 3C 40"), noStatus, {}},
        {"a data byte after meta events only",
         BytesOf("v0 FF 01 v1 \"A\"  v0 06 01"),
         noStatus,
         {0xFF}},
        {"system common messages with their data",
         BytesOf("v0 F3 05  v0 F2 01 02  v0 F1 10  v0 F6  v0 90 3C 40  v0 FF 2F v0"),
         "",
         {0xF3, 0xF2, 0xF1, 0xF6, 0x90, 0xFF}},
        {"a status byte for data",
         BytesOf("v0 90 3C 40  v0 90 3C 90  v0 3C 40"),
         statusInData,
         {0x90}},
    };
    for (const Case& c : cases) {
        CMidiFile file;
        const CMidiReadResult result = file.Read(Join({Header(0, 1, 96), Chunk("MTrk", c.events)}));
        EXPECT_EQ(result.message, c.message) << c.what;
        ASSERT_EQ(file.GetTrackCount(), 1u) << c.what;
        std::vector<uint8_t> statuses;
        for (const CMidiFileEvent& e : file.GetTrack(0)->events)
            statuses.push_back(e.status);
        EXPECT_EQ(statuses, c.statuses) << c.what;
    }
    const auto common = ReadSmf(OneTrackFile("v0 F2 01 02"));
    const CMidiFileEvent& position = common->GetTrack(0)->events.at(0);
    EXPECT_EQ(position.GetKind(), CMidiFileEvent::Common);
    EXPECT_EQ(position.data1, 0x01);
    EXPECT_EQ(position.data2, 0x02);
    // Writing gives back the same bytes, which also shows that Write adds no End of Track of its
    // own.
    EXPECT_EQ(common->Write(), OneTrackFile("v0 F2 01 02"));
}

// A length of 0 is valid: the event is kept without data and must not be taken for a failed read.
TEST(MidiFileReader, EmptySysexStays) {
    const auto file = ReadSmf(OneTrackFile("v0 F0 v0"));
    ASSERT_EQ(file->GetTrack(0)->GetEventCount(), 1u);
    EXPECT_EQ(file->GetTrack(0)->GetEvent(0)->GetKind(), CMidiFileEvent::Sysex);
}

TEST(MidiFileReader, LengthBeyondTheFileFailsOnlyThatEvent) {
    // A meta event claims 256 MB; the file holds a few bytes.
    const auto file = ReadSmf(OneTrackFile("v0 90 3C 40  v0 FF 01 v268435455 \"AB\""));
    ASSERT_EQ(file->GetTrackCount(), 1u);
    EXPECT_EQ(file->GetTrack(0)->GetEventCount(), 1u);
    // The sysex claims 33554431 bytes and one is present. Its event is dropped, which leaves a
    // track with no events, but the track itself still counts.
    const auto sysex = ReadSmf(OneTrackFile("v0 F0 v33554431 43"));
    ASSERT_EQ(sysex->GetTrackCount(), 1u);
    EXPECT_EQ(sysex->GetTrack(0)->GetEventCount(), 0u);
}

// Beats per minute are 60000000 divided by the microseconds per quarter note, rounded to the
// nearest whole number: 666667 gives 89.99996 and so 90, where cutting off would give 89. A tempo
// event with too few bytes is passed over for the next one. With none to use, or with 0, the
// answer is 120.
TEST(MidiFileReader, TempoInBeatsPerMinute) {
    struct Case {
        const char* track;
        uint32_t bpm;
    };
    const Case cases[] = {
        {"v0 FF 51 v3 3'500000", 120},
        {"v0 FF 51 v3 3'600000", 100},
        {"v0 FF 51 v3 3'666667", 90},                     // 89.99996
        {"v0 FF 51 v3 3'322581", 186},                    // 185.9998
        {"v0 FF 51 v2 09 27  v0 FF 51 v3 3'600000", 100}, // too short: passed over
        {"v0 FF 51 v3 3'0", 120},                         // 0 names no tempo
        {"v0 90 3C 40", 120},                             // no tempo at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSmf(OneTrackFile(c.track))->GetTempoBpm(), c.bpm) << c.track;
    // A file without tracks gets the default as well.
    EXPECT_EQ(CMidiFile().GetTempoBpm(), 120u);
}

// Both name getters replace the caller's string: with no name to find they return false and leave
// it empty, not with its old contents.
TEST(MidiFileReader, TrackNames) {
    CMidiFile file;
    std::string name = "old";
    EXPECT_FALSE(file.GetFirstTrackName(name));
    EXPECT_EQ(name, "");
    // The length 9 is given so that the 0 and the bytes after it reach the event. The name read
    // back ends at that 0.
    file.AddTrack(MakeTrack(TextEv(0, 3, std::string("Bass\0junk", 9))));
    file.AddTrack(MakeTrack(MetaEv(0, 3)));
    EXPECT_TRUE(file.GetFirstTrackName(name));
    EXPECT_EQ(name, "Bass");
    name = "old";
    EXPECT_TRUE(file.GetTrack(1)->GetTrackName(name)); // an empty name is still a name
    EXPECT_EQ(name, "");
}

// A failed open comes back as a result with the system's reason, not as an exception.
TEST(MidiFileReader, AMissingFileReadsNothingAndGivesTheOpenMessage) {
    TempDir dir;
    CMidiFile file;
    const CMidiReadResult result = file.Load(dir.File("missing.mid"));
    EXPECT_FALSE(result.IsGood());
    EXPECT_EQ(result.message,
              "Can't open file \"" + dir.File("missing.mid") + "\": No such file or directory\n");
}

// Channel events go to one track per channel used, and the other events to a first track. Times
// are kept from the start of the song, so the delta-times must be worked out again for each new
// track.
TEST(MidiFileExplode, SplitsFormatZeroByChannel) {
    CMidiFile file;
    file.header.division = 480;
    // The deltas 0, 0, 0, 10, 20, 30, 40 put the events at 0, 0, 0, 10, 30, 60 and 100. The first
    // channel has its notes at 0 and 30, the tenth at 10 and 60.
    file.AddTrack(MakeTrack(TextEv(0, 3, "Song"), TempoEv(0, 500000), Ch(0, 0x90, 60, 100),
                            Ch(10, 0x99, 36, 90), Ch(20, 0x80, 60, 0), Ch(30, 0x89, 36, 0),
                            MetaEv(40, 0x2F)));
    ASSERT_TRUE(file.Explode());
    EXPECT_EQ(file.GetFormat(), 1);
    EXPECT_EQ(file.GetDivision(), 480);
    ASSERT_EQ(file.GetTrackCount(), 3u);
    const CMidiFileTrack& conductor = *file.GetTrack(0);
    ASSERT_EQ(conductor.GetEventCount(), 3u);
    EXPECT_EQ(AsMeta(conductor.GetEvent(2)).metaType, 0x2F);
    // The End of Track follows the last event of its own track at once. It does not keep the 100
    // it had in the source.
    EXPECT_EQ(conductor.GetEvent(2)->deltaTime, 0u);
    const CMidiFileTrack& one = *file.GetTrack(1);
    ASSERT_EQ(one.GetEventCount(), 3u);
    EXPECT_EQ(one.GetEvent(1)->deltaTime, 30u); // 0 and 30 absolute
    EXPECT_EQ(AsMeta(one.GetEvent(2)).metaType, 0x2F);
    const CMidiFileTrack& ten = *file.GetTrack(2);
    ASSERT_EQ(ten.GetEventCount(), 3u);
    EXPECT_EQ(ten.GetEvent(0)->deltaTime, 10u);
    // 60 - 10 = 50: the Note off of the other channel at 30 no longer takes part in the sum.
    EXPECT_EQ(ten.GetEvent(1)->deltaTime, 50u); // 10 and 60 absolute
    EXPECT_EQ(ten.GetEvent(2)->deltaTime, 0u);
}

// Needs format 0 and a single track; if either is missing, Explode returns false and leaves the
// tracks as they were. The format is set after AddTrack so that it is the value Explode meets.
TEST(MidiFileExplode, RefusesOtherFiles) {
    CMidiFile formatOne;
    formatOne.AddTrack(MakeTrack(Ch(0, 0x90, 60, 100)));
    formatOne.header.format = 1;
    EXPECT_FALSE(formatOne.Explode());
    EXPECT_EQ(formatOne.GetTrackCount(), 1u);
    CMidiFile twoTracks;
    twoTracks.AddTrack(MakeTrack(Ch(0, 0x90, 60, 100)));
    twoTracks.AddTrack(MakeTrack(Ch(0, 0x91, 60, 100)));
    twoTracks.header.format = 0;
    EXPECT_FALSE(twoTracks.Explode());
    EXPECT_EQ(twoTracks.GetTrackCount(), 2u);
}

TEST(MidiFileExplode, CopiesSysexDataWhole) {
    // An escape event carrying a whole message F0 .. F7 must keep its first byte.
    CMidiFile file;
    // The third argument is the status F7, so the F0 at the start of the data is content. Taking
    // it for a second status byte would shorten the message. As it belongs to no channel, the
    // event ends up in the first track.
    file.AddTrack(MakeTrack(SysexEv(0, Bytes({0xF0, 0x43, 0x10, 0xF7}), 0xF7), Ch(0, 0x90, 1, 2)));
    ASSERT_TRUE(file.Explode());
    const CMidiFileTrack& track = *file.GetTrack(0);
    const auto data = track.GetData(*track.GetEvent(0));
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), Bytes({0xF0, 0x43, 0x10, 0xF7}));
    EXPECT_EQ(track.GetEvent(0)->status, 0xF7);
}

// The counterpart of ReadVarLen; the return value is the number of bytes written.
TEST(MidiFileWriter, VariableLengthQuantities) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // Four bytes hold 28 bits, so (1 << 28) - 1 is the largest value written whole. For 1 << 28
    // the bits that are left are 0, but the length is still four bytes: 80 80 80 00.
    const Case cases[] = {
        {0, BytesOf("00")},
        {127, BytesOf("7F")},
        {128, BytesOf("81 00")},
        {65535, BytesOf("83 FF 7F")},
        {(1u << 28) - 1, BytesOf("FF FF FF 7F")},
        {1u << 28, BytesOf("80 80 80 00")}, // bits from 28 up are dropped
    };
    for (const Case& c : cases) {
        CByteBuffer buffer;
        EXPECT_EQ(WriteVarLen(buffer, c.value), c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(buffer.Bytes().begin(), buffer.Bytes().end()), c.bytes)
            << c.value;
    }
}

// Write sets format and track count from the tracks present: one track makes format 0, three make
// format 1. The division is written as it stands, including the top bit that marks timing in
// frames.
TEST(MidiFileWriter, HeaderFollowsTheTracks) {
    CMidiFile file;
    file.header.format = 1;
    file.header.division = 0x8000 | 96;
    file.AddTrack(MakeTrack());
    // Set to 1 again after the track was added, so that it must be Write that brings it to 0. The
    // 14 bytes compared are the 8 of the chunk head and the 6 of the header data.
    file.header.format = 1;
    auto bytes = file.Write();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), Header(0, 1, 0x8000 | 96));
    file.AddTrack(MakeTrack());
    file.AddTrack(MakeTrack());
    bytes = file.Write();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), Header(1, 3, 0x8000 | 96));
}

// The chunk holds valid header data under a foreign id. Neither the id nor the division 96 may
// stay in the object: writing afterwards gives the header of an empty file.
TEST(MidiFileWriter, AFailedReadLeavesNoOtherChunkIdInTheHeader) {
    CMidiFile file;
    EXPECT_FALSE(file.Read(Chunk("XFIH", BytesOf("2'1 2'1 2'96"))).isMidiFile);
    EXPECT_EQ(file.Write(), Header(0, 0, 0));
}

// The second Note on leaves out its status because it equals the one before. After the meta event
// 90 is written in full again, although the reader here would manage without it. C1 is a new
// status and is written too.
TEST(MidiFileWriter, TrackBytesWithRunningStatus) {
    CMidiFile file;
    file.header.division = 96;
    file.AddTrack(MakeTrack(Ch(0, 0x90, 0x3C, 0x40), Ch(96, 0x90, 0x3C, 0x00), MetaEv(0, 0x2F),
                            Ch(0, 0x90, 0x3E, 0x40), Ch(0, 0xC1, 0x05)));
    const auto bytes = file.Write();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 14, bytes.end()),
              Chunk("MTrk", BytesOf("v0 90 3C 40  v96 3C 00  v0 FF 2F v0  v0 90 3E 40  v0 C1 05")));
}

// The chunk states 2 bytes and holds 4. After reading, length is the stated 2; Write works out the
// real size, puts it into the file and stores it in the track as well.
TEST(MidiFileWriter, WrongStatedLengthIsCorrected) {
    auto file = ReadSmf(Join({Header(0, 1, 96), Chunk("MTrk", kEndOfTrack, 2)}));
    ASSERT_EQ(file->GetTrackCount(), 1u);
    EXPECT_EQ(file->GetTrack(0)->length, 2u);
    const auto bytes = file->Write();
    EXPECT_EQ(file->GetTrack(0)->length, 4u);
    EXPECT_EQ(bytes, Join({Header(0, 1, 96), Chunk("MTrk", kEndOfTrack)}));
}

// Byte equality holds because the source already follows the writer's habits: running status
// straight after a channel event, a full status after a sysex, and lengths in their shortest form.
TEST(MidiFileWriter, ReadBackGivesTheSameBytes) {
    const auto original =
        Join({Header(1, 2, 480),
              Chunk("MTrk", BytesOf(R"(v0 FF 03 v2 "AB"  v0 FF 51 v3 3'500000  v0 FF 2F v0)")),
              Chunk("MTrk", BytesOf("v0 90 3C 40  v480 3C 00  v0 F0 v3 43 10 F7  v0 E0 00 40 "
                                    " v0 FF 2F v0"))});
    EXPECT_EQ(ReadSmf(original)->Write(), original);
}

TEST(MidiFileWriter, WriteFailureReachesTheCaller) {
    CMidiFile file;
    file.AddTrack(MakeTrack(MetaEv(0, 0x2F)));
    TempDir dir;
    const std::string path = dir.File("limited.mid");
    std::string message;
    {
        // The file would take 26 bytes: 14 of header, 8 of chunk head and 4 of event, so writing
        // stops at the limit of 10. The block keeps the limit to the Save call alone.
        const FileSizeLimit limit(10);
        EXPECT_FALSE(file.Save(path, message));
    }
    EXPECT_EQ(message, "Can't write file \"" + path + "\": File too large\n");
}

// Comparing what both objects write covers events, times and header in one step.
TEST(MidiFileWriter, SaveAndLoadRoundTripThroughAFile) {
    TempDir dir;
    CMidiFile file;
    file.header.division = 192;
    file.AddTrack(MakeTrack(Ch(0, 0x90, 60, 100), Ch(192, 0x80, 60, 64), MetaEv(0, 0x2F)));
    std::string message;
    ASSERT_TRUE(file.Save(dir.File("a.mid"), message)) << message;
    CMidiFile back;
    EXPECT_TRUE(back.Load(dir.File("a.mid")).IsGood());
    EXPECT_EQ(back.Write(), file.Write());
    EXPECT_EQ(back.GetDivision(), 192);
}

TEST(MidiFile, DataAddedToACopyLeaveTheFileRead) {
    const auto file = ReadSmf(OneTrackFile(R"(v0 FF 03 v2 "AB")"));
    // Taken before the copy is made. Comparing the pointers later shows even a move that would
    // leave the contents equal, and a move would leave views like this one dangling.
    const auto data = file->GetTrack(0)->GetData(*file->GetTrack(0)->GetEvent(0));
    CMidiFile copy;
    copy.CopyFrom(*file);
    copy.GetTrack(0)->AddEvent(TextEv(0, 6, "Verse"));
    // The bytes the file read refers to stay where they are.
    EXPECT_EQ(file->GetTrack(0)->GetData(*file->GetTrack(0)->GetEvent(0)).data(), data.data());
    std::string name;
    EXPECT_TRUE(copy.GetFirstTrackName(name));
    EXPECT_EQ(name, "AB");
    // Asks for the first text of meta type 6, counted from 0. The copy must find both the data it
    // took over and the data added to it.
    EXPECT_TRUE(copy.GetTrack(0)->GetMetaText(name, 6, 0));
    EXPECT_EQ(name, "Verse");
    EXPECT_EQ(file->GetTrack(0)->GetEventCount(), 1u);
    EXPECT_TRUE(file->GetFirstTrackName(name));
    EXPECT_EQ(name, "AB");
}

// Clearing the source's events must not reach the copy. Fields outside the event list, such as
// deviceTrack and the division, have to be copied too.
TEST(MidiFile, CopyFromIsDeep) {
    CMidiFile file;
    file.header.division = 120;
    file.AddTrack(
        MakeTrack(Ch(5, 0x90, 60, 100), SysexEv(1, Bytes({0x43, 0xF7})), TextEv(2, 6, "Verse")));
    file.GetTrack(0)->deviceTrack = 3;
    CMidiFile copy;
    copy.CopyFrom(file);
    file.GetTrack(0)->events.clear();
    ASSERT_EQ(copy.GetTrackCount(), 1u);
    EXPECT_EQ(copy.GetTrack(0)->GetEventCount(), 3u);
    EXPECT_EQ(copy.GetTrack(0)->deviceTrack, 3u);
    EXPECT_EQ(copy.GetDivision(), 120);
    ASSERT_NE(copy.GetTrack(0)->FindEvent(CMidiFileEvent::Sysex, 0), nullptr);
    // The index counts from 0 among events of the kind asked for, so past the single sysex the
    // result is null.
    EXPECT_EQ(copy.GetTrack(0)->FindEvent(CMidiFileEvent::Sysex, 1), nullptr);
}

// The MIDI file may be wrapped in a RIFF container. The reader has to walk its chunks to "data"
// and read from there; chunks before and after it are passed over.
TEST(MidiFileReader, ARiffMidiFileIsReadThroughItsDataChunk) {
    const std::vector<uint8_t> smf = OneTrackFile(R"(v0 90 3C 40  v0 FF 03 v1 "N"  v0 FF 2F v0)");
    // RIFF lengths are little-endian, unlike those of MIDI chunks. Only the low 16 bits are
    // written, enough for lengths up to 65535: 300 gives 2C 01 00 00.
    auto little = [](size_t n) {
        return Bytes({static_cast<int>(n & 0xFF), static_cast<int>(n >> 8 & 0xFF), 0, 0});
    };
    // An odd chunk before the data, padded, and an INFO list after it.
    const std::vector<uint8_t> body =
        Join({BytesOf(R"("RMID" "JUNK")"), little(3), BytesOf("01 02 03 00"), BytesOf(R"("data")"),
              little(smf.size()), smf, BytesOf(R"("LIST" 04 00 00 00 "INFO")")});
    const std::vector<uint8_t> riff = Join({BytesOf(R"("RIFF")"), little(body.size()), body});
    CMidiFile file;
    const CMidiReadResult result = file.Read(riff);
    EXPECT_TRUE(result.IsGood()) << result.message;
    ASSERT_EQ(file.GetTrackCount(), 1u);
    std::string name;
    EXPECT_TRUE(file.GetFirstTrackName(name));
    EXPECT_EQ(name, "N");
    EXPECT_EQ(file.GetTrack(0)->GetEventCount(), 3u);
    // A container without a data chunk holds no MIDI file, even when its type is RMID.
    CMidiFile none;
    EXPECT_FALSE(none.Read(BytesOf(R"("RIFF" 04 00 00 00 "RMID")")).isMidiFile);
}
