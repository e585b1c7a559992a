/*
 * Checks the logic behind a window that searches backup dumps for a part, without opening the
 * window or reading a file. The inputs decide which controls are enabled, the selection decides
 * which part a search by music means, and inputs and part together give the query, or none. Hits
 * then become rows of text, and the counts become the line below the list. Most tests are tables
 * of cases, and each failure prints the case it came from.
 */
#include "ui/tools/BackupFind.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupFind, WhatTheWindowAllows) {
    using By = BackupFindBy;
    struct Case {
        const char* what;
        // The initialisers fill this in order: folder, kind of search, typed text, whether a part
        // is meant, whether a search runs, whether a hit is chosen. Fields left out of a case keep
        // their defaults.
        BackupFindInputs in;
        BackupFindStates states;
    };
    // canFind, canCancel, canOpen, canEditQuery, canChooseMusic
    const Case cases[] = {
        {"nothing typed", {}, {false, false, false, true, false}},
        {"a folder and a name", {"/b", By::Name, "lead"}, {true, false, false, true, false}},
        {"a name of blanks", {"/b", By::Name, "  "}, {false, false, false, true, false}},
        {"a name without a folder", {"", By::Name, "lead"}, {false, false, false, true, false}},
        {"a folder of blanks", {" ", By::Name, "lead"}, {false, false, false, true, false}},
        {"the music of a part", {"/b", By::Music, "", true}, {true, false, false, true, true}},
        {"the music without a part", {"/b", By::Music, "lead"}, {false, false, false, true, false}},
        {"a name beside a part", {"/b", By::Name, "lead", true}, {true, false, false, true, true}},
        {"a search running",
         {"/b", By::Name, "lead", true, true},
         {false, true, false, false, false}},
        {"a hit chosen while it runs",
         {"/b", By::Name, "lead", false, true, true},
         {false, true, true, false, false}},
        {"a hit chosen",
         {"/b", By::Name, "lead", false, false, true},
         {true, false, true, true, false}},
    };
    // Finding needs a folder that is not blank, plus a name that is not blank or, for music, a
    // meant part. A running search turns off finding, editing and the music choice, even with
    // complete inputs, but a chosen hit can still be opened.
    for (const Case& c : cases)
        EXPECT_EQ(GetBackupFindStates(c.in), c.states) << c.what;
}

TEST(BackupFind, ThePartTheWindowMeans) {
    CMmt8Document document;
    // Beats make parts 3 and 7 count as filled, while part 4 stays empty. Part 7 gets no name, so
    // its choice text ends in an empty pair of quotes.
    document.parts[3].SetName("BASS");
    document.parts[3].beatCount = 4;
    document.parts[7].beatCount = 4;
    struct Case {
        const char* what;
        CSelection selection;
        std::optional<uint32_t> part;
        const char* choice;
    };
    // A selection gives the node's kind, its index, whether the list rather than the tree is
    // meant, and the chosen rows. Rows count only when the list is meant, so the parts node in the
    // tree with row 3 left over means no part. Two rows mean none either, as the search takes a
    // single part.
    const Case cases[] = {
        {"a part in the tree",
         {NodeKind::OnePart, 3, false, {}},
         3,
         "Same music as part 03 \u201cBASS\u201d"},
        {"its tracks in the list",
         {NodeKind::OnePart, 3, true, {0, 1}},
         3,
         "Same music as part 03 \u201cBASS\u201d"},
        {"an empty part",
         {NodeKind::OnePart, 4, false, {}},
         std::nullopt,
         "Same music as the selected part"},
        {"one row of the parts",
         {NodeKind::Parts, 0, true, {7}},
         7,
         "Same music as part 07 \u201c\u201d"},
        {"two rows of the parts",
         {NodeKind::Parts, 0, true, {3, 7}},
         std::nullopt,
         "Same music as the selected part"},
        {"the parts node in the tree",
         {NodeKind::Parts, 0, false, {3}},
         std::nullopt,
         "Same music as the selected part"},
        {"a song",
         {NodeKind::OneSong, 3, false, {}},
         std::nullopt,
         "Same music as the selected part"},
        {"nothing", {}, std::nullopt, "Same music as the selected part"},
    };
    for (const Case& c : cases) {
        const std::optional<uint32_t> part = GetMeantPart(c.selection, document);
        EXPECT_EQ(part, c.part) << c.what;
        EXPECT_EQ(GetMusicChoiceText(document, part), c.choice) << c.what;
    }
}

TEST(BackupFind, TheQueryFindAsksFor) {
    CMmt8Part bass;
    bass.SetName("BASS");
    bass.beatCount = 4;
    CMmt8Part renamed = bass;
    renamed.SetName("OTHER");
    const CMmt8Part empty;
    // "as" is found in "BASS", so a name matches on a piece of it and without regard to case.
    const BackupFindInputs byName{"/b", BackupFindBy::Name, "as"};
    // The same text stays in the music query. It plays no role there: the renamed part matches
    // although "OTHER" does not contain "as".
    const BackupFindInputs byMusic{"/b", BackupFindBy::Music, "as"};

    const auto name = GetBackupQuery(byName, nullptr);
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->Matches(bass));
    EXPECT_FALSE(name->Matches(renamed));
    const auto music = GetBackupQuery(byMusic, &bass);
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->Matches(renamed));
    // No part and an empty part both give no query, and neither does a missing folder, so the
    // caller must test the result before using it.
    EXPECT_FALSE(GetBackupQuery(byMusic, nullptr));
    EXPECT_FALSE(GetBackupQuery(byMusic, &empty));
    EXPECT_FALSE(GetBackupQuery({"", BackupFindBy::Name, "as"}, nullptr));
}

TEST(BackupFind, AHitAsARow) {
    struct Case {
        const char* path;
        const char* folder;
        BackupHitRow row;
    };
    // The folder is cut from the path at a separator only, with or without its own trailing slash.
    // "/bx/f.syx" merely begins with the same letters as "/b" and so keeps its whole path.
    const Case cases[] = {
        {"/b/old/f.syx", "/b", {"old/f.syx", "07", "BASS\\x01", "2025-03-04 05:06"}},
        {"/b/old/f.syx", "/b/", {"old/f.syx", "07", "BASS\\x01", "2025-03-04 05:06"}},
        {"/b/old/f.syx", "/", {"b/old/f.syx", "07", "BASS\\x01", "2025-03-04 05:06"}},
        {"/bx/f.syx", "/b", {"/bx/f.syx", "07", "BASS\\x01", "2025-03-04 05:06"}},
        {"rel/f.syx", "", {"rel/f.syx", "07", "BASS\\x01", "2025-03-04 05:06"}},
    };
    for (const Case& c : cases) {
        // The name ends in a control byte, which the row must show as the four visible characters
        // \x01.
        const BackupHit hit{c.path, 7, "BASS\x01", "2025-03-04 05:06"};
        EXPECT_EQ(GetBackupHitRow(hit, c.folder), c.row) << c.path << " in " << c.folder;
    }
    // The stored name is Latin-1, one byte for each accented letter, and the row must hold it as
    // UTF-8.
    const BackupHit latin1{"/b/f.syx", 0, "\xe9t\xe9", ""};
    EXPECT_EQ(GetBackupHitRow(latin1, "/b").name, "\u00e9t\u00e9");
}

TEST(BackupFind, TheLineBelowTheList) {
    struct Case {
        BackupSearchCounts counts;
        bool searching;
        const char* problem;
        const char* summary;
    };
    // Counters that a case does not name are zero. The file count is printed as given, without
    // taking off the unreadable ones: 12 files with 3 unreadable still reads "in 12 files". A
    // folder problem loses its final newline, and with no files it replaces the line about missing
    // dumps.
    const Case cases[] = {
        {{.files = 12, .hits = 3}, true, "", "Searching: 12 files so far, 3 parts found."},
        {{.files = 1, .hits = 1}, false, "", "1 part found in 1 file."},
        {{.files = 12, .hits = 3}, false, "", "3 parts found in 12 files."},
        {{.files = 12}, false, "", "No part found in 12 files."},
        {{.files = 12, .unreadable = 3, .hits = 2},
         false,
         "",
         "2 parts found in 12 files. 3 files could not be read."},
        {{.files = 1, .unreadable = 1},
         false,
         "",
         "No part found in 1 file. 1 file could not be read."},
        {{.files = 4, .hits = 1, .stopped = true},
         false,
         "",
         "Stopped after 4 files: 1 part found."},
        {{}, false, "", "There are no dumps (.syx files) in this folder."},
        {{.folderProblems = 1},
         false,
         "Can't read the folder /x: No such file or directory\n",
         "Can't read the folder /x: No such file or directory"},
        {{.files = 2, .hits = 1, .folderProblems = 1},
         false,
         "Can't read the folder /x: Oops\n",
         "1 part found in 2 files. Can't read the folder /x: Oops"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBackupFindSummary(c.counts, c.searching, c.problem), c.summary) << c.summary;
}

} // namespace
