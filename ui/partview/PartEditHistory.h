#pragma once

#include "ui/DocumentSession.h"
#include "ui/partview/PartEdits.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The part view's edits as named undo steps of the document session. The session keeps its
// snapshots without names; the names are kept here beside them, so every edit, undo and redo
// of the window goes through this object.
class CPartEditHistory {
public:
    explicit CPartEditHistory(CDocumentSession& aSession) : session(aSession) {}

    // Runs the edit on the part: when kept, the document as it was becomes one undo step under
    // the edit's name and the document counts as modified; otherwise nothing changes.
    CEditResult Apply(uint32_t part, const std::function<CEditResult(CMmt8Part&)>& edit);
    // Any other edit of the document, with its name ("" for none).
    bool Edit(const std::string& name, const std::function<bool(CMmt8Document&)>& edit);
    bool Undo();
    bool Redo();
    // "Undo Move 12 Notes"; "Undo" alone for a step without a name.
    std::string GetUndoText() const;
    std::string GetRedoText() const;

private:
    void Record(const std::string& name);
    // The session forgets steps (its limit, a new document): so do the names.
    void Follow();

    CDocumentSession& session;
    std::vector<std::string> undoNames;
    std::vector<std::string> redoNames;
};
