// The import dialog's rows without widgets: ticks, the device-track assignment, the loader.

#include "ui/tools/ImportRows.h"
#include "MidiSamples.h"
#include "midifile/MidiImport.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared: job takes the document and rows takes job, so
// moving one of them up would hand out a reference to something not yet built.
struct Rows : ::testing::Test {
    std::vector<std::string> DeviceTracks() const {
        std::vector<std::string> texts;
        for (size_t row = 0; row < rows.GetCount(); ++row)
            texts.push_back(rows.GetDeviceTrackText(row));
        return texts;
    }
    // The explode flag is set before the load because splitting happens while the file is read;
    // changing it later has no effect on rows already listed.
    bool Load(const std::string& path, bool explode = true) {
        job.explodeType0 = explode;
        return rows.Load(path, message);
    }

    test::TempDir dir;
    CMmt8Document document;
    CMidiImport job{document};
    CImportRows rows{job};
    std::string message;
};

TEST_F(Rows, TickedTracksTakeTheSelectedDeviceTracksInTurn) {
    test::WriteSampleFile(dir.File("a.mid"), 3);
    // Bits 1 and 3 select device tracks 2 and 4. The conductor row starts unticked, so T1 takes 2,
    // T2 takes 4 and T3, though ticked, finds none left.
    job.trackMask = 0x0A;
    ASSERT_TRUE(Load(dir.File("a.mid")));
    ASSERT_EQ(rows.GetCount(), 4u);
    EXPECT_FALSE(rows.IsTicked(0)) << "a name and a tempo only";
    EXPECT_EQ(DeviceTracks(), (std::vector<std::string>{"", "Track 2", "Track 4", ""}));
    EXPECT_EQ(rows.GetTrackName(1), "T1");
    // Counts the name, note on, note off and end of track.
    EXPECT_EQ(rows.GetEventCountText(1), "4");
    EXPECT_EQ(job.midiFile.tracks[2]->deviceTrack, 4u) << "what the import uses";
}

TEST_F(Rows, EveryTickChangeReassigns) {
    test::WriteSampleFile(dir.File("a.mid"), 3);
    job.trackMask = 0x0A;
    ASSERT_TRUE(Load(dir.File("a.mid")));
    // With row 1 out of the turn, rows 2 and 3 move up to device tracks 2 and 4.
    rows.SetTicked(1, false);
    EXPECT_EQ(DeviceTracks(), (std::vector<std::string>{"", "", "Track 2", "Track 4"}));
    // Row 0 now comes first and takes Track 2, row 2 takes Track 4, and row 3 loses its place.
    rows.SetTicked(0, true);
    EXPECT_EQ(DeviceTracks(), (std::vector<std::string>{"Track 2", "", "Track 4", ""}));
    // Device tracks count from 1, so 0 stands for none.
    EXPECT_EQ(job.midiFile.tracks[3]->deviceTrack, 0u);
}

TEST_F(Rows, TracksBeyondTheEighthGetNone) {
    test::WriteSampleFile(dir.File("ten.mid"), 10);
    // All eight device tracks are selected. Row 0 is the unticked conductor, so rows 1 to 8 take
    // them and rows 9 and 10 are left over.
    job.trackMask = 0xFF;
    ASSERT_TRUE(Load(dir.File("ten.mid")));
    const auto texts = DeviceTracks();
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[8], "Track 8");
    EXPECT_EQ(texts[9], "");
    EXPECT_EQ(texts[10], "");
}

TEST_F(Rows, AnUnnamedTrackIsNamedByItsPlace) {
    CMidiFile file;
    file.AddTrack(test::ConductorTrack());
    file.AddTrack(test::MakeTrack(test::Ch(0, 0x90, 60, 1), test::MetaEv(0, kMetaEndOfTrack)));
    test::WriteFile(dir.File("b.mid"), file.Write());
    ASSERT_TRUE(Load(dir.File("b.mid")));
    // The place counts from 1 and includes the conductor, so row 1 is the second track.
    EXPECT_EQ(rows.GetTrackName(1), "Track 2");
}

TEST_F(Rows, ExplodingAFormat0File) {
    test::WriteFormat0File(dir.File("zero.mid"));
    ASSERT_TRUE(Load(dir.File("zero.mid"), true));
    EXPECT_EQ(rows.GetCount(), 3u) << "a conductor track and one per channel";
    EXPECT_TRUE(rows.DependsOnExplode());
    ASSERT_TRUE(Load(dir.File("zero.mid"), false));
    EXPECT_EQ(rows.GetCount(), 1u);
    // Still true for the unsplit load: the answer tells of the file's format, not of the flag's
    // present state.
    EXPECT_TRUE(rows.DependsOnExplode());
    test::WriteSampleFile(dir.File("one.mid"), 2);
    ASSERT_TRUE(Load(dir.File("one.mid"), true));
    EXPECT_FALSE(rows.DependsOnExplode());
}

TEST_F(Rows, FilesThatDoNotLoadSayWhy) {
    test::WriteFile(dir.File("text.mid"), {'h', 'e', 'l', 'l', 'o', '\n'});
    EXPECT_FALSE(Load(dir.File("text.mid")));
    EXPECT_EQ(message, "Not a Standard MIDI File\n");
    EXPECT_EQ(rows.GetCount(), 0u);
    EXPECT_FALSE(Load(dir.File("missing.mid")));
    // A search from position 0 that returns 0 is a prefix test; the reason that follows the path
    // is left open.
    EXPECT_EQ(message.rfind("Can't open file \"" + dir.File("missing.mid") + "\"", 0), 0u)
        << message;
    EXPECT_EQ(rows.GetCount(), 0u);
    EXPECT_TRUE(job.midiFile.tracks.empty());
}

} // namespace
