/*
 * Compares the text listing of MIDI data with literal expected strings, from a single event up to
 * a file on disk. Single events pass through DumpOf into a fresh CMidiDumpSink; tracks, headers
 * and files are listed by their own Dump methods or by BuildMidiTrackDump, BuildMidiFileDump and
 * DumpMidiFile. The strings spell out column padding and \r\n line ends, so a change of layout
 * fails here first. Where a file is read on the way, the CMidiReadResult is checked beside the
 * text, because a listing can be cut off or empty for a reason only its message tells.
 */
#include "midifile/MidiFileDump.h"

#include "midifile/MidiFile.h"
#include "model/MidiNames.h"
#include "streams/Format.h"
#include "tests/midifile/SmfBuilder.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

// The event does not carry its bytes: they are handed to Dump beside it, here from the helper's
// pair instead of from a track. A new sink for each call keeps lines of earlier cases out of the
// result.
std::string DumpOf(const CMidiFileEventWithData& made) {
    CMidiDumpSink sink;
    made.event.Dump(sink, made.data);
    return sink.text.GetText();
}

// Fills with blanks up to the column width; a longer line would be cut, not kept. The hex column
// is 57 wide: 8 digits of offset, a blank and 16 times 3 for the bytes. The text column is 21
// wide, 16 characters and 5 blanks.
std::string Pad(std::string line, size_t width) {
    line.resize(width, ' ');
    return line;
}

} // namespace

// The time is printed as eight hex digits, so 0x60 gives 00000060. Note, program and controller
// names are asked from the model's own functions, so renaming one there does not break this test;
// only their place in the line is fixed.
TEST(MidiFileDump, ChannelEventLines) {
    struct Case {
        CMidiFileEventWithData event;
        std::string line;
    };
    // Messages with one data byte, such as C1 05, get three more blanks so that the description
    // starts in the same column as after 90 3C 64. Pitch bend and aftertouch have nothing to name,
    // yet their lines keep the trailing blanks.
    Case cases[] = {
        {Ch(0x60, 0x90, 0x3C, 0x64),
         std::string("00000060 Midi 90 3C 64   Note on          ") + NoteName(0x3C) + "\r\n"},
        {Ch(0, 0xC1, 0x05),
         std::string("00000000 Midi C1 05      Program change   ") + ProgramName(5) + "\r\n"},
        {Ch(0, 0xB0, 0x07, 0x64),
         std::string("00000000 Midi B0 07 64   Control change   ") + ControllerName(7) + "\r\n"},
        {Ch(0x12, 0xE3, 0x00, 0x40), "00000012 Midi E3 00 40   Pitch bend       \r\n"},
        {Ch(0, 0xD0, 0x33), "00000000 Midi D0 33      Aftertouch       \r\n"},
        {Ch(0, 0xA0, 0x3C, 0x10),
         std::string("00000000 Midi A0 3C 10   Poly aftertouch  ") + NoteName(0x3C) + "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DumpOf(c.event), c.line);
}

// The size and the hex rows count the status byte F0, which is not part of the event's data: 5
// data bytes are listed as 6. The maker's name is found from the first data byte, 43 or 41 here.
TEST(MidiFileDump, SysexLines) {
    const std::string yamaha = DumpOf(SysexEv(0, Bytes({0x43, 0x10, 0x4C, 0x00, 0xF7})));
    EXPECT_EQ(yamaha, "00000000 Yamaha Sysex 6 bytes\r\n" + Pad("00000000 F0 43 10 4C 00 F7", 57) +
                          Pad(".C.L..", 21) + "\r\n");

    // Bytes 41 to 54 hex. With F0 in front they are 21, which fills one row of 16 and leaves 5 for
    // a second row, whose offset 00000010 is hex as well.
    std::vector<uint8_t> twenty(20);
    for (int i = 0; i < 20; ++i)
        twenty[static_cast<size_t>(i)] = static_cast<uint8_t>(0x41 + i);
    const std::string two = DumpOf(SysexEv(0x10, twenty));
    EXPECT_EQ(two, "00000010 Roland Sysex 21 bytes\r\n" +
                       Pad("00000000 F0 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F", 57) +
                       Pad(".ABCDEFGHIJKLMNO", 21) + "\r\n" + Pad("00000010 50 51 52 53 54", 57) +
                       Pad("PQRST", 21) + "\r\n");
    // Without data there is no maker byte to look up, so the name is <unknown>, but the row with
    // the lone F0 is still printed.
    EXPECT_EQ(DumpOf(SysexEv(0, {})), "00000000 <unknown> Sysex 1 bytes\r\n" +
                                          Pad("00000000 F0", 57) + Pad(".", 21) + "\r\n");
}

// Covers the decoded text of meta events, above all with data that are missing, short or out of
// range. Such data must still give one well-formed line.
TEST(MidiFileDump, MetaEventLines) {
    struct Case {
        int type;
        std::vector<uint8_t> data;
        std::string text; // after the prefix
    };
    // Tempo is 60000000 divided by the three-byte number, rounded: 0A 2C 2B is 666667 and gives
    // 90. A zero tempo shows 120 instead of dividing by it. FD in a key signature is -3, three
    // flats, while 8 is past the seven sharps there can be. The 03 in a time signature is a power
    // of two, hence 6/8. A lone sequence byte 01 counts as the high byte, 256, and missing SMPTE
    // fields count as 0. Sizes in hex dumps include the FF.
    const Case cases[] = {
        {0x51, Bytes({0x07, 0xA1, 0x20}), "Set tempo: 120 BPM (500000 uSec PQN)\r\n"},
        {0x51, Bytes({0x00, 0x00, 0x00}), "Set tempo: 120 BPM (0 uSec PQN)\r\n"},
        {0x51, Bytes({0x0A, 0x2C, 0x2B}), "Set tempo: 90 BPM (666667 uSec PQN)\r\n"},
        {0x51, Bytes({0x07, 0xA1}), "Set tempo: <no data>\r\n"},
        {0x51, {}, "Set tempo: <no data>\r\n"},
        {0x59, Bytes({0xFD, 0x01}), "Key signature: E-Flat minor\r\n"},
        {0x59, Bytes({0x08, 0x00}), "Key signature: <invalid> major\r\n"},
        {0x59, {}, "Key signature: <no data>\r\n"},
        {0x58, Bytes({0x06, 0x03, 0x18, 0x08}), "Time signature: 6/8 24 8\r\n"},
        {0x58, {}, "Time signature: <no data>\r\n"},
        {0x01, Bytes({'a', 0, 'b'}), "Text: a b\r\n"},
        // Control bytes never reach a terminal or break the line; the rest stays as it is.
        {0x03, Bytes({0x1B, '[', '2', 'J', 'B', 'a', 's', 's'}), "Name: \\x1B[2JBass\r\n"},
        {0x06, Bytes({'A', '\n', '\t', 0x7F, 0x80, 0xE9, '~'}),
         "Marker: A\\x0A\\x09\\x7F\x80\xE9~\r\n"},
        {0x06, {}, "Marker: <no data>\r\n"},
        {0x07, Bytes({'C', 'u', 'e'}), "Cue point: Cue\r\n"},
        {0x00, Bytes({0x00, 0x05}), "Sequence number: 5\r\n"},
        {0x00, Bytes({0x01}), "Sequence number: 256\r\n"},
        {0x54, Bytes({0x60, 0x01, 0x02, 0x03, 0x04}), "SMPTE Offset: 96:01:02:03:4\r\n"},
        {0x54, Bytes({0x01, 0x02}), "SMPTE Offset: 01:02:00:00:0\r\n"},
        {0x54, {}, "SMPTE Offset: <no data>\r\n"},
        {0x20, Bytes({0x09}), "MIDI Channel: 9\r\n"},
        {0x21, {}, "MIDI Port: 0\r\n"},
        {0x2F, {}, "End of track\r\n"},
        {0x09, Bytes({1, 2, 3, 4}),
         " size 5 bytes\r\n" + Pad("00000000 FF 01 02 03 04", 57) + Pad(".....", 21) + "\r\n"},
        {0x7F, Bytes({0x41}),
         "Sequencer specific: size 2 bytes\r\n" + Pad("00000000 FF 41", 57) + Pad(".A", 21) +
             "\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DumpOf(MetaEv(0x20, c.type, c.data)),
                  Format("00000020 Meta Event %02X   ", c.type) + c.text);
    }
}

// The flags must be set before Dump runs. A silenced event leaves no trace, not even an empty
// line, so the meta event is the whole text.
TEST(MidiFileDump, SinkFlagsSilenceEventKinds) {
    auto track = MakeTrack(Ch(0, 0x90, 60, 1), SysexEv(0, {}), MetaEv(0, 0x2F));
    CMidiDumpSink sink;
    sink.dumpChannelEvents = false;
    sink.dumpSysexEvents = false;
    track->Dump(sink);
    EXPECT_EQ(sink.text.GetText(), "00000000 Meta Event 2F   End of track\r\n");
}

// Fixes the headings and blank lines around the events. The second track has no End of Track; it
// is listed like the first and the result is still good.
TEST(MidiFileDump, WholeFileDumpFromDisk) {
    TempDir dir;
    const std::string path = dir.File("small.mid");
    WriteFile(path, Join({Header(1, 2, 96), Chunk("MTrk", BytesOf("v0 FF 2F v0")),
                          Chunk("MTrk", BytesOf("v0 90 3C 64"))}));
    CMidiReadResult result;
    const std::string text = BuildMidiFileDump(path, result).GetText();
    EXPECT_EQ(text, "\r\nDumping file: " + path +
                        "\r\n\r\nHeader\r\n======\r\nSMF type: 1\r\nNumber of tracks: 2\r\nTicks "
                        "per quarter note: 96\r\n\r\nTrack 1\r\n========\r\n00000000 Meta Event 2F "
                        "  End of track\r\n\r\nTrack 2\r\n========\r\n00000000 Midi 90 3C 64   "
                        "Note on          " +
                        NoteName(0x3C) + "\r\n");
    EXPECT_TRUE(result.IsGood()) << result.message;
    const CTextBuffer finished = BuildMidiFileDump(path, result);
    // GetSize counts the closing 0 byte, which GetText above does not show.
    EXPECT_EQ(finished.GetData()[finished.GetSize() - 1], 0); // closed for the text view
}

// A division with its top bit clear is ticks per quarter note, 0x7FFF being the largest. With the
// bit set, the high byte is a negative frame rate and the low byte the ticks per frame: 0xE728 is
// -25 and 40. A rate of -29 stands for 29.97.
TEST(MidiFileDump, TheHeaderOfAFileTimedInFramesNamesFramesAndTicks) {
    const struct {
        uint16_t division;
        const char* lines;
    } cases[] = {
        {96, "Ticks per quarter note: 96\r\n"},
        {0x7FFF, "Ticks per quarter note: 32767\r\n"},
        {0xE728, "Frames per second: 25\r\nTicks per frame: 40\r\n"}, // -25, 40
        {0xE850, "Frames per second: 24\r\nTicks per frame: 80\r\n"},
        {0xE302, "Frames per second: 29.97 (drop frame)\r\nTicks per frame: 2\r\n"},
        {0xE250, "Frames per second: 30\r\nTicks per frame: 80\r\n"},
    };
    for (const auto& c : cases) {
        CMidiFileHeader header;
        header.format = 1;
        header.trackCount = 2;
        header.division = c.division;
        CMidiDumpSink sink;
        header.Dump(sink);
        EXPECT_EQ(sink.text.GetText(),
                  std::string("\r\nHeader\r\n======\r\nSMF type: 1\r\nNumber of tracks: 2\r\n") +
                      c.lines);
    }
}

// Listing while reading and listing a file already read must agree in text and message, or the two
// ways would show different things for one file. The bytes mix a name holding a 0, a sysex,
// running status, a foreign chunk and a last track that claims 12 bytes but has 9.
TEST(MidiFileDump, TheListingMadeWhileReadingIsTheListingOfTheFileRead) {
    const auto bytes =
        Join({Header(1, 3, 96),
              Chunk("MTrk", BytesOf(R"(v0 FF 03 v2 "A" 00  v0 F0 v2 43 F7  v0 90 3C 40  v16 3E 40
                                  v0 FF 2F v0)")),
              Chunk("XFIH", BytesOf("01 02")),
              Chunk("MTrk", BytesOf("v0 C1 05  v0 FF 51 v3 07 A1"), 12)}); // cut short in the tempo
    CMidiFile file;
    const CMidiReadResult kept = file.Read(bytes);
    CMidiDumpSink whole;
    file.Dump(whole);
    CMidiDumpSink streamed;
    const CMidiReadResult read = DumpMidiFile(bytes, streamed);
    EXPECT_EQ(streamed.text.GetText(), whole.text.GetText());
    EXPECT_EQ(read.message, kept.message);
    // The header names 3 tracks and only 2 are there, but the cut track is the one thing reported.
    EXPECT_EQ(read.message, "The file ends early: track 2 is cut short\n");
}

// The file could be opened, so its path is listed before the reader turns the contents down.
TEST(MidiFileDump, NotAMidiFileListsOnlyItsPath) {
    TempDir dir;
    const std::string path = dir.File("text.mid");
    WriteFile(path, BytesOf(R"("hello you")"));
    CMidiReadResult result;
    EXPECT_EQ(BuildMidiFileDump(path, result).GetText(), "\r\nDumping file: " + path + "\r\n");
    EXPECT_FALSE(result.isMidiFile);
    EXPECT_EQ(result.message, "Not a Standard MIDI File\n");
}

// When the file can't be opened, even the path heading is left out; the reason is in the message
// alone.
TEST(MidiFileDump, AMissingFileListsNothingAndSaysWhy) {
    TempDir dir;
    CMidiReadResult result;
    EXPECT_EQ(BuildMidiFileDump(dir.File("none.mid"), result).GetText(), "");
    EXPECT_FALSE(result.isMidiFile);
    EXPECT_EQ(result.message,
              "Can't open file \"" + dir.File("none.mid") + "\": No such file or directory\n");
}

// A single track is listed without the blank line, number and underline it gets within a whole
// file.
TEST(MidiFileDump, TrackDumpHasNoHeading) {
    auto track = MakeTrack(MetaEv(0, 0x2F));
    const CTextBuffer text = BuildMidiTrackDump(*track);
    EXPECT_EQ(text.GetText(), "00000000 Meta Event 2F   End of track\r\n");
}
