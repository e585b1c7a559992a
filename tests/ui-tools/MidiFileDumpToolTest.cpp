// The "MIDI File Dump" tool: the file's listing in the text view, or the reader's message.

#include "ui/tools/MidiFileDumpTool.h"
#include "MidiSamples.h"
#include "midifile/MidiFile.h"
#include "midifile/MidiFileDump.h"
#include "tests/ui/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

struct DumpTool : ::testing::Test {
    test::TempDir dir;
    test::ScriptedPrompter prompter;
};

TEST_F(DumpTool, ShowsTheListingOfTheChosenFile) {
    test::WriteSampleFile(dir.File("a.mid"), 2);
    prompter.files.push_back(dir.File("a.mid"));
    RunMidiFileDump(prompter);
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].filters,
              (std::vector<std::string>{"MIDI Files (*.mid *.midi *.rmi)", "All Files (*)"}));
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "MIDI File Dump");
    CMidiReadResult result;
    // The expected text is built from the same path, so this checks that the complete listing
    // reaches the view, not how the listing is worded.
    EXPECT_EQ(prompter.texts[0].text, BuildMidiFileDump(dir.File("a.mid"), result).GetText());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(DumpTool, FilesThatCannotBeListedShowTheMessage) {
    // Three bytes are too few even for the four-letter "MThd" that opens a Standard MIDI File.
    test::WriteFile(dir.File("text.mid"), {'M', 'T', 'r'});
    // Each run below takes the next answer: a file that is no MIDI file, one that does not exist,
    // and a cancelled dialog.
    prompter.files = {dir.File("text.mid"), dir.File("missing.mid"), std::nullopt};
    RunMidiFileDump(prompter);
    RunMidiFileDump(prompter);
    RunMidiFileDump(prompter);
    EXPECT_TRUE(prompter.texts.empty());
    ASSERT_EQ(prompter.errors.size(), 2u) << "nothing for a cancelled choice";
    EXPECT_EQ(prompter.errors[0], "Not a Standard MIDI File\n");
    // rfind from position 0 returns 0 only if the message starts with this text. Whatever follows,
    // such as a reason from the system, is left open.
    EXPECT_EQ(prompter.errors[1].rfind("Can't open file \"" + dir.File("missing.mid") + "\"", 0),
              0u);
}

TEST_F(DumpTool, AFileCutShortIsListedAfterTheReason) {
    test::WriteSampleFile(dir.File("a.mid"), 1);
    auto bytes = test::ReadFile(dir.File("a.mid"));
    // The header keeps its track count in bytes 10 and 11, high byte first. The sample has a
    // conductor and one note track, so the count goes from 2 to 3 while the data of two follows.
    bytes[11] = 3; // the header names a third track
    test::WriteFile(dir.File("short.mid"), bytes);
    prompter.files.push_back(dir.File("short.mid"));
    RunMidiFileDump(prompter);
    EXPECT_EQ(prompter.errors,
              std::vector<std::string>{
                  "The file ends early: it holds 2 of the 3 tracks its header names\n"});
    ASSERT_EQ(prompter.texts.size(), 1u);
    // The error does not stop the listing: the second track, the last one really present, must
    // still appear.
    EXPECT_NE(prompter.texts[0].text.find("Track 2"), std::string::npos);
}

} // namespace
