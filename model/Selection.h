#pragma once

#include <cstdint>
#include <vector>

// Kinds of tree nodes, the low 16 bits of a node key; the high 16 bits hold the part or song.
enum : uint32_t { kNoNode = 0, kAllParts = 1, kOnePart = 2, kAllSongs = 3, kOneSong = 4 };

constexpr uint32_t MakeNodeKey(uint32_t kind, uint32_t index) {
    return (index & 0xFFFF) << 16 | (kind & 0xFFFF);
}
constexpr uint32_t GetNodeKind(uint32_t key) {
    return key & 0xFFFF;
}
constexpr uint32_t GetNodeIndex(uint32_t key) {
    return key >> 16;
}

// What a command acts on: a tree node, or rows of the list that node shows (the parts, a
// part's tracks, the songs, a song's steps).
struct CSelection {
    uint32_t nodeKind = kNoNode;
    uint32_t index = 0;         // the part or song of kOnePart and kOneSong
    bool inList = false;        // the list has the focus: the rows are meant, not the node
    std::vector<uint32_t> rows; // the list's selected rows, in list order
};
