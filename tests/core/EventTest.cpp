/*
 * Checks the byte form of a track's events in both directions: ParseEvent reads one event at a
 * position and moves the position and the running time on, and WriteImage puts the event back into
 * bytes. The top bit of the first byte says whether two time bytes follow, lowest first; without
 * them the event takes the running time. The cases cover the kinds of event, the end of a track,
 * input that breaks off and values too wide for their bits.
 */
#include "model/Mmt8Event.h"
#include "streams/ByteBuffer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* what;
    std::vector<uint8_t> bytes;
    CMmt8Event expected; // time and hasTime as read with a running time of 0x0100
};

using test::At;

// The braces hold two pointers, so the vector is built from the range between them and not from
// two elements.
std::vector<uint8_t> Written(const CMmt8Event& event) {
    CByteBuffer buffer;
    event.WriteImage(buffer);
    return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
}

} // namespace

TEST(Event, ReadsAndWritesEveryKind) {
    const ParseCase cases[] = {
        {"note without a time", test::Bytes({0x3C, 0x40, 0x00, 0x00, 0x60}),
         At(CMmt8Event::Note(0, 60, 0x40, 96), 0x0100, false)},
        {"control with a time", test::Bytes({0x87, 0x60, 0x00, 0xC0, 0x01, 0x00, 0x00}),
         At(CMmt8Event::Control(1, 7, 0x40), 96, true)},
        {"program", test::Bytes({0x7A, 0x85, 0x03, 0x00, 0x00}),
         At(CMmt8Event::Program(3, 5), 0x0100, false)},
        {"aftertouch", test::Bytes({0x7B, 0xFF, 0x0F, 0x00, 0x00}),
         At(CMmt8Event::Aftertouch(15, 127), 0x0100, false)},
        {"pitch bend at the centre", test::Bytes({0xFC, 0x00, 0x00, 0x80, 0x02, 0x00, 0x40}),
         At(CMmt8Event::PitchBend(2, 0x4000), 0, true)},
        {"sysex with an empty third slot", test::Bytes({0x7D, 0x81, 0x7F, 0x00, 0x80}),
         At(CMmt8Event::Sysex(0x01, 0x7F, 0x80), 0x0100, false)},
        {"controller 121, the last one the encoding has",
         test::Bytes({0x79, 0x80, 0x00, 0x00, 0x00}),
         At(CMmt8Event::Control(0, 121, 0), 0x0100, false)},
    };
    for (const ParseCase& c : cases) {
        // Position and running time go in and come out, so a caller can walk a track by passing
        // the same two variables again. Here they must end behind the last byte and at the event's
        // own time: the time bytes 0x60 0x00 give 96.
        size_t position = 0;
        uint16_t running = 0x0100;
        const auto event = ParseEvent(c.bytes, position, running);
        ASSERT_TRUE(event.has_value()) << c.what;
        EXPECT_EQ(*event, c.expected) << c.what;
        EXPECT_EQ(position, c.bytes.size()) << c.what;
        EXPECT_EQ(running, c.expected.time) << c.what;
        EXPECT_EQ(Written(*event), c.bytes) << c.what;
    }
}

TEST(Event, TheEndMarkerAndReservedKindsEndTheTrack) {
    // The marker yields no event but is consumed whole, so the position goes to 7.
    const auto marker = test::Bytes({0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00});
    size_t position = 0;
    uint16_t running = 0;
    EXPECT_FALSE(ParseEvent(marker, position, running).has_value());
    EXPECT_EQ(position, 7u);

    for (uint8_t kind : {0x7E, 0x7F, 0xFE}) {
        const auto bytes = test::Bytes({kind, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00});
        position = 0;
        EXPECT_FALSE(ParseEvent(bytes, position, running).has_value());
        EXPECT_EQ(position, (kind & 0x80) ? 3u : 1u) << "behind the kind byte and its time";
    }
}

TEST(Event, NeverReadsPastTheBytesItIsGiven) {
    // Each vector is exactly as long as shown, so a read beyond would be caught by the
    // sanitizer build.
    for (const auto& bytes :
         {test::Bytes({0x3C, 0x40, 0x00, 0x00}), test::Bytes({0x87, 0x60, 0x00, 0xC0, 0x01, 0x00}),
          test::Bytes({0x80}), test::Bytes({})}) {
        size_t position = 0;
        uint16_t running = 0;
        // An event that breaks off leaves the position where it was, so a caller can tell it from
        // an end marker, which moves it.
        EXPECT_FALSE(ParseEvent(bytes, position, running).has_value());
        EXPECT_EQ(position, 0u);
    }
}

TEST(Event, ChannelsAndVelocitiesAreCutToTheirBitsWhenWritten) {
    // Channels keep four bits and a note's velocity seven: 0x13 is written as 3 and 0xC0 as 0x40.
    // A note's duration goes out high byte first, unlike times and pitch bends, so 0x1234 gives
    // 0x12 0x34.
    const struct {
        CMmt8Event event;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {CMmt8Event::Note(0x13, 60, 0xC0, 0x1234), test::Bytes({0x3C, 0x40, 0x03, 0x12, 0x34})},
        {CMmt8Event::Note(0x93, 0xBC, 0x7F, 0x0001), test::Bytes({0x3C, 0x7F, 0x03, 0x00, 0x01})},
        {CMmt8Event::Control(0x1F, 7, 0xC5), test::Bytes({0x07, 0xC5, 0x0F, 0x00, 0x00})},
        {CMmt8Event::Program(0x21, 0x85), test::Bytes({0x7A, 0x85, 0x01, 0x00, 0x00})},
        {CMmt8Event::Aftertouch(0x10, 0xFF), test::Bytes({0x7B, 0xFF, 0x00, 0x00, 0x00})},
        {CMmt8Event::PitchBend(0x35, 0xABCD), test::Bytes({0x7C, 0x80, 0x05, 0xCD, 0xAB})},
        {CMmt8Event::Sysex(0xF0, 0xF7, 0x80), test::Bytes({0x7D, 0xF0, 0xF7, 0x00, 0x80})},
        {At(CMmt8Event::Sysex(1, 2, 3), 0x1234, true),
         test::Bytes({0xFD, 0x34, 0x12, 0x81, 0x02, 0x00, 0x03})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.event), c.bytes) << "type " << c.event.GetType();
    // Controllers from 122 on share their codes with other kinds, 122 being 0x7A, the code of a
    // program change, so nothing is written for them.
    EXPECT_FALSE(CMmt8Event::Control(0, 122, 0).IsEncodable());
    EXPECT_TRUE(Written(CMmt8Event::Control(0, 127, 0)).empty());
}
