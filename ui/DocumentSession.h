#pragma once

#include "model/Mmt8Document.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The open document with its file, its modified state and its undo history. Each edit keeps a
// snapshot of the document before it: a whole memory is small enough for that.
class CDocumentSession {
public:
    static constexpr size_t kUndoLimit = 100;

    CMmt8Document& Document() { return document; }
    const CMmt8Document& Document() const { return document; }
    const std::string& Path() const { return path; }
    const std::string& FileTitle() const { return fileTitle; }
    bool IsModified() const { return document.IsModified(); }
    // A number that changes with every edit, undo, redo and replacement.
    uint64_t State() const { return state; }
    // A number that changes only when another document takes this one's place.
    uint64_t Replacements() const { return replacements; }

    // "Orvane", then " - " and the file title when there is one, then " *" while modified.
    std::string GetWindowTitle() const;

    // Runs the edit; when it reports a change the document as it was becomes an undo step and
    // the document counts as modified. Returns the edit's result.
    bool Edit(const std::function<bool(CMmt8Document&)>& edit) { return Edit({}, edit); }
    // The same, the undo step named as Undo and Redo show it ("Rename Part 03").
    bool Edit(const std::string& name, const std::function<bool(CMmt8Document&)>& edit);
    bool CanUndo() const { return !undoSteps.empty(); }
    bool CanRedo() const { return !redoSteps.empty(); }
    // The names of the steps Undo and Redo would take; empty for none or an unnamed one.
    std::string UndoName() const {
        return undoSteps.empty() ? std::string() : undoSteps.back().name;
    }
    std::string RedoName() const {
        return redoSteps.empty() ? std::string() : redoSteps.back().name;
    }
    bool Undo();
    bool Redo();

    // A new document (Init, a loaded file): the history goes.
    void Replace(CMmt8Document replacement, const std::string& newPath, const std::string& newTitle,
                 bool modified);
    // The document was saved under newPath: this state is the unmodified one.
    void MarkSaved(const std::string& newPath, const std::string& newTitle);

private:
    struct Snapshot {
        CMmt8Document document;
        uint64_t state;
        std::string name;
    };
    void Restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    void UpdateModified() { document.SetModified(state != savedState); }

    CMmt8Document document;
    std::string path;
    std::string fileTitle;
    std::vector<Snapshot> undoSteps;
    std::vector<Snapshot> redoSteps;
    // Each state of the document gets a number; the saved one is remembered, so that undoing
    // back to it clears the modified mark.
    uint64_t state = 0;
    uint64_t nextState = 1;
    uint64_t savedState = 0;
    uint64_t replacements = 0;
};
