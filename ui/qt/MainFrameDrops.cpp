// The window's part in dragging rows between lists: what a drop does is decided in
// ui/DropRules; here the drag starts and the drop is done as an undo step.
#include "model/Clipboard.h"
#include "ui/EditCommands.h"
#include "ui/FrameRules.h"
#include "ui/qt/ListModel.h"
#include "ui/qt/MainFrame.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/QtClipboard.h"

#include <QMimeData>

// Needs list and tree to exist already. The list gets all three drag handlers, while the tree gets
// none and only selects the node that rows are held over.
void CMainFrame::EnableRowDrags() {
    list->SetRowDrag({[this] { return BeginRowDrag(); }, [this] { EndRowDrag(); },
                      [this](const QMimeData& mime, std::optional<uint32_t> row, bool drop) {
                          return DropOnList(mime, row, drop);
                      }});
    tree->SetSelectOnDragHover(true);
}

// Copies the selected rows through the same path as Copy, but into a clipboard of its own, so the
// system clipboard keeps its contents. Only the first block and the text travel with the drag.
QMimeData* CMainFrame::BeginRowDrag() {
    const std::vector<uint32_t> rows = SelectedRows();
    if (rows.empty())
        return nullptr;
    CDragClipboard copied;
    CopyListRows(EditContext{session.Document(), currentNode, rows, prompter, copied});
    if (copied.Blocks().empty())
        return nullptr;
    const auto& [format, bytes] = *copied.Blocks().begin();
    // Set only once there is something to drag: after a nullptr return the view starts no drag and
    // never calls EndRowDrag, so an origin set earlier would linger.
    dragOrigin = DragOrigin{currentNode, rows};
    return CQtClipboard::MakeMimeData(ClipboardData{format, bytes}, copied.Text());
}

// Without this, a later drag from elsewhere would be planned as if it came from these rows.
void CMainFrame::EndRowDrag() {
    dragOrigin.reset();
}

// Runs on each drag move with drop false, and then only answers what would happen. With drop true
// the same plan is made again and carried out.
DropAction CMainFrame::DropOnList(const QMimeData& mime, std::optional<uint32_t> row, bool drop) {
    CDragClipboard blocks = CQtClipboard::ReadBlocks(mime);
    const DropInput input{currentNode, static_cast<uint32_t>(listModel->rowCount()), row,
                          GetClipboardKinds(blocks), dragOrigin ? &*dragOrigin : nullptr};
    const DropPlan plan = PlanDrop(input);
    if (!drop || plan.action == DropAction::Refuse)
        return plan.action;
    // Steps are inserted from a block of parts, whatever the list shows; other drops take a block
    // of the list's own kind. pasted stays 0 when that block is missing.
    const NodeKind dragged =
        plan.action == DropAction::InsertSteps ? NodeKind::Parts : currentNode.kind;
    uint32_t pasted = 0;
    if (const auto block = blocks.GetData(GetClipboardFormat(dragged)))
        pasted = GetClipboardItemCount(*block);
    const bool changed =
        session.Edit(GetDropEditName(plan, currentNode, pasted), [&](CMmt8Document& document) {
            return ApplyDrop(EditContext{document, currentNode, {}, prompter, blocks}, plan);
        });
    if (!changed)
        return DropAction::Refuse;
    // The list is shown anew before its rows are counted, since the drop may have added some. With
    // plan.row 3, a count of 4 and 5 rows in the list, only rows 3 and 4 are selected.
    ShowNode(currentNode);
    // What landed is selected, in the pane that now takes the keys.
    const uint32_t count =
        plan.action == DropAction::InsertSteps ? static_cast<uint32_t>(plan.parts.size()) : pasted;
    std::vector<uint32_t> landed;
    for (uint32_t k = 0; k < count && plan.row + k < static_cast<uint32_t>(listModel->rowCount());
         ++k)
        landed.push_back(plan.row + k);
    FocusPane(Pane::List);
    SelectRows(landed);
    // The drag may have started in another window, which would otherwise keep the keyboard.
    activateWindow();
    ScheduleIdleUpdate();
    return plan.action;
}
