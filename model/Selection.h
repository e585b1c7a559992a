#pragma once

#include <cstdint>
#include <vector>

// The kinds of tree nodes. The values number the clipboard's format bits and the tables of
// column titles and context menus, so they stay as they are.
enum class NodeKind : uint32_t { None = 0, Parts = 1, OnePart = 2, Songs = 3, OneSong = 4 };

// A tree node: its kind and, for OnePart and OneSong, the part or song.
struct NodeKey {
    NodeKind kind = NodeKind::None;
    uint32_t index = 0;
    bool operator==(const NodeKey&) const = default;
};

// What a command acts on: a tree node, or rows of the list that node shows (the parts, a
// part's tracks, the songs, a song's steps).
struct CSelection {
    NodeKind nodeKind = NodeKind::None;
    uint32_t index = 0;         // the part or song of OnePart and OneSong
    bool inList = false;        // the list has the focus: the rows are meant, not the node
    std::vector<uint32_t> rows; // the list's selected rows, in list order
};
