/*
 * Tests the search for a part through a folder of dumps. A CBackupQuery, made from a name or from
 * a part's music, decides on single parts; SearchDump applies it to one file and SearchBackups to
 * all dumps under some folders, reporting through callbacks and returning counts. The fixture
 * saves small documents in a scratch folder and gathers what the callbacks deliver, so that a test
 * can compare whole lists.
 */
#include "sysex/BackupSearch.h"

#include "model/Mmt8Event.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// With 0 beats the part gets no event either, which makes it the empty part that the queries must
// pass over.
CMmt8Part MakePart(const std::string& name, uint32_t beats, uint8_t note = 60,
                   uint8_t channel = 1) {
    CMmt8Part part;
    part.SetName(name);
    part.beatCount = beats;
    part.tracks[0].channel = channel;
    if (beats != 0)
        part.tracks[0].AppendEvent(test::At(CMmt8Event::Note(0, note, 100, 24), 0));
    return part;
}

TEST(BackupQuery, FindsNamesInAnyCaseAndTheSameMusicWhateverTheName) {
    const CMmt8Part bass = MakePart("BASS+LEAD", 4);
    // A name query compares without regard to case and takes its text as UTF-8, while the part's
    // name is Latin-1. A music query looks at beats and events but not at name or channel. An
    // empty part is never found, not even by a query made from an empty part.
    const struct {
        const char* what;
        CBackupQuery query;
        CMmt8Part part;
        bool found;
    } cases[] = {
        {"a text inside the name", CBackupQuery::ForName("lead"), bass, true},
        {"the text in another case", CBackupQuery::ForName("Bass+L"), bass, true},
        {"a text the name lacks", CBackupQuery::ForName("drums"), bass, false},
        {"an empty text", CBackupQuery::ForName(""), bass, true},
        {"an empty part of that name", CBackupQuery::ForName("lead"), MakePart("LEAD", 0), false},
        {"a Latin-1 letter typed in UTF-8", CBackupQuery::ForName("\u00e9t\u00e9"),
         MakePart("\xe9t\xe9", 1), true},
        {"the same music under another name and channel", CBackupQuery::ForMusic(bass),
         MakePart("OTHER", 4, 60, 2), true},
        {"another note", CBackupQuery::ForMusic(bass), MakePart("BASS+LEAD", 4, 61), false},
        {"other beats", CBackupQuery::ForMusic(bass), MakePart("BASS+LEAD", 8), false},
        {"an empty part", CBackupQuery::ForMusic(MakePart("", 0)), MakePart("", 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query.Matches(c.part), c.found) << c.what;
}

class BackupSearchTest : public testing::Test {
protected:
    test::TempDir dir;

    // The parts are stored from index 0 on, so a part's place in the list is the number a hit must
    // show; the other parts stay as a new document has them. Missing subfolders are created first.
    std::string Save(const std::string& name, std::initializer_list<CMmt8Part> parts) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        CMmt8Document document;
        uint32_t i = 0;
        for (const CMmt8Part& part : parts)
            document.parts[i++] = part;
        std::string message;
        EXPECT_TRUE(SaveSysexFile(document, dir.File(name), message)) << message;
        return dir.File(name);
    }

    struct Found {
        std::vector<std::string> hits; // path behind the folder, ":", part
        std::vector<std::string> skipped;
        std::vector<std::string> problems;
        BackupSearchCounts counts;
    };
    // A stopAfter of 0 leaves goOn unset, and the search runs to its end.
    Found Search(std::vector<std::string> folders, const CBackupQuery& query,
                 size_t stopAfter = 0) {
        Found found;
        // The length of the scratch folder's path and its slash, cut off so that the expected
        // paths don't depend on where the folder is.
        const size_t cut = dir.Path().string().size() + 1;
        BackupSearchEvents events;
        events.found = [&](const BackupHit& hit) {
            found.hits.push_back(hit.path.substr(cut) + ":" + std::to_string(hit.part));
        };
        events.skipped = [&](const std::string& path, const std::string&) {
            found.skipped.push_back(path.substr(cut));
        };
        events.folderProblem = [&](const std::string& message) {
            found.problems.push_back(message);
        };
        size_t files = 0;
        events.searched = [&] { ++files; };
        if (stopAfter != 0)
            events.goOn = [&] { return files < stopAfter; };
        found.counts = SearchBackups(folders, query, events);
        return found;
    }
};

// The extension counts in any case, and notes.txt is passed over although it holds a matching
// dump.
TEST_F(BackupSearchTest, EveryDumpUnderTheFolderInPathOrderTheUnreadableCounted) {
    Save("b.syx", {MakePart("LEAD", 4), MakePart("PAD", 4), MakePart("lead 2", 2)});
    Save("a/old.SYX", {MakePart("", 0), MakePart("LEADER", 1)});
    Save("notes.txt", {MakePart("LEAD", 4)});
    test::WriteFile(dir.File("a/broken.syx"), test::Bytes({0xF0, 0x00, 0x00, 0x0E, 0x1D}));
    test::WriteFile(dir.File("a/empty.syx"), {});

    const Found found = Search({dir.Path().string()}, CBackupQuery::ForName("lead"));
    EXPECT_EQ(found.hits, (std::vector<std::string>{"a/old.SYX:1", "b.syx:0", "b.syx:2"}));
    EXPECT_EQ(found.skipped, (std::vector<std::string>{"a/broken.syx", "a/empty.syx"}));
    EXPECT_TRUE(found.problems.empty());
    // The four files are the two good dumps and the two unreadable ones: a file that can't be read
    // counts in both files and unreadable.
    EXPECT_EQ(found.counts, (BackupSearchCounts{.files = 4, .unreadable = 2, .hits = 3}));
}

TEST_F(BackupSearchTest, AHitNamesItsPartAsStoredAndTheFileDate) {
    const std::string path = Save("b.syx", {MakePart("", 0), MakePart("Lead", 4)});
    std::vector<BackupHit> hits;
    std::string message;
    ASSERT_TRUE(SearchDump(path, CBackupQuery::ForName("LEAD"), hits, message)) << message;
    ASSERT_EQ(hits.size(), 1u);
    // The query says "LEAD", but the hit shows the name in its stored spelling.
    EXPECT_EQ(hits[0], (BackupHit{path, 1, "Lead", GetFileDate(path)}));
    // The date is that of the moment, so just its length is checked, against a sample of the same
    // form.
    EXPECT_EQ(hits[0].date.size(), std::string("2027-01-04 21:15").size());

    // Cleared so that the check below shows that a failed search adds no hits.
    hits.clear();
    EXPECT_FALSE(SearchDump(dir.File("missing.syx"), CBackupQuery::ForName(""), hits, message));
    EXPECT_NE(message.find("missing.syx"), std::string::npos) << message;
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(GetFileDate(dir.File("missing.syx")), "");
}

TEST_F(BackupSearchTest, AFolderThatCannotBeReadIsToldAndTheOthersAreSearched) {
    Save("here/b.syx", {MakePart("LEAD", 4)});
    // The query's part has another name but the same beats and note as the saved one, so it
    // matches by its music.
    const Found found =
        Search({dir.File("nowhere"), dir.File("here")}, CBackupQuery::ForMusic(MakePart("X", 4)));
    EXPECT_EQ(found.hits, (std::vector<std::string>{"here/b.syx:0"}));
    ASSERT_EQ(found.problems.size(), 1u);
    // rfind with position 0 tests for a prefix. The reason after it comes from the system and is
    // left open.
    EXPECT_EQ(found.problems[0].rfind("Can't read the folder " + dir.File("nowhere") + ": ", 0), 0u)
        << found.problems[0];
    EXPECT_EQ(found.counts.folderProblems, 1u);
}

TEST_F(BackupSearchTest, StopsAfterTheFileWhenAskedTo) {
    for (const char* name : {"1.syx", "2.syx", "3.syx"})
        Save(name, {MakePart("LEAD", 4)});
    // After the second file goOn returns false, so 3.syx is neither counted nor searched.
    const Found found = Search({dir.Path().string()}, CBackupQuery::ForName("lead"), 2);
    EXPECT_EQ(found.hits, (std::vector<std::string>{"1.syx:0", "2.syx:0"}));
    EXPECT_TRUE(found.counts.stopped);
    EXPECT_EQ(found.counts.files, 2u);
}

TEST_F(BackupSearchTest, ALongListingStopsWhenAskedTo) {
    // The files are empty: a listing goes by name and doesn't need readable dumps.
    for (int i = 0; i < 100; ++i)
        test::WriteFile(dir.File(std::to_string(i) + ".syx"), {});
    std::string problem;
    EXPECT_EQ(ListDumpsUnder(dir.Path().string(), problem).size(), 100u);
    // How soon the listing stops is left open; it just must not be complete.
    EXPECT_LT(ListDumpsUnder(dir.Path().string(), problem, [] { return false; }).size(), 100u);
    EXPECT_EQ(problem, "");
    // goOn holds as long as no file is done, so the listing can finish, and the search then ends
    // after one file. That file is unreadable, which shows that such files are reported as
    // searched too.
    const Found found = Search({dir.Path().string()}, CBackupQuery::ForName(""), 1);
    EXPECT_TRUE(found.counts.stopped);
    EXPECT_EQ(found.counts.files, 1u);
}

} // namespace
