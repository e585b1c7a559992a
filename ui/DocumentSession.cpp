/*
 * Carries the open document through edits, undo, redo, saving and replacement, with whole
 * snapshots on two stacks. Each new state takes its number from a counter that only grows, and the
 * document counts as modified while its number differs from the saved one. For that reason
 * UpdateModified comes after every change of either number.
 */
#include "ui/DocumentSession.h"

#include <utility>

namespace {

// No state has this number: a document that never was saved as it is.
constexpr uint64_t kNeverSaved = ~uint64_t{0};

} // namespace

std::string CDocumentSession::GetWindowTitle() const {
    std::string title = "Orvane";
    if (!fileTitle.empty())
        title += " - " + fileTitle;
    if (IsModified())
        title += " *";
    return title;
}

bool CDocumentSession::Edit(const std::string& name,
                            const std::function<bool(CMmt8Document&)>& edit) {
    Snapshot before{document, state, name};
    if (!edit(document)) {
        // An edit that reports no change may still have refused half-way: keep what was.
        const bool modified = document.modified;
        document = std::move(before.document);
        document.modified = modified;
        return false;
    }
    undoSteps.push_back(std::move(before));
    if (undoSteps.size() > kUndoLimit)
        undoSteps.erase(undoSteps.begin());
    redoSteps.clear();
    // Numbers are not reused: saved at 3, undone to 2 and edited again, the document becomes 4, so
    // it cannot pass for the saved state.
    state = nextState++;
    UpdateModified();
    return true;
}

// The current document goes onto the other stack under the same step name, so Undo and Redo show
// one name for one step. The caller makes sure that from is not empty.
void CDocumentSession::Restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    Snapshot target = std::move(from.back());
    from.pop_back();
    to.push_back(Snapshot{std::move(document), state, target.name});
    document = std::move(target.document);
    state = target.state;
    UpdateModified();
}

bool CDocumentSession::Undo() {
    if (undoSteps.empty())
        return false;
    Restore(undoSteps, redoSteps);
    return true;
}

bool CDocumentSession::Redo() {
    if (redoSteps.empty())
        return false;
    Restore(redoSteps, undoSteps);
    return true;
}

void CDocumentSession::Replace(CMmt8Document replacement, const std::string& newPath,
                               const std::string& newTitle, bool modified) {
    document = std::move(replacement);
    path = newPath;
    fileTitle = newTitle;
    ++replacements;
    undoSteps.clear();
    redoSteps.clear();
    state = nextState++;
    savedState = modified ? kNeverSaved : state;
    UpdateModified();
}

void CDocumentSession::MarkSaved(const std::string& newPath, const std::string& newTitle) {
    path = newPath;
    fileTitle = newTitle;
    savedState = state;
    UpdateModified();
}
