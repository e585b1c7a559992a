/*
 * Stands in for the user and the system clipboard in tests. The test fills the answer queues
 * first, then runs the code under test, which pops one answer for each dialog it opens, and at the
 * end reads back the recorded texts and requests. An empty queue gives the answer that changes
 * least: no, Cancel or an empty optional. The clipboard keeps its block in public fields so that a
 * test can set or inspect it directly. The helper at the end writes a small dump for tests that
 * need a file on disk.
 */
#pragma once

#include "sysex/SysexFile.h"
#include "ui/ClipboardPort.h"
#include "ui/Prompter.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace test {

// Answers every question from what the test put in beforehand and records what was shown.
class ScriptedPrompter : public IPrompter {
public:
    struct Text {
        std::string title;
        std::string text;
    };
    std::vector<std::string> errors;
    std::vector<std::string> choices; // offered beside an error, in turn
    // Answers for ShowErrorWithChoice: true takes the offered choice, and an empty queue declines
    // it.
    std::deque<bool> choiceTaken;
    std::vector<std::string> notes;
    std::vector<std::string> questions;
    std::vector<Text> texts;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<bool> yesNo;
    std::deque<SaveAnswer> saveAnswers;
    std::vector<bool> newWindowOffered; // for each save question in turn
    // A queued nullopt is a cancelled dialog, so a cancel can stand between two answered ones.
    std::deque<std::optional<std::string>> files;
    std::deque<std::optional<uint32_t>> numbers;
    // Unlike the queues, assign and steps are standing answers: each call returns the same value
    // until the test changes it, and unset means cancelled.
    std::optional<AssignPartsValue> assign;
    std::optional<std::vector<CMmt8Step>> steps;
    // The values the number dialogs started with, whichever of the three dialogs asked.
    std::vector<uint32_t> askedNumbers;
    // The folder dialogs: their captions and initial folders, and the answers in turn.
    std::vector<std::pair<std::string, std::string>> folderRequests;
    std::deque<std::optional<std::string>> folders;

    void ShowError(const std::string& text) override { errors.push_back(text); }
    // The text lands in errors too, so the two vectors share indexes only while no plain ShowError
    // comes between.
    bool ShowErrorWithChoice(const std::string& text, const std::string& choice) override {
        errors.push_back(text);
        choices.push_back(choice);
        return Take(choiceTaken, false);
    }
    void ShowNote(const std::string& text) override { notes.push_back(text); }
    bool AskYesNo(const std::string& text, const std::string&) override {
        questions.push_back(text);
        return Take(yesNo, false);
    }
    SaveAnswer AskSaveChanges(const std::string& text, bool offerNewWindow) override {
        questions.push_back(text);
        newWindowOffered.push_back(offerNewWindow);
        return Take(saveAnswers, SaveAnswer::Cancel);
    }
    // The file dialogs take the answers in files in turn; cancel when they have run out.
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        return Take(files, std::optional<std::string>());
    }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
        // Open and save requests go into one list and draw on one queue, so answers must be queued
        // in the order the dialogs open, whatever their kind.
        fileRequests.push_back(request);
        return Take(files, std::optional<std::string>());
    }
    std::optional<uint32_t> AskPartLength(uint32_t value) override { return Number(value); }
    std::optional<uint32_t> AskTrackChannel(uint32_t value) override { return Number(value); }
    std::optional<uint32_t> AskSongTempo(uint32_t value) override { return Number(value); }
    std::optional<AssignPartsValue> AskAssignParts(const CMmt8Document&,
                                                   const AssignPartsValue&) override {
        return assign;
    }
    std::optional<std::vector<CMmt8Step>> AskStepProperties(const CMmt8Document&, uint32_t,
                                                            uint32_t) override {
        return steps;
    }
    void ShowText(const std::string& title, std::string_view text) override {
        // The view is copied into a string because the caller's buffer need not outlive the call.
        texts.push_back({title, std::string(text)});
    }
    std::optional<std::string> ChooseFolder(const std::string& caption,
                                            const std::string& initialFolder) override {
        folderRequests.emplace_back(caption, initialFolder);
        return Take(folders, std::optional<std::string>());
    }

private:
    // T is deduced from both arguments and must agree, which is why callers spell out
    // std::optional<...>() rather than pass nullopt.
    template <typename T> static T Take(std::deque<T>& queue, T fallback) {
        if (queue.empty())
            return fallback;
        // Copied out before pop_front destroys the element.
        T value = queue.front();
        queue.pop_front();
        return value;
    }
    // Part length, track channel and song tempo all draw on numbers, so a test that opens several
    // of them queues the answers in the order of the calls.
    std::optional<uint32_t> Number(uint32_t start) {
        askedNumbers.push_back(start);
        return Take(numbers, std::optional<uint32_t>());
    }
};

// A clipboard in memory: one block, as the system clipboard holds one at a time.
class MemoryClipboard : public IClipboard {
public:
    std::map<std::string, std::vector<uint8_t>> blocks;
    bool text = false;
    std::string plainText;

    void SetData(const ClipboardData& data, const std::string& rows) override {
        // Dropping the old block first keeps at most one format, so a later GetData for the
        // earlier format finds nothing.
        blocks.clear();
        blocks[data.format] = data.bytes;
        plainText = rows;
        // Empty rows mean that the block came without a text form, and HasText then says no.
        text = !rows.empty();
    }
    std::optional<std::vector<uint8_t>> GetData(const std::string& format) override {
        auto found = blocks.find(format);
        if (found == blocks.end())
            return std::nullopt;
        return found->second;
    }
    bool HasFormat(const std::string& format) override { return blocks.count(format) != 0; }
    bool HasText() override { return text; }
};

// Saves a dump whose part 0 has the name and a beat; returns the path.
inline std::string SaveNamedDump(const std::string& path, const std::string& partName) {
    CMmt8Document document;
    document.parts[0].SetName(partName);
    document.parts[0].beatCount = 1;
    std::string message;
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void; after a failure
    // the path is still returned and the test goes on.
    EXPECT_TRUE(SaveSysexFile(document, path, message)) << message;
    return path;
}

} // namespace test
