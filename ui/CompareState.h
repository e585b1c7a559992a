#pragma once

#include "model/MemoryCompare.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CDocumentSession;
class IPrompter;

// The memory the open document is compared with, and which of its parts and songs differ.
// The window marks them and offers to take the other's; the document is compared again
// whenever it changes.
class CCompareState {
public:
    bool IsActive() const { return active; }
    // Compares the document with other, named as the marks and the report name it
    // ("b.syx", "the saved version").
    void Start(const CMmt8Document& document, CMmt8Document other, std::string otherName);
    void Stop();
    // The document may have changed: compare again.
    void Update(const CMmt8Document& document);

    const CMmt8Document& GetOther() const { return other; }
    const std::string& GetOtherName() const { return otherName; }
    const MemoryComparison& GetComparison() const { return comparison; }
    // The difference of a part or a song; nullptr where they are the same or nothing is
    // compared.
    const PartDifference* FindPart(uint32_t part) const;
    const SongDifference* FindSong(uint32_t song) const;
    // Whether row of the parts list (NodeKind::Parts) or the songs list (NodeKind::Songs) differs.
    bool RowDiffers(NodeKind kind, uint32_t row) const;

    // The report the text view shows; empty when the memories hold the same.
    std::string GetReport() const;
    // Its title: "Differences from b.syx".
    std::string GetReportTitle() const { return "Differences from " + otherName; }

private:
    bool active = false;
    CMmt8Document other;
    std::string otherName;
    MemoryComparison comparison;
};

// What "Take the other's" replaces: the parts (kind NodeKind::Parts) or songs (NodeKind::Songs)
// that differ among those meant, from the tree's part or song node or the rows selected in the
// parts or songs list. Empty items where there is nothing to take.
struct TakeTarget {
    NodeKind kind = NodeKind::None;
    std::vector<uint32_t> items;
};
TakeTarget GetTakeTarget(const CCompareState& compare, NodeKey node, bool inList,
                         std::span<const uint32_t> rows);
// Those parts or songs become the other memory's; true when the document changed.
bool TakeOthers(CMmt8Document& document, const CCompareState& compare, const TakeTarget& target);

// The name under which the open document is compared: "this memory".
inline constexpr const char* kThisMemoryName = "this memory";
// The other's name when the open file's saved version is compared.
inline constexpr const char* kSavedVersionName = "the saved version";

// Compare With: reads the other memory from path and compares it under otherName. A file that
// does not load is refused with the loader's message, and the comparison stays as it was.
bool StartComparison(CCompareState& compare, const CMmt8Document& document, const std::string& path,
                     const std::string& otherName, IPrompter& prompter);
// The differences in the text view, or a note that the memories hold the same.
void ShowComparisonReport(const CCompareState& compare, IPrompter& prompter);

// File > Compare With...: the file dialog, then the comparison; true when it started, and the
// window then shows it and its report.
bool CompareWithChosenFile(CCompareState& compare, const CDocumentSession& session,
                           IPrompter& prompter);
// File > Compare With Saved: the same with the open file, as it was saved.
bool CompareWithSaved(CCompareState& compare, const CDocumentSession& session, IPrompter& prompter);
