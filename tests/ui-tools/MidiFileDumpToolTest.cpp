// The "MIDI File Dump" tool: the file's listing in the text view, or the reader's message.

#include "ui/tools/MidiFileDumpTool.h"
#include "MidiSamples.h"
#include "ScriptedPrompter.h"
#include "midifile/MidiFileDump.h"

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
              (std::vector<std::string>{"MIDI Files (*.mid *.midi)", "All Files (*)"}));
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "MIDI File Dump");
    EXPECT_EQ(prompter.texts[0].text, BuildMidiFileDump(dir.File("a.mid")).GetText());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(DumpTool, FilesThatCannotBeListedShowTheMessage) {
    test::WriteFile(dir.File("text.mid"), {'M', 'T', 'r'});
    prompter.files = {dir.File("text.mid"), dir.File("missing.mid"), std::nullopt};
    RunMidiFileDump(prompter);
    RunMidiFileDump(prompter);
    RunMidiFileDump(prompter);
    EXPECT_TRUE(prompter.texts.empty());
    ASSERT_EQ(prompter.errors.size(), 2u) << "nothing for a cancelled choice";
    EXPECT_EQ(prompter.errors[0], "Not a Standard MIDI File: " + dir.File("text.mid") + "\n");
    EXPECT_EQ(prompter.errors[1].rfind("Can't open file \"" + dir.File("missing.mid") + "\"", 0),
              0u);
}

} // namespace
