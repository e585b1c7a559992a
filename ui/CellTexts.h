#pragma once

#include "model/Selection.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class CCompareState;
class CListeningState;
class CMmt8Document;

// Texts of the tree and the list, computed from the document whenever they are drawn.

// "Parts", "Songs", or "%02u  %s" with the number and the name of a part or a song.
std::string GetTreeNodeText(const CMmt8Document& document, NodeKey key);
// The bare name a rename starts from; nothing for the roots, which cannot be renamed.
std::optional<std::string> GetEditableName(const CMmt8Document& document, NodeKey key);

constexpr int kListColumnCount = 4;
// The header of a list column for a node kind; empty for NodeKind::None.
const char* GetListColumnTitle(NodeKind kind, int column);
uint32_t GetListRowCount(const CMmt8Document& document, NodeKey key);
std::string GetListCellText(const CMmt8Document& document, NodeKey key, uint32_t row, int column);
// The same, with a part's tracks marked as the listening state has them: "3 (muted)",
// "Unchanged (solo)"; unmarked while nothing is muted or soloed.
std::string GetListCellText(const CMmt8Document& document, NodeKey key, uint32_t row, int column,
                            const CListeningState& listening);
// A song node's tooltip, "Song 03: 64 beats": the beats of its steps added up; empty for a
// node that is not a song.
std::string GetSongLengthText(const CMmt8Document& document, NodeKey key);
// A part row's tooltip, "Played by songs 00, 03"; empty when no song plays the part.
std::string GetPartPlayersText(const CMmt8Document& document, uint32_t part);

// The column titles and the rows as the list of that node shows them: cells separated by tabs,
// each line ending in a line feed.
std::string GetListRowsText(const CMmt8Document& document, NodeKey key,
                            std::span<const uint32_t> rows);

// The same texts while a comparison runs, in UTF-8, as the mark is no character of the device:
// a part or song that differs shows kDiffersMark before its name, in the tree and in the
// name column, and the parts and songs lists end in a "Changes" column that says what differs.
inline constexpr const char* kDiffersMark = "\u2260";
constexpr int kChangesColumn = kListColumnCount;
int GetComparedColumnCount(NodeKind kind, const CCompareState& compare);
const char* GetComparedColumnTitle(NodeKind kind, int column, const CCompareState& compare);
// The tooltip of the "Changes" column: "What differs from b.syx".
std::string GetChangesColumnTip(const CCompareState& compare);
std::string GetComparedTreeText(const CMmt8Document& document, NodeKey key,
                                const CCompareState& compare);
std::string GetComparedCellText(const CMmt8Document& document, NodeKey key, uint32_t row,
                                int column, const CCompareState& compare);
