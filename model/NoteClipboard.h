#pragma once

#include "model/Clipboard.h"
#include "model/Mmt8Document.h"

#include <array>
#include <span>
#include <string>
#include <vector>

// The private format of notes copied from a part view.
inline constexpr char kNotesClipboardFormat[] = "Orvane_Notes";

// Copied notes by the track they came from, each track's in time order, their times counted
// from the earliest copied note.
using NoteClip = std::array<std::vector<CMmt8Event>, kTrackCount>;

// The block: count of track items, then per item the track (0..7), the event count and the
// events' image bytes, each with its time.
ClipboardData MakeNotesClipboard(const NoteClip& notes);
// Reads a block into notes; only notes of tracks 1..8 are kept, each track's in time order.
// False with a text in message when the block ends before its counts; notes is then
// left empty.
bool ReadNotesClipboard(std::span<const uint8_t> block, NoteClip& notes, std::string& message);
