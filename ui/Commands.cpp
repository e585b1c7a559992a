/*
 * Turns a plain record of the window's state into the set of enabled commands. ComputeEnableStates
 * starts with everything disabled and sets each command that has an enable rule; paste has several
 * cases and gets a helper of its own. Nothing is kept between calls, so equal inputs give equal
 * states.
 */
#include "ui/Commands.h"

#include "model/Clipboard.h"

namespace {

bool PasteEnabled(const EnableInputs& in) {
    // A list takes only the block of its own node kind. None has a bit like the other kinds, so it
    // is ruled out before the mask is tested.
    if (in.pane == Pane::List)
        return in.kind != NodeKind::None && (in.clipboardKinds & ClipboardKindBit(in.kind)) != 0;
    if (in.labelEditing)
        return in.clipboardHasText;
    // A single part in the tree takes whole parts, as the root above it does; a block of the
    // OnePart kind enables paste only in the list.
    if (in.kind == NodeKind::Parts || in.kind == NodeKind::OnePart)
        return (in.clipboardKinds & ClipboardKindBit(NodeKind::Parts)) != 0;
    if (in.kind == NodeKind::Songs || in.kind == NodeKind::OneSong)
        return (in.clipboardKinds & ClipboardKindBit(NodeKind::Songs)) != 0;
    return false;
}

} // namespace

EnableStates ComputeEnableStates(const EnableInputs& in) {
    const bool list = in.pane == Pane::List;
    const bool tree = in.pane == Pane::Tree;
    const bool selected = in.hasSelection;
    EnableStates states;
    for (Command command : {Command::Copy, Command::Delete, Command::Import, Command::Export})
        states.Set(command, selected);
    states.Set(Command::Paste, PasteEnabled(in));
    states.Set(Command::SelectAll, list);
    states.Set(Command::InsertStep, list && in.kind == NodeKind::OneSong);
    states.Set(Command::Assign, list && in.kind == NodeKind::Parts && selected);
    states.Set(Command::Beats, list && in.kind == NodeKind::Parts && selected);
    states.Set(Command::Channel, list && in.kind == NodeKind::OnePart && selected);
    states.Set(Command::Tempo, list && in.kind == NodeKind::Songs && selected);
    states.Set(Command::Increment, list && in.kind == NodeKind::OneSong && selected);
    states.Set(Command::Decrement, list && in.kind == NodeKind::OneSong && selected);
    states.Set(Command::Rename,
               tree && (in.kind == NodeKind::OnePart || in.kind == NodeKind::OneSong) && selected);
    states.Set(Command::Receive, in.inputOpen);
    states.Set(Command::Send, in.outputOpen);
    states.Set(Command::CompareSaved, in.hasFile);
    states.Set(Command::TakeOther, in.comparing && in.meantDiffers);
    states.Set(Command::EndCompare, in.comparing);
    return states;
}
