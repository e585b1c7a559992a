/*
 * Carries out the edit commands of the tree and list panes on the node and rows that an
 * EditContext names. A command tests the node's kind, asks the prompter where it needs a value or
 * a confirmation, then works on the document and reports whether it changed. Both paste commands
 * go through Paste, which fetches the block and shows the reason for a refusal; the three commands
 * that set a value go through AskAndApply. OpenListRow reuses those three for a double-click on
 * their column. Nothing is kept between calls.
 */
#include "ui/EditCommands.h"

#include "model/Latin1.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "model/TrackDump.h"
#include "streams/Format.h"
#include "ui/CellTexts.h"
#include "ui/Commands.h"

#include <algorithm>

namespace {

NodeKind Kind(const EditContext& context) {
    return context.node.kind;
}

uint32_t Index(const EditContext& context) {
    return context.node.index;
}

// This is also the bounds check for commands that index parts or songs by the node: for OnePart
// and OneSong, true means that the index lies within the array.
bool ListShows(const EditContext& context, NodeKind kind) {
    if (Kind(context) != kind)
        return false;
    if (kind == NodeKind::OnePart)
        return Index(context) < kPartCount;
    if (kind == NodeKind::OneSong)
        return Index(context) < kSongCount;
    return true;
}

// A list command that needs a selected row of a list of that kind.
bool HasSelectedRow(const EditContext& context, NodeKind kind) {
    return ListShows(context, kind) && !context.rows.empty();
}

// Reads the block under the format, if there is one; a damaged block pastes nothing and the
// stream says why.
template <typename Paster>
bool Paste(const EditContext& context, const char* format, Paster paste) {
    // GetData takes a std::string, which cannot be built from a null pointer, so a node kind
    // without a format has to stop here.
    if (format == nullptr)
        return false;
    const auto block = context.clipboard.GetData(format);
    if (!block)
        return false;
    std::string message;
    if (paste(*block, message))
        return true;
    // A paster may refuse without giving a reason; then no empty error box appears.
    if (!message.empty())
        context.prompter.ShowError(message);
    return false;
}

// Asks for a value starting from the first selected item's and gives it to every selected item.
template <typename Item, size_t N, typename Ask, typename Apply>
bool AskAndApply(std::span<const uint32_t> rows, std::array<Item, N>& items, Ask ask, Apply apply) {
    // The rows ascend, so when the first one lies outside the array, so do the others.
    if (rows.empty() || rows.front() >= N)
        return false;
    const std::optional<uint32_t> value = ask(items[rows.front()]);
    if (!value)
        return false;
    // One answer serves the whole selection: with rows {2, 5} the question starts from item 2's
    // value and both items get the answer. The result is true even if the answer equals the old
    // values.
    for (uint32_t row : rows) {
        if (row < N)
            apply(items[row], *value);
    }
    return true;
}

} // namespace

uint32_t GetClipboardKinds(IClipboard& clipboard) {
    uint32_t kinds = 0;
    // The kinds add up as bits: a clipboard with both the parts and the songs format gives two
    // bits, one with none of the four formats gives 0.
    for (NodeKind kind : {NodeKind::Parts, NodeKind::OnePart, NodeKind::Songs, NodeKind::OneSong}) {
        if (clipboard.HasFormat(GetClipboardFormat(kind)))
            kinds |= ClipboardKindBit(kind);
    }
    return kinds;
}

bool DeleteTreeNode(const EditContext& context) {
    CMmt8Document& document = context.document;
    // Only the two roots ask first; a single part or song is cleared at once. For an index in
    // range the result is true even if the part or song was already empty.
    switch (Kind(context)) {
    case NodeKind::Parts:
        if (!context.prompter.AskYesNo("Do you really want to delete all parts?", "Warning"))
            return false;
        document.ClearPart(kAll);
        return true;
    case NodeKind::OnePart:
        document.ClearPart(Index(context));
        return Index(context) < kPartCount;
    case NodeKind::Songs:
        if (!context.prompter.AskYesNo("Do you really want to delete all songs?", "Warning"))
            return false;
        document.ClearSong(kAll);
        return true;
    case NodeKind::OneSong:
        document.ClearSong(Index(context));
        return Index(context) < kSongCount;
    default:
        return false;
    }
}

void CopyTreeNode(const EditContext& context) {
    const auto data = CopyFromTree(context.document, Kind(context), Index(context));
    // A node that yields no block leaves the clipboard as it was.
    if (!data)
        return;
    // As text: the node's row of the parts or songs list, or all of that list's rows.
    const bool parts = Kind(context) == NodeKind::Parts || Kind(context) == NodeKind::OnePart;
    const bool whole = Kind(context) == NodeKind::Parts || Kind(context) == NodeKind::Songs;
    std::vector<uint32_t> rows;
    // For a root this runs from 0 to kPartCount - 1; for a single node from its index to just
    // before index + 1, so part 5 gives the one row 5.
    for (uint32_t row = whole ? 0 : Index(context); row < (whole ? kPartCount : Index(context) + 1);
         ++row)
        rows.push_back(row);
    // The loop above counts to kPartCount for the songs too, which is right only while both counts
    // are equal.
    static_assert(kPartCount == kSongCount);
    context.clipboard.SetData(
        *data,
        GetListRowsText(context.document, {parts ? NodeKind::Parts : NodeKind::Songs}, rows));
}

bool PasteOnTreeNode(const EditContext& context) {
    return Paste(context, GetTreePasteFormat(Kind(context)),
                 [&](std::span<const uint8_t> block, std::string& message) {
                     return PasteOnTree(context.document, Kind(context), Index(context), block,
                                        message);
                 });
}

bool RenameNode(CMmt8Document& document, NodeKey key, std::string_view text) {
    const uint32_t index = key.index;
    const std::string name = Utf8ToDeviceText(text);
    // The kind decides which array the index belongs to. A root or an index outside its array
    // falls through to false with the document untouched.
    if (key.kind == NodeKind::OnePart && index < kPartCount) {
        document.parts[index].SetName(name);
        return true;
    }
    if (key.kind == NodeKind::OneSong && index < kSongCount) {
        document.songs[index].SetName(name);
        return true;
    }
    return false;
}

ListDeleteResult DeleteListRows(const EditContext& context) {
    CMmt8Document& document = context.document;
    const uint32_t index = Index(context);
    ListDeleteResult result;
    if (context.rows.empty())
        return result;
    switch (Kind(context)) {
    case NodeKind::Parts:
        for (uint32_t row : context.rows)
            document.ClearPart(row);
        break;
    case NodeKind::OnePart:
        if (index >= kPartCount)
            return result;
        for (uint32_t row : context.rows)
            document.ClearTrack(index, row);
        break;
    case NodeKind::Songs:
        for (uint32_t row : context.rows)
            document.ClearSong(row);
        break;
    case NodeKind::OneSong: {
        if (index >= kSongCount)
            return result;
        // Deleting the first selected row each time: the rows below move up, so the last one
        // deleted stands where the last selected row was, less the rows removed before it.
        uint32_t deleted = 0;
        uint32_t lastRow = 0;
        // With five steps and rows {1, 3}, row 1 goes first, then 3 - 1 = 2, so lastRow ends as 2.
        // A row that DeleteStep refuses is not counted, since nothing moved up for it. This needs
        // the rows in ascending order.
        for (uint32_t row : context.rows) {
            if (document.DeleteStep(index, static_cast<int32_t>(row - deleted))) {
                lastRow = row - deleted;
                ++deleted;
            }
        }
        if (deleted == 0)
            return result;
        // The step that moved into the last gap gets selected, or the new last step if the gap was
        // at the end: rows {3, 4} of five steps give lastRow 3 with three steps left, so row 2.
        // When no step is left, selectRow stays empty.
        const size_t remaining = document.songs[index].steps.size();
        if (remaining > 0)
            result.selectRow = lastRow < remaining ? lastRow : static_cast<uint32_t>(remaining - 1);
        break;
    }
    default:
        return result;
    }
    // Clearing parts, tracks or songs that were already empty gets here as well and counts as a
    // change.
    result.changed = true;
    return result;
}

void CopyListRows(const EditContext& context) {
    // The block and the text are set together and describe the same rows. Without a block the
    // clipboard keeps its content.
    if (auto data = CopyFromList(context.document, Kind(context), Index(context), context.rows))
        context.clipboard.SetData(*data,
                                  GetListRowsText(context.document, context.node, context.rows));
}

bool PasteOnListRows(const EditContext& context) {
    // The format is the one this kind of list copies itself, while a paste on the tree asks
    // GetTreePasteFormat for its own.
    return Paste(context, GetClipboardFormat(Kind(context)),
                 [&](std::span<const uint8_t> block, std::string& message) {
                     return PasteOnList(context.document, Kind(context), Index(context),
                                        context.rows, block, message);
                 });
}

bool InsertStep(const EditContext& context) {
    if (!ListShows(context, NodeKind::OneSong))
        return false;
    // Without a selection the step goes in at position 0, which also covers a song that has no
    // steps to select.
    const uint32_t position = context.rows.empty() ? 0 : context.rows.front();
    if (context.document.InsertStep(Index(context), static_cast<int32_t>(position)))
        return true;
    context.prompter.ShowError(
        Format("This would exceed max number of steps (%d).\n", static_cast<int>(kMaxSteps)));
    return false;
}

bool ChangeStepPart(const EditContext& context, int32_t delta) {
    // The test must come first, as front() of an empty span is undefined. However many steps are
    // selected, the first one alone changes.
    return HasSelectedRow(context, NodeKind::OneSong) &&
           context.document.ChangeStepPart(Index(context),
                                           static_cast<int32_t>(context.rows.front()), delta);
}

bool SetPartBeatCount(const EditContext& context) {
    return ListShows(context, NodeKind::Parts) &&
           AskAndApply(
               context.rows, context.document.parts,
               [&](const CMmt8Part& part) {
                   return context.prompter.AskPartLength(part.beatCount);
               },
               [](CMmt8Part& part, uint32_t value) { part.SetBeatCount(value); });
}

bool SetTrackChannel(const EditContext& context) {
    // ListShows has to stand before the &&: it proves the index before parts[Index(context)] is
    // evaluated as an argument.
    return ListShows(context, NodeKind::OnePart) &&
           AskAndApply(
               context.rows, context.document.parts[Index(context)].tracks,
               [&](const CMmt8Track& track) {
                   return context.prompter.AskTrackChannel(track.channel);
               },
               [](CMmt8Track& track, uint32_t value) { track.SetChannel(value); });
}

bool SetSongTempo(const EditContext& context) {
    return ListShows(context, NodeKind::Songs) &&
           AskAndApply(
               context.rows, context.document.songs,
               [&](const CMmt8Song& song) { return context.prompter.AskSongTempo(song.tempo); },
               [](CMmt8Song& song, uint32_t value) { song.SetTempo(value); });
}

bool AssignPartsToSong(const EditContext& context) {
    if (!HasSelectedRow(context, NodeKind::Parts))
        return false;
    const auto value = context.prompter.AskAssignParts(context.document, AssignPartsValue{});
    // The song number comes from the prompter and is checked here, before it reaches the document.
    if (!value || value->song >= kSongCount)
        return false;
    std::vector<uint32_t> parts;
    for (uint32_t row : context.rows) {
        if (row < kPartCount)
            parts.push_back(row);
    }
    context.document.AssignParts(value->song, value->name, parts);
    return true;
}

OpenRowResult OpenListRow(const EditContext& context, int column) {
    OpenRowResult result;
    if (context.rows.empty())
        return result;
    const uint32_t row = context.rows.front();
    switch (Kind(context)) {
    case NodeKind::Parts:
        // Column 2 sets the beats of all selected rows, not just the first. Any other column,
        // Enter's column 0 included, moves to the first row's part and leaves changed false.
        if (column == 2)
            result.changed = SetPartBeatCount(context);
        else if (row < kPartCount)
            result.selectNode = NodeKey{NodeKind::OnePart, row};
        break;
    case NodeKind::OnePart:
        if (column == 1) {
            result.changed = SetTrackChannel(context);
        } else if (Index(context) < kPartCount && row < kTrackCount) {
            // The dump is for reading, so changed stays false.
            const auto text = BuildTrackDump(context.document.parts[Index(context)].tracks[row]);
            context.prompter.ShowText("MMT8 Track Dump", text.GetText());
        }
        break;
    case NodeKind::Songs:
        if (column == 2)
            result.changed = SetSongTempo(context);
        else if (row < kSongCount)
            result.selectNode = NodeKey{NodeKind::OneSong, row};
        break;
    case NodeKind::OneSong:
        if (Index(context) < kSongCount &&
            row < context.document.songs[Index(context)].steps.size()) {
            if (auto steps =
                    context.prompter.AskStepProperties(context.document, Index(context), row)) {
                auto& target = context.document.songs[Index(context)].steps;
                // The prompter hands back the whole list of steps, which replaces the song's.
                // Entries beyond kMaxSteps are cut off, so the song cannot grow past its limit
                // this way. Accepting the same steps still counts as a change.
                target.assign(steps->begin(), steps->begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   steps->size(), kMaxSteps)));
                result.changed = true;
            }
        }
        break;
    default:
        break;
    }
    return result;
}
