#pragma once

#include "model/Selection.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Every command of the window. The first sixteen are enabled by rules, and so are those that
// HasEnableRule names after Redo; Undo and Redo while the document's history has a step to
// take; the transport's (Play to SoloTrack) by its own rules (ui/Transport.h); the others
// always.
enum class Command : uint8_t {
    Copy,
    Paste,
    SelectAll,
    InsertStep,
    Delete,
    Assign,
    Beats,
    Channel,
    Tempo,
    Increment,
    Decrement,
    Rename,
    Import,
    Export,
    Receive,
    Send,
    FileNew,
    FileOpen,
    FileSave,
    FileSaveAs,
    Exit,
    MidiFileDump,
    Options,
    About,
    Undo,
    Redo,
    Play,
    Loop,
    MuteTrack,
    SoloTrack,
    PartView,
    CompareWith,
    CompareSaved,
    TakeOther,
    EndCompare,
    FindInBackups,
    NewWindow,
};
constexpr size_t kRuledCommandCount = 16;
constexpr size_t kCommandCount = static_cast<size_t>(Command::NewWindow) + 1;

constexpr bool HasEnableRule(Command command) {
    return static_cast<size_t>(command) < kRuledCommandCount || command == Command::CompareSaved ||
           command == Command::TakeOther || command == Command::EndCompare;
}

enum class Pane : uint8_t { Tree, List };

// What the enable rules look at.
struct EnableInputs {
    Pane pane = Pane::Tree;
    NodeKind kind = NodeKind::None; // kind of the current node
    bool hasSelection = false;
    bool labelEditing = false;
    bool clipboardHasText = false;
    // Bit k set: the clipboard holds the format of the lists of node kind k.
    uint32_t clipboardKinds = 0;
    bool inputOpen = false;
    bool outputOpen = false;
    // The document has a file whose saved version can be compared.
    bool hasFile = false;
    bool comparing = false;
    // What is meant (the tree's node or the list's selected rows) holds a part or song that
    // differs from the compared memory's.
    bool meantDiffers = false;
};

class EnableStates {
public:
    bool IsEnabled(Command command) const {
        return !HasEnableRule(command) || flags[static_cast<size_t>(command)];
    }
    void Set(Command command, bool enabled) { flags[static_cast<size_t>(command)] = enabled; }
    bool operator==(const EnableStates&) const = default;

private:
    std::array<bool, kCommandCount> flags{};
};

EnableStates ComputeEnableStates(const EnableInputs& in);

// The bit of clipboardKinds for a node kind.
constexpr uint32_t ClipboardKindBit(NodeKind kind) {
    return 1u << static_cast<uint32_t>(kind);
}
