/*
 * Stands in for the user in tests: questions return at once with a prepared answer, and what was
 * asked or shown is kept in public lists for the test to compare. File choices take their answers
 * from a queue that the test fills before the call, one for each request. Questions about parts,
 * tracks, songs and steps come back as cancelled, and an offer to save changes is answered with
 * Cancel.
 */
#pragma once

#include "ui/Prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Answers every question from a script and keeps what was shown, so no test waits on a box.
class ScriptedPrompter : public IPrompter {
public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    // The question is recorded without its second argument, and the answer is the same for each
    // call until the test changes yes.
    bool AskYesNo(const std::string& text, const std::string&) override {
        questions.push_back(text);
        return yes;
    }
    SaveAnswer AskSaveChanges(const std::string& text) override {
        questions.push_back(text);
        return SaveAnswer::Cancel;
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override {
        return Next(request);
    }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
        return Next(request);
    }
    std::optional<uint32_t> AskPartLength(uint32_t) override { return std::nullopt; }
    std::optional<uint32_t> AskTrackChannel(uint32_t) override { return std::nullopt; }
    std::optional<uint32_t> AskSongTempo(uint32_t) override { return std::nullopt; }
    std::optional<AssignPartsValue> AskAssignParts(const CMmt8Document&,
                                                   const AssignPartsValue&) override {
        return std::nullopt;
    }
    std::optional<std::vector<CMmt8Step>> AskStepProperties(const CMmt8Document&, uint32_t,
                                                            uint32_t) override {
        return std::nullopt;
    }
    // The text comes as a view that may not outlive the call, so it is copied.
    void ShowText(const std::string& title, std::string_view text) override {
        texts.push_back({title, std::string(text)});
    }

    struct Text {
        std::string title;
        std::string text;
    };
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::vector<Text> texts;
    std::vector<FileDialogRequest> fileRequests;
    // The answers of the file dialogs in turn; nothing (cancel) when the script has run out.
    std::deque<std::optional<std::string>> files;
    bool yes = true;

private:
    // Open and save choices share one queue, so a test that uses both has to queue the answers in
    // the order of the calls.
    std::optional<std::string> Next(const FileDialogRequest& request) {
        // Recorded before the script is consulted, so a request that ends in a cancel is counted
        // too.
        fileRequests.push_back(request);
        if (files.empty())
            return std::nullopt;
        // Copied before the pop, which destroys the element. The entry may itself be empty: a
        // scripted cancel that lets further answers follow.
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
};

} // namespace test
