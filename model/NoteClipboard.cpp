/*
 * Turns copied notes into a clipboard block and reads such a block back into lists by track.
 * Writer and reader go through the same fields in the same order, so a change to one needs the
 * same change in the other. Reading gathers the items one by one, then either empties the whole
 * result or sorts it.
 */
#include "model/NoteClipboard.h"

#include "streams/Stream.h"

#include <algorithm>

ClipboardData MakeNotesClipboard(const NoteClip& notes) {
    CStream payload;
    const auto items = static_cast<uint32_t>(
        std::count_if(notes.begin(), notes.end(), [](const auto& n) { return !n.empty(); }));
    payload.PutU32(items);
    for (uint32_t track = 0; track < kTrackCount; ++track) {
        if (notes[track].empty())
            continue;
        // Passing true writes the time whatever the note's hasTime says.
        CByteBuffer block;
        for (const CMmt8Event& note : notes[track])
            note.WriteImage(block, true);
        payload.PutU8(static_cast<uint8_t>(track))
            .PutU32(static_cast<uint32_t>(notes[track].size()))
            .PutBlob(block);
    }
    return MakeClipboardBlock(kNotesClipboardFormat, payload);
}

namespace {

void ReadTrackItem(CStream& payload, NoteClip& notes) {
    uint8_t track = 0;
    uint32_t count = 0;
    CByteBuffer bytes;
    payload.GetU8(track).GetU32(count).GetBlob(bytes);
    if (payload.Failed())
        return;
    size_t position = 0;
    uint16_t runningTime = 0;
    const std::span<const uint8_t> image = bytes.Bytes();
    // A count larger than the bytes can supply ends with the image.
    for (uint32_t i = 0; i < count && position < image.size(); ++i) {
        const size_t before = position;
        auto event = ParseEvent(image, position, runningTime);
        if (!event && position == before)
            break; // the rest cannot hold an event
        if (event && event->GetType() == kNoteEvent && track < kTrackCount) {
            // Only the low four bits name a channel: a stored 0x13 becomes 3.
            event->SetChannel(event->GetChannel() & 0x0F);
            notes[track].push_back(*event);
        }
    }
}

} // namespace

bool ReadNotesClipboard(std::span<const uint8_t> block, NoteClip& notes, std::string& message) {
    for (auto& track : notes)
        track.clear();
    CStream payload = OpenClipboardPayload(block);
    uint32_t items = 0;
    payload.GetU32(items);
    for (uint32_t k = 0; k < items && !payload.Failed(); ++k)
        ReadTrackItem(payload, notes);
    if (payload.Failed()) {
        for (auto& track : notes)
            track.clear();
        message = "The notes on the clipboard are cut short: nothing was pasted.";
        return false;
    }
    // Two items may name the same track and append to one list; the stable sort merges them and
    // keeps notes of equal time in stored order.
    for (auto& track : notes) {
        std::stable_sort(track.begin(), track.end(),
                         [](const CMmt8Event& a, const CMmt8Event& b) { return a.time < b.time; });
    }
    return true;
}
