/*
 * Decides what a drop on a list would do and then does it. PlanDrop turns the dragged formats, the
 * target node and the row into a plan without touching the document; GetDropEditName names that
 * plan for the history, and ApplyDrop carries it out. CDragClipboard keeps dragged blocks behind
 * the clipboard interface, so that code written for the system clipboard can read them.
 */
#include "ui/DropRules.h"

#include "model/Mmt8Document.h"
#include "ui/Commands.h"
#include "ui/EditCommands.h"
#include "ui/FrameRules.h"

#include <algorithm>

namespace {

bool IsListNode(NodeKey node) {
    switch (node.kind) {
    case NodeKind::Parts:
    case NodeKind::Songs:
        return true;
    case NodeKind::OnePart:
        return node.index < kPartCount;
    case NodeKind::OneSong:
        return node.index < kSongCount;
    default:
        return false;
    }
}

DropPlan PlanPaste(const DropInput& input) {
    // The steps list grows from a paste below its last step; the other lists have fixed rows.
    const bool steps = input.target.kind == NodeKind::OneSong;
    uint32_t row = 0;
    if (input.row && *input.row < input.rowCount)
        row = *input.row;
    else if (steps)
        row = input.rowCount;
    else
        return {};
    // A row at the limit means a full steps list with the drop below its end, where nothing more
    // fits.
    if (steps && row >= kMaxSteps)
        return {};
    // Onto the first of the dragged rows themselves: every row would stay as it is.
    const DragOrigin* origin = input.origin;
    // Only the first dragged row counts: rows 2 and 3 dropped on 2 are refused, but dropped on 3
    // they are a paste starting at row 3.
    if (origin != nullptr && origin->node == input.target && !origin->rows.empty() &&
        origin->rows.front() == row)
        return {};
    return {DropAction::Paste, row, {}};
}

// The part numbers come from the drag's origin, not from the dragged block, so without an origin
// in a parts list there is no plan.
DropPlan PlanPartSteps(const DropInput& input) {
    const DragOrigin* origin = input.origin;
    if (origin == nullptr || origin->node.kind != NodeKind::Parts)
        return {};
    std::vector<uint32_t> parts;
    std::copy_if(origin->rows.begin(), origin->rows.end(), std::back_inserter(parts),
                 [](uint32_t part) { return part < kPartCount; });
    // All the parts fit or none is taken: with room for one more step, two dragged parts are
    // refused together.
    if (parts.empty() || input.rowCount + parts.size() > kMaxSteps)
        return {};
    // The steps go in before the row under the pointer; below the last row, or with no row, they
    // are appended.
    const uint32_t row = input.row ? std::min(*input.row, input.rowCount) : input.rowCount;
    return {DropAction::InsertSteps, row, std::move(parts)};
}

} // namespace

DropPlan PlanDrop(const DropInput& input) {
    if (!IsListNode(input.target))
        return {};
    // The target's own format is tried first, so parts become steps only when the drag holds no
    // steps block.
    if ((input.formats & ClipboardKindBit(input.target.kind)) != 0)
        return PlanPaste(input);
    if (input.target.kind == NodeKind::OneSong &&
        (input.formats & ClipboardKindBit(NodeKind::Parts)) != 0)
        return PlanPartSteps(input);
    return {};
}

std::string GetDropEditName(const DropPlan& plan, NodeKey target, uint32_t pasted) {
    switch (plan.action) {
    case DropAction::Paste:
        return GetEditName(Command::Paste, target, true, {}, pasted);
    case DropAction::InsertSteps:
        if (plan.parts.size() == 1)
            return GetEditName(Command::InsertStep, target, true, {});
        return "Insert " + std::to_string(plan.parts.size()) + " Steps";
    default:
        return {};
    }
}

bool ApplyDrop(const EditContext& context, const DropPlan& plan) {
    switch (plan.action) {
    case DropAction::Paste: {
        // The paste takes its place from the context's rows, so the planned row stands in for the
        // list's selection. The array has to live until the call returns.
        const uint32_t rows[] = {plan.row};
        return PasteOnListRows(
            EditContext{context.document, context.node, rows, context.prompter, context.clipboard});
    }
    case DropAction::InsertSteps: {
        if (context.node.kind != NodeKind::OneSong || context.node.index >= kSongCount)
            return false;
        auto& steps = context.document.songs[context.node.index].steps;
        // The plan was made from a row count handed in, so both limits are checked again on the
        // song itself; an insert position past the end would be undefined.
        if (plan.row > steps.size() || steps.size() + plan.parts.size() > kMaxSteps)
            return false;
        std::vector<CMmt8Step> added;
        for (uint32_t part : plan.parts)
            added.push_back(CMmt8Step{static_cast<uint8_t>(part), 0xFF});
        steps.insert(steps.begin() + plan.row, added.begin(), added.end());
        return !added.empty();
    }
    default:
        return false;
    }
}

// Earlier blocks are dropped here, while AddBlock keeps them, so further formats have to be added
// after this call.
void CDragClipboard::SetData(const ClipboardData& data, const std::string& rowsText) {
    blocks.clear();
    blocks[data.format] = data.bytes;
    text = rowsText;
}

std::optional<std::vector<uint8_t>> CDragClipboard::GetData(const std::string& format) {
    const auto found = blocks.find(format);
    if (found == blocks.end())
        return std::nullopt;
    return found->second;
}

bool CDragClipboard::HasFormat(const std::string& format) {
    return blocks.count(format) != 0;
}

void CDragClipboard::AddBlock(const std::string& format, std::vector<uint8_t> bytes) {
    blocks[format] = std::move(bytes);
}
