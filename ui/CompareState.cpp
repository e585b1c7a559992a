/*
 * Holds a second memory beside the open document, together with the differences found when the two
 * were last compared. A comparison starts with a file loaded into a document of its own; lookups
 * then read the stored differences, so Update has to run after each change of the document. Taking
 * the other's content goes in two steps: GetTakeTarget picks the differing items and TakeOthers
 * copies them, leaving the stored differences as they were.
 */
#include "ui/CompareState.h"

#include "model/Selection.h"
#include "sysex/SysexFile.h"
#include "ui/DocumentSession.h"
#include "ui/FileCommands.h"
#include "ui/Prompter.h"

#include <algorithm>
#include <utility>

void CCompareState::Start(const CMmt8Document& document, CMmt8Document memory, std::string name) {
    other = std::move(memory);
    otherName = std::move(name);
    // Set before Update, which does nothing while no comparison is active.
    active = true;
    Update(document);
}

void CCompareState::Stop() {
    active = false;
    other = CMmt8Document{};
    otherName.clear();
    // FindPart and FindSong do not look at the active flag, so the differences must go too for
    // them to find nothing after a stop.
    comparison = MemoryComparison{};
}

void CCompareState::Update(const CMmt8Document& document) {
    if (active)
        comparison = CompareMemories(document, other);
}

// The pointer leads into the stored differences, so it must not be kept across Start, Stop or
// Update.
const PartDifference* CCompareState::FindPart(uint32_t part) const {
    const auto& parts = comparison.parts;
    const auto found = std::find_if(parts.begin(), parts.end(),
                                    [part](const PartDifference& d) { return d.part == part; });
    return found != parts.end() ? &*found : nullptr;
}

const SongDifference* CCompareState::FindSong(uint32_t song) const {
    const auto& songs = comparison.songs;
    const auto found = std::find_if(songs.begin(), songs.end(),
                                    [song](const SongDifference& d) { return d.song == song; });
    return found != songs.end() ? &*found : nullptr;
}

bool CCompareState::RowDiffers(NodeKind kind, uint32_t row) const {
    if (kind == NodeKind::Parts)
        return FindPart(row) != nullptr;
    if (kind == NodeKind::Songs)
        return FindSong(row) != nullptr;
    return false;
}

std::string CCompareState::GetReport() const {
    return active ? DescribeComparison(comparison, kThisMemoryName, otherName) : std::string();
}

TakeTarget GetTakeTarget(const CCompareState& compare, NodeKey node, bool inList,
                         std::span<const uint32_t> rows) {
    TakeTarget target;
    const NodeKind kind = node.kind;
    if (inList && (kind == NodeKind::Parts || kind == NodeKind::Songs)) {
        target.kind = kind;
        // Rows that are the same are dropped: with rows 2, 5 and 7 selected and only 5 differing,
        // items is {5}.
        for (uint32_t row : rows) {
            if (compare.RowDiffers(kind, row))
                target.items.push_back(row);
        }
    } else if (!inList && (kind == NodeKind::OnePart || kind == NodeKind::OneSong)) {
        // A single node is turned into its list's kind with one item, so TakeOthers has just two
        // kinds to handle.
        target.kind = kind == NodeKind::OnePart ? NodeKind::Parts : NodeKind::Songs;
        if (compare.RowDiffers(target.kind, node.index))
            target.items.push_back(node.index);
    }
    return target;
}

// Items out of range are skipped. The result says whether something was copied, not whether the
// content was different.
bool TakeOthers(CMmt8Document& document, const CCompareState& compare, const TakeTarget& target) {
    if (!compare.IsActive())
        return false;
    const CMmt8Document& other = compare.GetOther();
    bool changed = false;
    for (uint32_t item : target.items) {
        if (target.kind == NodeKind::Parts && item < kPartCount) {
            document.parts[item] = other.parts[item];
            changed = true;
        } else if (target.kind == NodeKind::Songs && item < kSongCount) {
            document.songs[item] = other.songs[item];
            changed = true;
        }
    }
    return changed;
}

bool StartComparison(CCompareState& compare, const CMmt8Document& document, const std::string& path,
                     const std::string& otherName, IPrompter& prompter) {
    // Loaded into a local document, so a file that fails to load leaves a running comparison
    // untouched.
    CMmt8Document loaded;
    std::string message;
    if (!LoadSysexFile(loaded, path, message)) {
        prompter.ShowError(message);
        return false;
    }
    compare.Start(document, std::move(loaded), otherName);
    return true;
}

void ShowComparisonReport(const CCompareState& compare, IPrompter& prompter) {
    const std::string report = compare.GetReport();
    // The report is also empty when no comparison is active, so this is to be called only after
    // one has started.
    if (report.empty())
        prompter.ShowNote("This memory and " + compare.GetOtherName() +
                          " hold the same parts, songs and settings.\n");
    else
        prompter.ShowText(compare.GetReportTitle(), report);
}

bool CompareWithChosenFile(CCompareState& compare, const CDocumentSession& session,
                           IPrompter& prompter) {
    FileDialogRequest request = CFileCommands::DumpFileDialog();
    request.caption = "Compare With";
    const auto path = prompter.ChooseOpenFile(request);
    // A cancelled dialog gives no path, and the && then returns false before anything is loaded.
    return path &&
           StartComparison(compare, session.Document(), *path, GetFileTitle(*path), prompter);
}

bool CompareWithSaved(CCompareState& compare, const CDocumentSession& session,
                      IPrompter& prompter) {
    // The file is read from disk again, so edits made since the last save show up as differences.
    // A document without a path returns false with no message.
    return !session.Path().empty() && StartComparison(compare, session.Document(), session.Path(),
                                                      kSavedVersionName, prompter);
}
