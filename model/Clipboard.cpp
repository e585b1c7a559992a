/*
 * Turns parts, tracks, songs and song steps into clipboard blocks and pastes such blocks back into
 * the document. A copy writes a count and then that many items into a stream, and the stream's
 * bytes go into a block behind their length. A paste reads the whole block into a local vector
 * first and touches the document only when the stream has not failed. The tree and list functions
 * differ in which items they take and where a paste starts. Both directions go through paired
 * Serialize overloads, so a field added to one must be added to the other at the same place.
 */
#include "model/Clipboard.h"

#include "model/Mmt8Document.h"
#include "streams/Stream.h"

#include <algorithm>
#include <type_traits>
#include <utility>

ClipboardData MakeClipboardBlock(const char* format, const CStream& payload) {
    ClipboardData data{format, {}};
    // The length goes out lowest byte first, whatever the machine's own byte order: a payload of
    // 300 bytes starts the block with 2C 01 00 00.
    const uint32_t length = payload.GetSize();
    data.bytes.reserve(4 + length);
    for (int shift = 0; shift < 32; shift += 8)
        data.bytes.push_back(static_cast<uint8_t>(length >> shift));
    data.bytes.insert(data.bytes.end(), payload.GetData(), payload.GetData() + length);
    return data;
}

// The payload of a block for reading; a length beyond the block is cut to what is there, so
// the counts then overrun and the paste is refused. A block without a length gives a failed
// stream.
CStream OpenClipboardPayload(std::span<const uint8_t> block) {
    CStream payload;
    // At most four bytes are offered here, so a block of three bytes or fewer makes GetU32 fail
    // instead of reading past its end.
    payload.SetLoadData(block.data(), static_cast<uint32_t>(std::min<size_t>(block.size(), 4)));
    uint32_t length = 0;
    payload.GetU32(length);
    // The subtraction of 4 below cannot wrap, because a successful read proves that the block has
    // its four length bytes. A block of 10 bytes that claims 20 yields a payload of 6; one that
    // claims 2 yields 2, and the remaining bytes are ignored.
    if (!payload.Failed())
        payload.SetLoadData(block.data() + 4,
                            static_cast<uint32_t>(std::min<size_t>(length, block.size() - 4)));
    return payload;
}

namespace {

// Reading stops at the first overrun, which fails the stream.
template <typename Item> std::vector<Item> ReadItems(CStream& stream) {
    // The count comes from the clipboard and may be any 32-bit value, so it is not used to reserve
    // memory; the loop ends when the stream fails. The item being read at that moment is still
    // appended, which is why callers must check the stream before they use the result.
    uint32_t count = 0;
    stream.GetU32(count);
    std::vector<Item> items;
    for (uint32_t k = 0; k < count && !stream.Failed(); ++k) {
        Item item;
        item.Serialize(stream);
        items.push_back(std::move(item));
    }
    return items;
}

// Steps in a block of their own are two plain bytes each, the layout CopyFromList writes for a
// song's rows, and not the counted blob that CMmt8Song::Serialize uses.
std::vector<CMmt8Step> ReadSteps(CStream& stream) {
    uint32_t count = 0;
    stream.GetU32(count);
    std::vector<CMmt8Step> steps;
    for (uint32_t k = 0; k < count && !stream.Failed(); ++k) {
        CMmt8Step step;
        stream.GetU8(step.partNumber).GetU8(step.trackMask);
        steps.push_back(step);
    }
    return steps;
}

// Overwrites the step at position, or appends it behind the last step while there is room.
void PutStepAt(CMmt8Song& song, size_t position, const CMmt8Step& step) {
    // A position beyond the end does not leave a gap: the step lands directly behind the last one.
    // Once the song holds kMaxSteps steps, further ones are dropped.
    if (position < song.steps.size())
        song.steps[position] = step;
    else if (song.steps.size() < kMaxSteps)
        song.steps.push_back(step);
}

// Copies items to consecutive targets from first on and drops those that would reach limit. With a
// limit of 100 and first at 98, a block of five parts changes only 98 and 99. The target is a
// callable that returns a reference to the element to overwrite.
template <typename Item, typename Target>
void ApplyItems(const std::vector<Item>& items, size_t first, size_t limit, Target target) {
    for (size_t k = 0; k < items.size() && first + k < limit; ++k)
        target(first + k) = items[k];
}

// The items of block, or false with the stream's message when they overrun it: a paste then
// leaves the document as it was.
template <typename Item>
bool ReadBlock(std::span<const uint8_t> block, std::vector<Item>& items, std::string& message) {
    CStream payload = OpenClipboardPayload(block);
    // Chosen at compile time, since ReadItems calls Item::Serialize while steps are read field by
    // field.
    if constexpr (std::is_same_v<Item, CMmt8Step>)
        items = ReadSteps(payload);
    else
        items = ReadItems<Item>(payload);
    if (payload.Failed())
        message = payload.GetMessage();
    return !payload.Failed();
}

// Shared path for parts, tracks and songs. Reading into a separate vector before ApplyItems is
// what makes a paste all or nothing when the block is damaged.
template <typename Item, typename Target>
bool PasteItems(std::span<const uint8_t> block, size_t first, size_t limit, std::string& message,
                Target target) {
    std::vector<Item> items;
    if (!ReadBlock(block, items, message))
        return false;
    ApplyItems(items, first, limit, target);
    return true;
}

bool PasteParts(CMmt8Document& document, size_t first, std::span<const uint8_t> block,
                std::string& message) {
    return PasteItems<CMmt8Part>(block, first, kPartCount, message,
                                 [&](size_t i) -> CMmt8Part& { return document.parts[i]; });
}

bool PasteSongs(CMmt8Document& document, size_t first, std::span<const uint8_t> block,
                std::string& message) {
    return PasteItems<CMmt8Song>(block, first, kSongCount, message,
                                 [&](size_t i) -> CMmt8Song& { return document.songs[i]; });
}

} // namespace

// Names what the list shows for a node, which is one level below the node itself: the list of a
// single part holds tracks, that of a single song holds steps.
const char* GetClipboardFormat(NodeKind nodeKind) {
    switch (nodeKind) {
    case NodeKind::Parts:
        return "Orvane_Parts";
    case NodeKind::OnePart:
        return "Orvane_Tracks";
    case NodeKind::Songs:
        return "Orvane_Songs";
    case NodeKind::OneSong:
        return "Orvane_Steps";
    default:
        return nullptr;
    }
}

// On the tree a single part is pasted as a part and not as tracks, so it shares its format with
// the Parts node. A part copied from the tree can therefore also be pasted into the list of parts.
const char* GetTreePasteFormat(NodeKind nodeKind) {
    if (nodeKind == NodeKind::Parts || nodeKind == NodeKind::OnePart)
        return "Orvane_Parts";
    if (nodeKind == NodeKind::Songs || nodeKind == NodeKind::OneSong)
        return "Orvane_Songs";
    return nullptr;
}

// Items

void CMmt8Track::Serialize(CStream& stream) const {
    // The events go into a buffer first because their count, known only after WriteEvents has run,
    // stands before them in the stream.
    CByteBuffer block;
    const uint32_t count = WriteEvents(block);
    stream.PutU8(channel).PutU32(count).PutBlob(block);
}

void CMmt8Track::Serialize(CStream& stream) {
    if (stream.IsStoring()) {
        // The const view selects the storing overload above; a plain call would come back to this
        // one and recurse without end.
        std::as_const(*this).Serialize(stream);
        return;
    }
    Clear();
    uint8_t channelByte = 0;
    uint32_t count = 0;
    CByteBuffer block;
    stream.GetU8(channelByte).GetU32(count).GetBlob(block);
    SetChannel(channelByte);
    size_t position = 0;
    // Carried from one ParseEvent call to the next, so it must live outside the loop.
    uint16_t runningTime = 0;
    const std::span<const uint8_t> bytes = block.Bytes();
    // The loop is bounded by the stored count as well as by the bytes. A call that yields no event
    // but moves the position is skipped and still uses up one count; one that does not move ends
    // the loop.
    for (uint32_t k = 0; k < count && position < bytes.size(); ++k) {
        const size_t before = position;
        if (auto event = ParseEvent(bytes, position, runningTime))
            events.push_back(*event);
        else if (position == before)
            break; // the rest of the block cannot hold an event
    }
}

// The tracks carry no count of their own, since a part has a fixed set of them and the loading
// overload walks the same array.
void CMmt8Part::Serialize(CStream& stream) const {
    stream.PutU32(beatCount).PutString(name);
    for (const CMmt8Track& track : tracks)
        track.Serialize(stream);
}

void CMmt8Part::Serialize(CStream& stream) {
    if (stream.IsStoring()) {
        std::as_const(*this).Serialize(stream);
        return;
    }
    std::string text;
    stream.GetU32(beatCount).GetString(text);
    SetName(text);
    // Each track clears itself before it reads, so events already in this part do not mix with the
    // loaded ones.
    for (CMmt8Track& track : tracks)
        track.Serialize(stream);
}

void CMmt8Song::Serialize(CStream& stream) const {
    CByteBuffer block;
    // Part number first, then track mask: the loading overload takes even bytes as the former and
    // odd bytes as the latter.
    for (const CMmt8Step& step : steps) {
        block.WriteU8(step.partNumber);
        block.WriteU8(step.trackMask);
    }
    stream.PutU8(tempo).PutString(name).PutU32(static_cast<uint32_t>(steps.size())).PutBlob(block);
}

void CMmt8Song::Serialize(CStream& stream) {
    if (stream.IsStoring()) {
        std::as_const(*this).Serialize(stream);
        return;
    }
    std::string text;
    uint32_t count = 0;
    CByteBuffer block;
    stream.GetU8(tempo).GetString(text).GetU32(count).GetBlob(block);
    SetName(text);
    steps.clear();
    // Never more steps than the block holds, nor than a song can have.
    const size_t n = std::min<size_t>({count, block.GetSize() / 2, kMaxSteps});
    for (size_t i = 0; i < n; ++i)
        AppendStep(block.GetData()[2 * i], block.GetData()[2 * i + 1]);
}

// Copy

std::optional<ClipboardData> CopyFromTree(const CMmt8Document& document, NodeKind nodeKind,
                                          uint32_t index) {
    CStream payload;
    switch (nodeKind) {
    case NodeKind::Parts:
        payload.PutU32(kPartCount);
        for (const CMmt8Part& part : document.parts)
            part.Serialize(payload);
        return MakeClipboardBlock("Orvane_Parts", payload);
    case NodeKind::OnePart:
        if (index >= kPartCount)
            return std::nullopt;
        // A single part is written as a list of one, so a paste reads it just like the block for
        // all parts.
        payload.PutU32(1);
        document.parts[index].Serialize(payload);
        return MakeClipboardBlock("Orvane_Parts", payload);
    case NodeKind::Songs:
        payload.PutU32(kSongCount);
        for (const CMmt8Song& song : document.songs)
            song.Serialize(payload);
        return MakeClipboardBlock("Orvane_Songs", payload);
    case NodeKind::OneSong:
        if (index >= kSongCount)
            return std::nullopt;
        payload.PutU32(1);
        document.songs[index].Serialize(payload);
        return MakeClipboardBlock("Orvane_Songs", payload);
    default:
        return std::nullopt;
    }
}

std::optional<ClipboardData> CopyFromList(const CMmt8Document& document, NodeKind nodeKind,
                                          uint32_t index, std::span<const uint32_t> selectedRows) {
    const char* format = GetClipboardFormat(nodeKind);
    // This also guards the switches below: their default branches handle OneSong, the only kind
    // with a format that has no case there. The index is tested only for the kinds that use it.
    if (format == nullptr ||
        ((nodeKind == NodeKind::OnePart || nodeKind == NodeKind::OneSong) && index >= 100))
        return std::nullopt;
    size_t rowCount = 0;
    switch (nodeKind) {
    case NodeKind::Parts:
        rowCount = kPartCount;
        break;
    case NodeKind::OnePart:
        rowCount = kTrackCount;
        break;
    case NodeKind::Songs:
        rowCount = kSongCount;
        break;
    default:
        rowCount = document.songs[index].steps.size();
        break;
    }
    // Only rows the list can have: the count must match the items written.
    std::vector<uint32_t> rows;
    // The order of selectedRows is kept, and a row named twice is written twice. If no row
    // remains, the result is still a block, with a count of zero.
    std::copy_if(selectedRows.begin(), selectedRows.end(), std::back_inserter(rows),
                 [rowCount](uint32_t row) { return row < rowCount; });

    CStream payload;
    payload.PutU32(static_cast<uint32_t>(rows.size()));
    for (uint32_t row : rows) {
        switch (nodeKind) {
        case NodeKind::Parts:
            document.parts[row].Serialize(payload);
            break;
        case NodeKind::OnePart:
            document.parts[index].tracks[row].Serialize(payload);
            break;
        case NodeKind::Songs:
            document.songs[row].Serialize(payload);
            break;
        default: {
            // Must match ReadSteps, which takes these two bytes in the same order.
            const CMmt8Step& step = document.songs[index].steps[row];
            payload.PutU8(step.partNumber).PutU8(step.trackMask);
            break;
        }
        }
    }
    return MakeClipboardBlock(format, payload);
}

// Paste

bool PasteOnTree(CMmt8Document& document, NodeKind nodeKind, uint32_t index,
                 std::span<const uint8_t> block, std::string& message) {
    // The node gives only the starting place, and the block decides how many items are replaced:
    // three parts pasted on part 10 overwrite 10, 11 and 12. A wrong index or kind returns false
    // and leaves message unchanged.
    switch (nodeKind) {
    case NodeKind::Parts:
        return PasteParts(document, 0, block, message);
    case NodeKind::OnePart:
        return index < kPartCount && PasteParts(document, index, block, message);
    case NodeKind::Songs:
        return PasteSongs(document, 0, block, message);
    case NodeKind::OneSong:
        return index < kSongCount && PasteSongs(document, index, block, message);
    default:
        return false;
    }
}

bool PasteOnList(CMmt8Document& document, NodeKind nodeKind, uint32_t index,
                 std::span<const uint32_t> selectedRows, std::span<const uint8_t> block,
                 std::string& message) {
    const bool anySelected = !selectedRows.empty();
    // Only the lowest selected row counts. With rows 5 and 9 selected, a block of three parts goes
    // to 5, 6 and 7. The test for an empty selection must come first, as there would be no element
    // to dereference.
    const size_t first =
        anySelected ? *std::min_element(selectedRows.begin(), selectedRows.end()) : 0;
    switch (nodeKind) {
    case NodeKind::Parts:
        return anySelected && PasteParts(document, first, block, message);
    case NodeKind::Songs:
        return anySelected && PasteSongs(document, first, block, message);
    case NodeKind::OnePart:
        return anySelected && index < kPartCount &&
               PasteItems<CMmt8Track>(
                   block, first, kTrackCount, message,
                   [&](size_t i) -> CMmt8Track& { return document.parts[index].tracks[i]; });
    // Unlike the fixed lists, a song's steps may be pasted with nothing selected; they then start
    // at step 0, which also lets an empty song receive steps.
    case NodeKind::OneSong: {
        std::vector<CMmt8Step> steps;
        if (index >= kSongCount || !ReadBlock(block, steps, message))
            return false;
        // With four steps in the song and first at 3, three pasted steps replace step 3 and append
        // two more.
        for (size_t k = 0; k < steps.size(); ++k)
            PutStepAt(document.songs[index], first + k, steps[k]);
        return true;
    }
    default:
        return false;
    }
}

std::optional<ClipboardData> CopySelection(const CMmt8Document& document,
                                           const CSelection& selection) {
    return selection.inList
               ? CopyFromList(document, selection.nodeKind, selection.index, selection.rows)
               : CopyFromTree(document, selection.nodeKind, selection.index);
}

// The block does not name its own format, so the caller must have fetched it under
// GetClipboardFormat for the list or GetTreePasteFormat for the tree; otherwise the bytes would be
// read as items of another type.
bool PasteSelection(CMmt8Document& document, const CSelection& selection,
                    std::span<const uint8_t> block, std::string& message) {
    return selection.inList
               ? PasteOnList(document, selection.nodeKind, selection.index, selection.rows, block,
                             message)
               : PasteOnTree(document, selection.nodeKind, selection.index, block, message);
}
