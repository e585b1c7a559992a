#pragma once

#include "model/Selection.h"
#include "ui/Commands.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Decisions of the main frame that need no window: which row a list keeps, where a window
// may go, which menu letters clash, what the port panes and the list columns show.

// Whether the list's selected row stays when the list goes from node `from` to node `to`:
// within one kind, or when the new list shows what that row opened (a part's tracks after
// opening that part, a song's steps after opening that song).
bool KeepsListRow(NodeKey from, NodeKey to, uint32_t row);

struct FrameRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FrameRect&) const = default;
};

// A first window: the wanted size, at most 90 % of the screen's free area each way, centred.
FrameRect FitFirstWindow(int width, int height, const FrameRect& screen);
// A restored window: kept where it lies wholly on a screen; else moved (and shrunk when it
// is larger) onto the screen nearest to it. No screens: kept.
FrameRect FitRestoredWindow(const FrameRect& window, std::span<const FrameRect> screens);

// The letters after "&" that more than one of the texts use, lower-cased, each once.
std::string ClashingMnemonics(std::span<const std::string> texts);

// The hint for a port pane and for Receive (input) or Send (output) while no port of that
// direction is open; empty while one is.
std::string GetPortHint(bool input, const std::string& chosenPort, bool open);

// The name an edit gives its undo step ("Rename Part 03", "Delete 4 Parts", "Paste Song"):
// node is the current node, inList whether the list's rows are meant, and pasted the number
// of items on the clipboard.
std::string GetEditName(Command command, NodeKey node, bool inList, std::span<const uint32_t> rows,
                        uint32_t pasted = 0);
// The same for the edit that opening a row's column runs; empty where it edits nothing.
std::string GetOpenRowEditName(NodeKey node, int column, std::span<const uint32_t> rows);
// The number of items a clipboard block holds (its payload's first count); 0 when too short.
uint32_t GetClipboardItemCount(std::span<const uint8_t> block);

// Widths of the list's first three columns that leave the last one at least lastMinimum of
// the available width: column 2, then column 1 give up room, each down to column 0's width.
std::vector<int> FitListColumns(std::vector<int> widths, int available, int lastMinimum);
