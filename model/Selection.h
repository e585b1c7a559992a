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

// A node key as one number, where it must travel as one (a Qt index's internal id): the part
// or song in the high 16 bits, the kind in the low 16.
constexpr uint32_t PackNodeKey(NodeKey key) {
    return (key.index & 0xFFFF) << 16 | (static_cast<uint32_t>(key.kind) & 0xFFFF);
}
constexpr NodeKey UnpackNodeKey(uint32_t packed) {
    return {static_cast<NodeKind>(packed & 0xFFFF), packed >> 16};
}

// What a command acts on: a tree node, or rows of the list that node shows (the parts, a
// part's tracks, the songs, a song's steps).
struct CSelection {
    NodeKind nodeKind = NodeKind::None;
    uint32_t index = 0;         // the part or song of OnePart and OneSong
    bool inList = false;        // the list has the focus: the rows are meant, not the node
    std::vector<uint32_t> rows; // the list's selected rows, in list order
};
