// The Export command from every kind of selection: the proposed name, the file read back.

#include "ui/tools/ExportCommand.h"
#include "midifile/MidiExport.h"
#include "midifile/MidiFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/tools/ExportName.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Each test gets a fresh document, folder and prompter. The prompter stands in for the user:
// answers are queued in it beforehand, and it records the requests and messages it receives.
class Export : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed gives the same number sequence in each run, so a failure can be repeated.
        std::mt19937 random(11);
        for (uint32_t p : {2u, 4u, 9u})
            document.parts[p] = test::RandomPart(random, 8);
        // Part 9 has no name and song 3 is given none, which lets the cases below reach the
        // general names "Parts.mid" and "Songs.mid".
        document.parts[4].SetName("Verse");
        document.parts[9].SetName("");
        document.songs[1].SetName("Tune");
        document.songs[1].SetTempo(100);
        // The second argument is a mask of enabled tracks with the lowest bit for track 1: 0xFF
        // plays all eight, 0x03 tracks 1 and 2.
        document.songs[1].AppendStep(4, 0xFF);
        document.songs[1].AppendStep(2, 0x03);
        document.songs[3].AppendStep(9, 0xFF);
    }
    // Exports to out.mid and reads the file back with the core reader.
    std::unique_ptr<CMidiFile> ExportAndRead(const CSelection& selection) {
        // The answer must be queued before the command runs, because the command asks for the file
        // name while it runs.
        prompter.files.push_back(dir.File("out.mid"));
        if (!RunExportCommand(document, selection, prompter))
            return nullptr;
        auto file = std::make_unique<CMidiFile>();
        file->Read(test::ReadFile(dir.File("out.mid")));
        return file;
    }

    test::TempDir dir;
    CMmt8Document document;
    test::ScriptedPrompter prompter;
};

TEST_F(Export, EverySelectionKindWritesAFileThatReadsBack) {
    struct Case {
        CSelection selection;
        std::string proposed;
    };
    // A whole list or a nameless item gets the general name. Among chosen rows the first one with
    // a name decides: of parts 9 and 4, part 9 has none, so "Verse" is proposed. Tracks and steps
    // take the name of the part or song they belong to.
    const Case cases[] = {
        {{NodeKind::Parts, 0, false, {}}, "Parts.mid"},
        {{NodeKind::OnePart, 4, false, {}}, "Verse.mid"},
        {{NodeKind::Parts, 0, true, {9, 4}}, "Verse.mid"},
        {{NodeKind::OnePart, 4, true, {0, 2}}, "Verse.mid"},
        {{NodeKind::Songs, 0, false, {}}, "Songs.mid"},
        {{NodeKind::OneSong, 3, false, {}}, "Songs.mid"},
        {{NodeKind::Songs, 0, true, {1, 3}}, "Tune.mid"},
        {{NodeKind::OneSong, 1, true, {1}}, "Tune.mid"},
    };
    for (const Case& c : cases) {
        // One prompter serves all cases, so the old requests must go, or the count of one below
        // would fail from the second case on.
        prompter.fileRequests.clear();
        const auto file = ExportAndRead(c.selection);
        ASSERT_TRUE(file) << c.proposed << ": " << testing::PrintToString(prompter.errors);
        ASSERT_EQ(prompter.fileRequests.size(), 1u);
        const FileDialogRequest& request = prompter.fileRequests[0];
        EXPECT_EQ(request.initialName, c.proposed) << c.proposed;
        EXPECT_EQ(request.filters,
                  (std::vector<std::string>{"MIDI Files (*.mid)", "All Files (*)"}));
        EXPECT_EQ(request.defaultSuffix, "mid");
        EXPECT_EQ(request.caption, "Export");
        EXPECT_EQ(file->GetFormat(), 1) << c.proposed;
        EXPECT_GE(file->GetTrackCount(), 2u) << "a conductor and a device track";
        EXPECT_EQ(file->GetDivision(), 96);
    }
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(Export, RefusalsAndFailuresShowTheirMessage) {
    // The list is meant but no track is chosen, so the command must stop with a message before it
    // asks for a file.
    const CSelection noTracks{NodeKind::OnePart, 4, true, {}};
    EXPECT_FALSE(RunExportCommand(document, noTracks, prompter));
    EXPECT_TRUE(prompter.fileRequests.empty()) << "no dialog for nothing to write";
    // An empty answer is a cancelled dialog. It returns false like a failure but adds no message,
    // which is why two errors and not three are expected below.
    prompter.files.push_back(std::nullopt);
    const CSelection part{NodeKind::OnePart, 4, false, {}};
    EXPECT_FALSE(RunExportCommand(document, part, prompter)) << "cancelled";
    prompter.files.push_back(dir.File("missing/out.mid"));
    EXPECT_FALSE(RunExportCommand(document, part, prompter));
    ASSERT_EQ(prompter.errors.size(), 2u);
    EXPECT_EQ(prompter.errors[0], "No tracks selected.\n");
    std::string expected;
    CExportRequest request;
    // The expected message comes from making the same request and writing to the same path
    // directly, so the test does not depend on the system's wording.
    ASSERT_TRUE(GetExportRequest(document, part, request, expected));
    EXPECT_FALSE(ExportMidiFile(document, request, dir.File("missing/out.mid"), expected));
    EXPECT_EQ(prompter.errors[1], expected) << "the writer's own message";
}

TEST(ExportName, NamesBecomeFileNames) {
    CMmt8Document document;
    struct Case {
        std::string name;
        std::string proposed;
    };
    // A slash becomes an underscore, leading blanks go, and a name that is empty or just dots
    // falls back to the general one. An existing extension is kept in either case of letters, but
    // ".mid" alone counts as a name and gets a second one.
    const Case cases[] = {
        {"Verse", "Verse.mid"},   {"  Lead", "Lead.mid"},   {"A/B", "A_B.mid"},
        {"\xE9t\xE9", "été.mid"}, {"", "Parts.mid"},        {"..", "Parts.mid"},
        {"LOOP.mid", "LOOP.mid"}, {"LOOP.MID", "LOOP.MID"}, {".mid", ".mid.mid"},
    };
    for (const Case& c : cases) {
        // Sets the field directly, past SetName, so that exactly these bytes reach the function
        // that makes the file name.
        document.parts[0].name = c.name;
        CExportRequest request;
        request.parts.push_back({0, 0xFF});
        const CSelection selection{NodeKind::OnePart, 0, false, {}};
        EXPECT_EQ(ProposeExportName(document, selection, request), c.proposed) << c.name;
    }
}

} // namespace
