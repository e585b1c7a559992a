#pragma once

#include "model/Selection.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CMmt8Document;
class CMmt8Song;
class CStream;

// The private format of a node kind's list items: "Orvane_Parts", "Orvane_Tracks",
// "Orvane_Songs", "Orvane_Steps"; nullptr for another kind.
const char* GetClipboardFormat(NodeKind nodeKind);
// The format a paste on the tree reads: parts for part nodes, songs for song nodes.
const char* GetTreePasteFormat(NodeKind nodeKind);

// One clipboard block: a 4-byte little-endian payload length, then the payload.
struct ClipboardData {
    std::string format;
    std::vector<uint8_t> bytes;
};

// The block of a payload under a format; and the payload of a block for reading, where a length
// beyond the block is cut to what is there, so the counts then overrun and the paste is refused.
ClipboardData MakeClipboardBlock(const char* format, const CStream& payload);
CStream OpenClipboardPayload(std::span<const uint8_t> block);

// Copy with the tree focused: the node's part or song, or all 100 of them.
std::optional<ClipboardData> CopyFromTree(const CMmt8Document& document, NodeKind nodeKind,
                                          uint32_t index);
// Copy with the list focused: the selected rows of the list the node shows, in list order.
std::optional<ClipboardData> CopyFromList(const CMmt8Document& document, NodeKind nodeKind,
                                          uint32_t index, std::span<const uint32_t> selectedRows);

// Pastes block (read under the format the node needs) and returns true when its items were
// read and applied; the caller then marks the document modified. A payload that ends before
// its counts are satisfied pastes nothing and sets message to the stream's text.
bool PasteOnTree(CMmt8Document& document, NodeKind nodeKind, uint32_t index,
                 std::span<const uint8_t> block, std::string& message);
bool PasteOnList(CMmt8Document& document, NodeKind nodeKind, uint32_t index,
                 std::span<const uint32_t> selectedRows, std::span<const uint8_t> block,
                 std::string& message);

// Copy and paste where the selection says: on its list rows when it is in the list, else on
// its tree node.
std::optional<ClipboardData> CopySelection(const CMmt8Document& document,
                                           const CSelection& selection);
bool PasteSelection(CMmt8Document& document, const CSelection& selection,
                    std::span<const uint8_t> block, std::string& message);
