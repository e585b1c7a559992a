/*
 * Runs document edits through the session and keeps a list of step names for undo and one for redo
 * beside it. A kept edit adds its name and drops the redo names; undo and redo move one name
 * across, but only after the session itself has succeeded. Follow ends each of these paths, so
 * names go once the session has no step left for them.
 */
#include "ui/partview/PartEditHistory.h"

namespace {

std::string Text(const char* verb, const std::vector<std::string>& names) {
    if (names.empty() || names.back().empty())
        return verb;
    return std::string(verb) + " " + names.back();
}

void Shift(std::vector<std::string>& from, std::vector<std::string>& to) {
    // With no name to move, a blank one is added, so the receiving list still gains an entry for
    // the step.
    to.push_back(from.empty() ? std::string() : from.back());
    if (!from.empty())
        from.pop_back();
}

} // namespace

CEditResult CPartEditHistory::Apply(uint32_t part,
                                    const std::function<CEditResult(CMmt8Part&)>& edit) {
    CEditResult result;
    if (part >= kPartCount) {
        result.reason = "No part is shown.";
        return result;
    }
    if (session.Edit([&](CMmt8Document& document) {
            // The edit's own verdict goes back to the session, so a refusal records no name while
            // its reason still reaches the caller.
            result = edit(document.parts[part]);
            return result.kept;
        }))
        Record(result.name);
    return result;
}

bool CPartEditHistory::Edit(const std::string& name,
                            const std::function<bool(CMmt8Document&)>& edit) {
    if (!session.Edit(edit))
        return false;
    Record(name);
    return true;
}

void CPartEditHistory::Record(const std::string& name) {
    undoNames.push_back(name);
    if (undoNames.size() > CDocumentSession::kUndoLimit)
        undoNames.erase(undoNames.begin());
    redoNames.clear();
    Follow();
}

bool CPartEditHistory::Undo() {
    if (!session.Undo())
        return false;
    Shift(undoNames, redoNames);
    Follow();
    return true;
}

bool CPartEditHistory::Redo() {
    if (!session.Redo())
        return false;
    Shift(redoNames, undoNames);
    Follow();
    return true;
}

void CPartEditHistory::Follow() {
    if (!session.CanUndo())
        undoNames.clear();
    if (!session.CanRedo())
        redoNames.clear();
}

std::string CPartEditHistory::GetUndoText() const {
    return session.CanUndo() ? Text("Undo", undoNames) : "Undo";
}

std::string CPartEditHistory::GetRedoText() const {
    return session.CanRedo() ? Text("Redo", redoNames) : "Redo";
}
