#pragma once

#include "model/Selection.h"
#include "ui/ClipboardPort.h"
#include "ui/Prompter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class CMmt8Document;

// What a pane command acts on: the document, the current node and the list's selected rows in
// ascending order. Each command checks its own conditions, since keys reach it even while it
// is shown disabled; each returns true when it changed the document.
struct EditContext {
    CMmt8Document& document;
    NodeKey node;
    std::span<const uint32_t> rows;
    IPrompter& prompter;
    IClipboard& clipboard;
};

// Tree pane.
bool DeleteTreeNode(const EditContext& context);
void CopyTreeNode(const EditContext& context);
bool PasteOnTreeNode(const EditContext& context);
// A typed name (UTF-8) in the device's characters, kept as the model keeps names; the roots
// refuse.
bool RenameNode(CMmt8Document& document, NodeKey key, std::string_view text);

// List pane.
struct ListDeleteResult {
    bool changed = false;
    // The row to select when the steps list is rebuilt.
    std::optional<uint32_t> selectRow;
};
ListDeleteResult DeleteListRows(const EditContext& context);
void CopyListRows(const EditContext& context);
bool PasteOnListRows(const EditContext& context);
bool InsertStep(const EditContext& context);
bool ChangeStepPart(const EditContext& context, int32_t delta);
bool SetPartBeatCount(const EditContext& context);
bool SetTrackChannel(const EditContext& context);
bool SetSongTempo(const EditContext& context);
bool AssignPartsToSong(const EditContext& context);

// Double-click on a column of the first selected row, or Enter as column 0.
struct OpenRowResult {
    bool changed = false;
    // A part or song the tree is to select; NodeKind::None for none.
    NodeKey selectNode;
};
OpenRowResult OpenListRow(const EditContext& context, int column);
