/*
 * Checks the text listing of a track and the name lookups for notes, programs and controllers.
 * Listing turns a list of events into a track, runs BuildTrackDump on it and returns the text, so
 * a listing test is one comparison with kHeader plus the expected lines. The name lookups are
 * called directly, with no track involved.
 */
#include "model/TrackDump.h"
#include "model/MidiNames.h"
#include "model/Mmt8Document.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const char kHeader[] = "Time Ch Type Data\r\n----------------------------\r\n";

using test::At;

std::string Listing(std::vector<CMmt8Event> events) {
    CMmt8Track track;
    track.events = std::move(events);
    const CTextBuffer text = BuildTrackDump(track);
    // GetSize counts the terminator, so the last element is the zero byte and not the final line
    // feed.
    EXPECT_EQ(text.GetData()[text.GetSize() - 1], 0) << "closed with a zero byte";
    return text.GetText();
}

} // namespace

TEST(TrackDump, AnEmptyTrackIsTheHeaderAlone) {
    EXPECT_EQ(Listing({}), kHeader);
}

TEST(TrackDump, OneLinePerEventKind) {
    // An event given false shares the time of the one before it and leaves the time column blank.
    // The number behind a pitch bend is the raw value less 0x4000: 0x2000 gives 8192 - 16384 =
    // -8192, and 0x7F7F gives 32639 - 16384 = 16255.
    EXPECT_EQ(Listing({At(CMmt8Event::Note(0, 60, 0x64, 0x30), 0x60, true),
                       At(CMmt8Event::Control(1, 3, 0x7F), 0x60, false),
                       At(CMmt8Event::Control(1, 121, 0), 0x61, true),
                       At(CMmt8Event::Program(2, 21), 0x61, false),
                       At(CMmt8Event::Aftertouch(3, 0x40), 0x62, true),
                       At(CMmt8Event::PitchBend(4, 0x2000), 0x63, true),
                       At(CMmt8Event::PitchBend(4, 0x7F7F), 0x64, true),
                       At(CMmt8Event::Sysex(0x41, 0x10, 0x80), 0xABCD, true)}),
              std::string(kHeader) + "0060 00 NOTE 3C 64 0030  C3\r\n"
                                     "     01 CTRL 03 7F       CC#3\r\n"
                                     "0061 01 CTRL 79 00       All Controllers Off\r\n"
                                     "     02 PROG 15          Accoridan\r\n"
                                     "0062 03 ATCH 40\r\n"
                                     "0063 04 PTCH 2000 -8192\r\n"
                                     "0064 04 PTCH 7F7F 16255\r\n"
                                     "ABCD    SYSX 41 10 80\r\n");
}

TEST(TrackDump, NameTables) {
    // Octaves start at -2, twelve notes each: 66 is 5 * 12 + 6, so F# in octave 5 - 2 = 3.
    // Controllers 23 and 60 have no name and fall back to CC# and the number.
    struct {
        uint8_t number;
        const char* note;
        const char* program;
        const char* controller;
    } cases[] = {
        {0, "C-2", "Acoustic Grand", "Bank Select"},
        {1, "C#-2", "Bright Acoustic", "Modulation Wheel"},
        {17, "F-1", "Percussive Organ", "General Purpose Slider 2"},
        {23, "B-1", "Tango Accordian", "CC#23"},
        {60, "C3", "French Horn", "CC#60"},
        {66, "F#3", "Tenor Sax", "Sustenuto Pedal (on/off)"},
        {77, "F4", "Skakuhachi", "Sound Control 8"},
        {83, "B4", "Lead 4 (chiff)", "General Purpose Button 4 (on/off)"},
        {92, "G#5", "Pad 5 (bowed)", "Tremulo Level"},
        {127, "G8", "Gunshot", "Poly Operation"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(NoteName(c.number), c.note);
        EXPECT_STREQ(ProgramName(c.number), c.program);
        EXPECT_STREQ(ControllerName(c.number), c.controller);
    }
    EXPECT_STREQ(ProgramName(24), "Acoustic Guitar(nylon)");
}
