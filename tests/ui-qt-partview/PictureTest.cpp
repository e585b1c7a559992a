// orvane-cli picture run as a user runs it: each note of info --json shows in its track's
// colour where the part view's geometry puts it; an empty part draws no note; bad requests and
// damaged dumps end with their statuses and change no file.

#include "model/ImageCodec.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "ui/qt/partview/PartPainter.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace {

// The status stays -1 when the program did not end by itself, which no expected status in these
// tests equals.
struct CliRun {
    int status = -1;
    std::string out;
};

// Runs the command line program to its end, waiting up to 60 seconds, and gives back its exit code
// and standard output. A crash becomes -1, so it cannot be taken for one of the program's own
// statuses.
CliRun Cli(const QStringList& args) {
    QProcess process;
    process.start(ORVANE_CLI, args);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString()};
}

// Part 3: one loud note on each track, apart in time and pitch; part 4 is empty but for its
// beats.
CMmt8Document NotesOfEveryTrack() {
    CMmt8Document document;
    CMmt8Part& part = document.parts[3];
    part.beatCount = 8;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        CMmt8Event note =
            CMmt8Event::Note(static_cast<uint8_t>(t), static_cast<uint8_t>(50 + 3 * t), 127, 72);
        // Notes start one beat apart and last 72 of its 96 ticks, so no two overlap in time. The
        // last, track index 7, has pitch 71 and runs from 672 to 744, inside the 768 ticks of
        // eight beats.
        note.time = static_cast<uint16_t>(t * 96);
        note.hasTime = true;
        part.tracks[t].events.push_back(note);
    }
    document.parts[4].beatCount = 4;
    return document;
}

// SetUp() writes the dump but no picture. Each test has to make the picture itself, and the
// refusals test can take a picture that exists as a failure.
class PictureTest : public testing::Test {
protected:
    void SetUp() override {
        std::string message;
        ASSERT_TRUE(SaveSysexFile(NotesOfEveryTrack(), dump, message)) << message;
    }

    // Has to be declared before the two paths, since members are initialised in this order and
    // both paths are built from it.
    test::TempDir dir;
    const std::string dump = dir.File("notes.syx");
    const std::string png = dir.File("part.png");
};

// Draws the part, then rebuilds it from what info reports and asks the geometry where each note
// must be. The picture and the report are thus checked against each other.
TEST_F(PictureTest, EachNoteHoldsItsTracksColour) {
    ASSERT_EQ(Cli({"picture", dump.c_str(), "--part", "3", "-o", png.c_str()}).status, 0);
    const CliRun info = Cli({"info", dump.c_str(), "--json"});
    ASSERT_EQ(info.status, 0);
    const nlohmann::json json = nlohmann::json::parse(info.out);
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());

    // The geometry the picture was drawn with, from the part as info reports it.
    const auto entry = std::find_if(json["parts"].begin(), json["parts"].end(),
                                    [](const nlohmann::json& p) { return p["number"] == 3; });
    // Stops the test here, as the end iterator is dereferenced below. The part is looked up by its
    // number, so its place in the list does not matter.
    ASSERT_NE(entry, json["parts"].end());
    CMmt8Part part;
    part.beatCount = (*entry)["beats"];
    size_t notes = 0;
    for (size_t t = 0; t < kTrackCount; ++t) {
        for (const auto& e : (*entry)["tracks"][t]["events"]) {
            // Events of other types have no rectangle in the picture.
            if (e["type"] != "note")
                continue;
            CMmt8Event note =
                CMmt8Event::Note(e["channel"], e["note"], e["velocity"], e["duration"]);
            note.time = e["time"];
            part.tracks[t].events.push_back(note);
        }
    }
    // The picture command got no --width, and 1280 is the width it uses then. Any other value here
    // would put the rectangles in the wrong places.
    const CPartViewGeometry geometry = GetPictureGeometry(part, 1280);
    EXPECT_EQ(image.width(), 1280);
    EXPECT_EQ(image.height(), static_cast<int>(geometry.Height()));
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        for (const CMmt8Event& note : part.tracks[t].events) {
            const CViewRect r = geometry.NoteRect(note);
            // The middle of the rectangle keeps clear of any border or neighbouring note.
            const QColor pixel = image.pixelColor(static_cast<int>(r.left + r.width / 2),
                                                  static_cast<int>(r.top + r.height / 2));
            EXPECT_EQ(pixel.rgb(), GetTrackColour(t).rgb()) << "track " << t + 1;
            ++notes;
        }
    }
    // Without this count the test would pass on a report that lists no notes, since the loop above
    // would then check nothing.
    EXPECT_EQ(notes, kTrackCount);
}

// The sticks of the velocity lane stand apart from its white and from the black of a selected
// stick, track 8 too.
TEST_F(PictureTest, EveryTracksVelocityStickReadsOnTheLane) {
    ASSERT_EQ(Cli({"picture", dump.c_str(), "--part", "3", "-o", png.c_str()}).status, 0);
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    const CMmt8Document document = NotesOfEveryTrack();
    const CPartViewGeometry geometry = GetPictureGeometry(document.parts[3], 1280);
    // The largest difference in one of the three channels. White against 0x20 grey gives 255 - 32
    // = 223, and two equal colours give 0.
    const auto distance = [](QColor a, QColor b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                         std::abs(a.blue() - b.blue())});
    };
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        const CMmt8Event& note = document.parts[3].tracks[t].events.front();
        // One pixel right of the note's start and 3 above the lane's bottom, low enough that a
        // stick rising from the bottom is met there.
        const QColor stick = image.pixelColor(static_cast<int>(geometry.XOfTick(note.time)) + 1,
                                              static_cast<int>(geometry.Lane().Bottom()) - 3);
        // At least one channel has to differ by more than 64 of 255, first from the white lane and
        // then from the dark grey.
        EXPECT_GT(distance(stick, Qt::white), 0x40) << "track " << t + 1;
        EXPECT_GT(distance(stick, QColor(0x20, 0x20, 0x20)), 0x40) << "track " << t + 1;
    }
}

TEST_F(PictureTest, AnEmptyPartDrawsNoNote) {
    // Part 4 has beats but no events; part 5 was never touched and is as a new document has it.
    for (const char* number : {"4", "5"}) {
        ASSERT_EQ(Cli({"picture", dump.c_str(), "--part", number, "-o", png.c_str()}).status, 0);
        const QImage image(QString::fromStdString(png));
        const CViewRect roll = GetPictureGeometry(CMmt8Part(), 1280).Roll();
        // Confirms that the geometry of a default part also fits this picture, as the area scanned
        // below is taken from it.
        ASSERT_EQ(image.height(), static_cast<int>(GetPictureGeometry(CMmt8Part(), 1280).Height()));
        int coloured = 0;
        // Goes over every pixel of the notes' area. Greys have a saturation of 0 on Qt's scale of
        // 0 to 255, so the grid and row shading may be there while a track's colour would be
        // counted.
        for (int y = static_cast<int>(roll.top); y < static_cast<int>(roll.Bottom()); ++y) {
            for (int x = static_cast<int>(roll.left); x < image.width(); ++x)
                coloured += image.pixelColor(x, y).hsvSaturation() > 40;
        }
        EXPECT_EQ(coloured, 0) << "part " << number;
    }
}

TEST_F(PictureTest, HiddenTracksAndTwiceTheScale) {
    // Tracks count from 1 on the command line, so 2-8 leaves out track index 0. The scale
    // multiplies the width: 640 * 2 = 1280 pixels.
    ASSERT_EQ(Cli({"picture", dump.c_str(), "--part", "3", "--tracks", "2-8", "--scale", "2",
                   "--width", "640", "-o", png.c_str()})
                  .status,
              0);
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.width(), 1280);
    CMmt8Part part = NotesOfEveryTrack().parts[3];
    // Laid out at the width before scaling, which is why the lambda below doubles each coordinate
    // before it reads a pixel.
    const CPartViewGeometry geometry = GetPictureGeometry(part, 640);
    const CViewRect first = geometry.NoteRect(part.tracks[0].events[0]);
    const CViewRect second = geometry.NoteRect(part.tracks[1].events[0]);
    const auto at = [&](const CViewRect& r) {
        return image.pixelColor(static_cast<int>(2 * (r.left + r.width / 2)),
                                static_cast<int>(2 * (r.top + r.height / 2)));
    };
    // The picture must lack the hidden track's colour where its note would be, while the next
    // track's note is in its usual place.
    EXPECT_NE(at(first).rgb(), GetTrackColour(0).rgb());
    EXPECT_EQ(at(second).rgb(), GetTrackColour(1).rgb());
}

TEST_F(PictureTest, ASongDrawsItsSteps) {
    CMmt8Document document = NotesOfEveryTrack();
    document.songs[2].SetName("Verse");
    document.songs[2].steps = {{3, 0xFF}, {4, 0x01}, {3, 0x0F}};
    std::string message;
    // Overwrites the dump that SetUp() wrote, so the command below reads the document with the
    // song in it.
    ASSERT_TRUE(SaveSysexFile(document, dump, message)) << message;
    ASSERT_EQ(Cli({"picture", dump.c_str(), "--song", "2", "-o", png.c_str()}).status, 0);
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.width(), 1280);
    EXPECT_EQ(image.height(), static_cast<int>(kSongStripHeight));
    // Song 7 was given no steps. The request is well formed, so it ends with 1 and not with the 2
    // of a bad command line.
    EXPECT_EQ(Cli({"picture", dump.c_str(), "--song", "7", "-o", png.c_str()}).status, 1);
}

TEST_F(PictureTest, RefusalsEndWithTheirStatusAndWriteNothing) {
    const std::string damaged = dir.File("damaged.syx");
    std::vector<uint8_t> bytes = test::ReadFile(dump);
    // Half of the bytes are gone, so the dump breaks off before its end.
    bytes.resize(bytes.size() / 2);
    test::WriteFile(damaged, bytes);
    // Status 2 stands for a command line that cannot be carried out as written: no part or song,
    // both at once, a number out of range or a name that does not end in .png. Status 1 stands for
    // good arguments whose files cannot be read or written.
    const struct {
        QStringList args;
        int status;
    } kCases[] = {
        {{"picture", dump.c_str(), "-o", png.c_str()}, 2},
        {{"picture", dump.c_str(), "--part", "3", "--song", "1", "-o", png.c_str()}, 2},
        {{"picture", dump.c_str(), "--part", "100", "-o", png.c_str()}, 2},
        {{"picture", dump.c_str(), "--part", "3", "-o", dir.File("part.jpg").c_str()}, 2},
        {{"picture", dump.c_str(), "--part", "3", "--tracks", "0,9", "-o", png.c_str()}, 2},
        {{"picture", dump.c_str(), "--part", "3", "--width", "10", "-o", png.c_str()}, 2},
        {{"picture", damaged.c_str(), "--part", "3", "-o", png.c_str()}, 1},
        {{"picture", dir.File("none.syx").c_str(), "--part", "3", "-o", png.c_str()}, 1},
        {{"picture", dump.c_str(), "--part", "3", "-o", dir.File("no/such/folder.png").c_str()}, 1},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Cli(c.args).status, c.status) << c.args.join(' ').toStdString();
        // Checked after every run, since a picture left by one case would make the later ones fail
        // too.
        EXPECT_FALSE(std::filesystem::exists(png)) << c.args.join(' ').toStdString();
    }
}

} // namespace
