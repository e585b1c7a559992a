// The dumps the device's own firmware sent: what they decode to, and that encoding them again
// gives the device's bytes.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "model/SevenBitPacking.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class FirmwareDump : public ::testing::Test {
protected:
    // A failed load is reported but does not stop the test, which then goes on with whatever the
    // document holds.
    CMmt8Document Load(const std::string& name) {
        CMmt8Document document;
        std::string message;
        EXPECT_TRUE(LoadSysexFile(document, test::FirmwareDump(name), message)) << message;
        return document;
    }
};

// The image inside a dump file, unpacked as the reader does.
std::vector<uint8_t> ImageOf(const std::vector<uint8_t>& dump,
                             PackingPath path = GetPackingPath()) {
    // The packed bytes lie between the first 5 bytes of the file and its last one, so there are
    // size - 6 of them; count is one less, while the span passed on covers them all.
    const size_t count = dump.size() - 7;
    // Sized for the largest result first, then cut to the number of bytes Unpack7Bit says it
    // wrote.
    std::vector<uint8_t> image(GetUnpackedSize(count));
    image.resize(Unpack7Bit(path, std::span(dump).subspan(5, count + 1), count, image.data()));
    return image;
}

CMmt8Event Note(uint16_t time, uint8_t channel, uint8_t note, uint8_t velocity, uint16_t duration) {
    // The factory takes no time, so time and hasTime are set here; comparing events takes both
    // into account.
    CMmt8Event event = CMmt8Event::Note(channel, note, velocity, duration);
    event.time = time;
    event.hasTime = true;
    return event;
}

} // namespace

TEST_F(FirmwareDump, EmptyMemoryHoldsOnlySong99) {
    const CMmt8Document document = Load("A-empty.syx");
    for (const CMmt8Part& part : document.parts)
        EXPECT_TRUE(part.IsEmpty());
    for (const CMmt8Song& song : document.songs)
        EXPECT_EQ(song, CMmt8Song());
    // Even without any events the image has a fixed part, which includes the two pointer tables.
    EXPECT_EQ(document.GetImageSize(), 530u);
}

TEST_F(FirmwareDump, ContentDecodesToWhatWasRecorded) {
    // Both dumps hold the same music and differ in one setting, the channel of the first track.
    for (const char* name : {"B-content.syx", "F-channels.syx"}) {
        const CMmt8Document document = Load(name);
        const CMmt8Part& bass = document.parts[0];
        EXPECT_EQ(bass.name, "BASS+LEAD  00");
        EXPECT_EQ(bass.beatCount, 4u);
        EXPECT_EQ(bass.tracks[0].events,
                  (std::vector<CMmt8Event>{Note(0, 0, 60, 100, 49), Note(96, 0, 64, 90, 49),
                                           Note(192, 0, 67, 80, 49)}));
        EXPECT_EQ(bass.tracks[0].channel, std::string(name) == "F-channels.syx" ? 2 : 0);
        const auto& track2 = bass.tracks[1].events;
        // Must stop the test on failure, since the lines below index the events.
        ASSERT_EQ(track2.size(), 3u);
        EXPECT_EQ(track2[0], Note(0, 1, 48, 110, 174));
        EXPECT_EQ(track2[1].GetType(), kPitchBendEvent);
        EXPECT_EQ(track2[1].time, 288);
        // This and the value 0x4000 below are larger than 0x3FFF, the highest 14-bit bend, so
        // GetBend does not return the two data bytes joined into one 14-bit number.
        EXPECT_EQ(track2[1].GetBend(), 0x5000);
        EXPECT_EQ(track2[2].time, 307);
        EXPECT_EQ(track2[2].GetBend(), 0x4000);

        const CMmt8Part& second = document.parts[1];
        // The leading space is part of the name and survives decoding.
        EXPECT_EQ(second.name, " NO PART NAME");
        EXPECT_EQ(second.beatCount, 2u);
        const auto& events = second.tracks[0].events;
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].GetNote(), 72);
        EXPECT_EQ(events[0].GetVelocity(), 127);
        EXPECT_EQ(events[1].GetType(), kControlEvent);
        EXPECT_EQ(events[1].time, 48);
        EXPECT_EQ(events[1].GetController(), 7);
        EXPECT_EQ(events[1].GetValue(), 100);
        EXPECT_EQ(events[2].GetNote(), 74);
        EXPECT_EQ(events[2].time, 96);

        const CMmt8Song& song = document.songs[0];
        EXPECT_EQ(song.name, "MY SONG");
        EXPECT_EQ(song.tempo, 120);
        EXPECT_EQ(song.steps, (std::vector<CMmt8Step>{{0, 255}, {1, 255}}));
    }
}

TEST_F(FirmwareDump, LargePartKeepsEventsThatShareATime) {
    const CMmt8Document document = Load("E-large.syx");
    const auto& events = document.parts[0].tracks[0].events;
    EXPECT_EQ(document.parts[0].beatCount, 16u);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const CMmt8Event& e) { return e.GetType() == kNoteEvent; }),
              64);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const CMmt8Event& e) {
                                return e.GetType() == kControlEvent && e.GetController() == 1;
                            }),
              798);
    // These 33 events have no time of their own in the dump; a decoder that dropped or merged them
    // would lose notes or controls from the counts above.
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const CMmt8Event& e) { return !e.hasTime; }),
        33);
}

TEST_F(FirmwareDump, EncodingAgainGivesTheDevicesImage) {
    for (const char* name : {"A-empty.syx", "B-content.syx", "E-large.syx", "F-channels.syx"}) {
        // The comparison is made on unpacked images, so a difference can be traced to a position
        // in memory.
        const std::vector<uint8_t> device = ImageOf(test::ReadFile(test::FirmwareDump(name)));
        const CMmt8Document document = Load(name);
        const std::vector<uint8_t> image = document.EncodeImage();
        // Stops before the ranges below are built, as they rely on the device's image being
        // exactly 7 bytes longer.
        ASSERT_EQ(image.size() + 7, device.size())
            << name << ": the device sends 7 bytes of memory behind its last record";
        std::vector<uint8_t> expected(device.begin(), device.end() - 7);
        // Empty pointer entries: the device leaves stale low bytes, we write 00 00.
        for (size_t table : {0, 258}) {
            // Each table has 100 entries of 2 bytes, the high byte first.
            for (size_t entry = table; entry < table + 200; entry += 2) {
                // A high byte of 0 marks an empty entry, so its low byte means nothing: 00 3C is
                // compared as 00 00. Entries in use are compared unchanged.
                if (expected[entry] == 0)
                    expected[entry + 1] = 0;
            }
        }
        EXPECT_EQ(image, expected) << name;
    }
}

TEST_F(FirmwareDump, BothPackingPathsGiveTheDevicesBytes) {
    if (!IsPackingPathAvailable(PackingPath::kVector))
        GTEST_SKIP() << "this processor has no vector path";
    for (const char* name : {"A-empty.syx", "B-content.syx", "E-large.syx", "F-channels.syx"}) {
        const std::vector<uint8_t> dump = test::ReadFile(test::FirmwareDump(name));
        // The portable path serves as the reference for the vector path.
        const std::vector<uint8_t> image = ImageOf(dump, PackingPath::kPortable);
        EXPECT_EQ(ImageOf(dump, PackingPath::kVector), image) << name;
        // Packing the image again gives the message's packed bytes back.
        const std::vector<uint8_t> packed(dump.begin() + 5, dump.end() - 1);
        // The image still has the device's 7 extra bytes at its end, so packing it must give the
        // whole message content back, byte for byte, on either path.
        for (PackingPath path : {PackingPath::kPortable, PackingPath::kVector}) {
            std::vector<uint8_t> repacked(GetPackedSize(image.size()));
            PackInto(path, image, repacked.data());
            EXPECT_EQ(repacked, packed) << name;
        }
    }
}
