/*
 * Turns a document into the texts of the tree, the lists, the copied rows and the status lines. A
 * node key selects which list is meant, and GetListCellText checks the key, row and column before
 * it hands over to one cell function for each kind of list. The variants for a listening state and
 * a comparison build on that plain text and add their marks. The plain functions return names in
 * the document's Latin-1, while the compared ones convert to UTF-8, so their results must not be
 * converted again.
 */
#include "ui/CellTexts.h"

#include "model/Latin1.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "streams/Format.h"
#include "ui/CompareState.h"
#include "ui/ListeningState.h"

#include <functional>
#include <vector>

namespace {

// A count that shows empty when it is 0.
std::string CountText(uint32_t value) {
    return value == 0 ? std::string() : Format("%u", value);
}

std::string PartCell(const CMmt8Part& part, uint32_t row, int column) {
    switch (column) {
    case 0:
        // The leading blank only aligns the number in the list; GetListRowsText strips it again.
        return Format(" %02u", row);
    case 1:
        return part.name;
    case 2:
        return CountText(part.beatCount);
    default:
        return Format("%u", part.GetImageSize());
    }
}

std::string TrackCell(const CMmt8Track& track, uint32_t row, int column) {
    switch (column) {
    case 0:
        // Tracks are numbered from 1 on screen but from 0 in the document, unlike parts and songs.
        return Format(" %02u", row + 1);
    case 1:
        // Channel 0 means that the track sets none and its events keep their own.
        return track.channel == 0 ? std::string("Unchanged") : Format("%u", track.channel);
    case 2:
        return Format("%zu", track.events.size());
    default:
        return Format("%u", track.GetImageSize());
    }
}

std::string SongCell(const CMmt8Song& song, uint32_t row, int column) {
    switch (column) {
    case 0:
        return Format(" %02u", row);
    case 1:
        return song.name;
    case 2:
        return CountText(song.tempo);
    default:
        return Format("%u", song.GetImageSize());
    }
}

std::string StepCell(const CMmt8Document& document, const CMmt8Song& song, uint32_t row,
                     int column) {
    // row must be below the number of steps; GetListCellText has checked it.
    const CMmt8Step& step = song.steps[row];
    // A step read from a damaged dump may name a part the memory does not have.
    const CMmt8Part* part =
        step.partNumber < kPartCount ? &document.parts[step.partNumber] : nullptr;
    switch (column) {
    case 0:
        // The number is shown even when it names no part, so that a damaged step can be
        // recognised; only the name and the beats stay empty.
        return Format(" %02u", step.partNumber);
    case 1:
        return part != nullptr ? part->name : std::string();
    case 2:
        return part != nullptr ? CountText(part->beatCount) : std::string();
    default:
        return song.GetStepMaskText(row);
    }
}

} // namespace

std::string GetTreeNodeText(const CMmt8Document& document, NodeKey key) {
    const uint32_t index = key.index;
    switch (key.kind) {
    case NodeKind::Parts:
        return "Parts";
    case NodeKind::Songs:
        return "Songs";
    case NodeKind::OnePart:
        // Two blanks separate number and name; GetComparedTreeText puts its mark in their place,
        // so the two formats belong together.
        return index < kPartCount ? Format("%02u  %s", index, document.parts[index].name.c_str())
                                  : std::string();
    case NodeKind::OneSong:
        return index < kSongCount ? Format("%02u  %s", index, document.songs[index].name.c_str())
                                  : std::string();
    default:
        return {};
    }
}

// Only a single part or song has a name to edit. An empty string is a valid name, while nullopt
// means that the node cannot be renamed.
std::optional<std::string> GetEditableName(const CMmt8Document& document, NodeKey key) {
    const uint32_t index = key.index;
    if (key.kind == NodeKind::OnePart && index < kPartCount)
        return document.parts[index].name;
    if (key.kind == NodeKind::OneSong && index < kSongCount)
        return document.songs[index].name;
    return std::nullopt;
}

const char* GetListColumnTitle(NodeKind kind, int column) {
    // The rows follow the order of NodeKind from Parts to OneSong, since the kind less Parts is
    // the index; reordering the enum means reordering the table.
    static const char* const kTitles[4][kListColumnCount] = {
        {"##", "Part name", "Number of beats", "Size in bytes"},
        {"##", "Midi channel", "Number of events", "Size in bytes"},
        {"##", "Song name", "Beats per minute", "Size in bytes"},
        {"##", "Part name", "Number of beats", "Tracks enabled"},
    };
    if (kind < NodeKind::Parts || kind > NodeKind::OneSong || column < 0 ||
        column >= kListColumnCount)
        return "";
    return kTitles[static_cast<int>(kind) - static_cast<int>(NodeKind::Parts)][column];
}

// An index out of range gives 0 rows, and GetListCellText relies on that to reject bad keys.
uint32_t GetListRowCount(const CMmt8Document& document, NodeKey key) {
    const uint32_t index = key.index;
    switch (key.kind) {
    case NodeKind::Parts:
        return kPartCount;
    case NodeKind::OnePart:
        return index < kPartCount ? kTrackCount : 0;
    case NodeKind::Songs:
        return kSongCount;
    case NodeKind::OneSong:
        return index < kSongCount ? static_cast<uint32_t>(document.songs[index].steps.size()) : 0;
    default:
        return 0;
    }
}

std::string GetListCellText(const CMmt8Document& document, NodeKey key, uint32_t row, int column) {
    // This one check covers the key as well: a bad part or song index has no rows, so the arrays
    // below can be indexed without another test.
    if (row >= GetListRowCount(document, key) || column < 0 || column >= kListColumnCount)
        return {};
    const uint32_t index = key.index;
    switch (key.kind) {
    case NodeKind::Parts:
        return PartCell(document.parts[row], row, column);
    case NodeKind::OnePart:
        return TrackCell(document.parts[index].tracks[row], row, column);
    case NodeKind::Songs:
        return SongCell(document.songs[row], row, column);
    // Only OneSong gets here, because the remaining kinds have no rows.
    default:
        return StepCell(document, document.songs[index], row, column);
    }
}

std::string GetListCellText(const CMmt8Document& document, NodeKey key, uint32_t row, int column,
                            const CListeningState& listening) {
    std::string text = GetListCellText(document, key, row, column);
    // Only the channel column of a track list carries the state. An empty text means that the cell
    // does not exist, so there is nothing to mark.
    if (key.kind != NodeKind::OnePart || column != 1 || text.empty())
        return text;
    const bool muted = listening.IsMuted(row);
    const bool soloed = listening.IsSoloed(row);
    if (soloed)
        text += muted ? " (solo, muted)" : " (solo)";
    else if (muted)
        text += " (muted)";
    return text;
}

std::string GetListRowsText(const CMmt8Document& document, NodeKey key,
                            std::span<const uint32_t> rows) {
    const NodeKind kind = key.kind;
    // Builds one line from a function that gives the text of a column: tabs between the cells and
    // a line break at the end, for the titles and the rows alike.
    auto line = [](const std::function<std::string(int)>& cell) {
        std::string text;
        for (int column = 0; column < kListColumnCount; ++column) {
            if (column > 0)
                text += '\t';
            text += cell(column);
        }
        text += '\n';
        return text;
    };
    // The titles come first, even when rows is empty.
    std::string text =
        line([&](int column) { return std::string(GetListColumnTitle(kind, column)); });
    for (uint32_t row : rows) {
        text += line([&](int column) {
            // The list's leading blank only aligns the numbers.
            std::string cell = GetListCellText(document, key, row, column);
            // For example " 05" is copied as "05".
            return column == 0 && !cell.empty() && cell.front() == ' ' ? cell.substr(1) : cell;
        });
    }
    return text;
}

// Adds up the beats of the parts as the steps name them, so a part played twice counts twice.
// Steps with parts of 4, 0 and 2 beats in song 1 give "Song 01: 6 beats".
std::string GetSongLengthText(const CMmt8Document& document, NodeKey key) {
    const uint32_t song = key.index;
    if (key.kind != NodeKind::OneSong || song >= kSongCount)
        return {};
    uint32_t beats = 0;
    for (const CMmt8Step& step : document.songs[song].steps) {
        // A step that names no part adds nothing, in line with its empty beats cell.
        if (step.partNumber < kPartCount)
            beats += document.parts[step.partNumber].beatCount;
    }
    return Format("Song %02u: %u beats", song, beats);
}

std::string GetPartPlayersText(const CMmt8Document& document, uint32_t part) {
    std::string songs;
    for (uint32_t song = 0; song < kSongCount; ++song) {
        for (const CMmt8Step& step : document.songs[song].steps) {
            if (step.partNumber == part) {
                if (!songs.empty())
                    songs += ", ";
                songs += Format("%02u", song);
                // One matching step is enough; without the break a song would be listed once for
                // each time it plays the part.
                break;
            }
        }
    }
    return songs.empty() ? std::string() : "Played by songs " + songs;
}

namespace {

std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        if (!text.empty())
            text += "; ";
        text += piece;
    }
    return text;
}

// "empty in b.syx" or "only in b.syx" for what one memory holds and the other does not.
std::string PresenceText(Presence presence, const std::string& otherName) {
    // The caller has ruled out Presence::Both, which would otherwise read as "only in".
    return (presence == Presence::OnlyFirst ? "empty in " : "only in ") + otherName;
}

std::string PartChanges(const PartDifference& part, const std::string& otherName) {
    if (part.presence != Presence::Both)
        return PresenceText(part.presence, otherName);
    std::vector<std::string> pieces;
    // The other's name, so that the part can be told without opening the report.
    if (part.firstName != part.secondName)
        pieces.push_back("name \u2192 " + Latin1ToUtf8(part.secondName));
    if (part.firstBeats != part.secondBeats)
        pieces.push_back(Format("beats %u \u2192 %u", part.firstBeats, part.secondBeats));
    std::string tracks;
    // The tracks are numbered from 1, as in the track list: tracks 0 and 2 give "tracks 1, 3". The
    // comma comes with each number after the first.
    for (const TrackDifference& track : part.tracks)
        tracks += Format(tracks.empty() ? "%u" : ", %u", track.track + 1);
    if (!tracks.empty())
        pieces.push_back((part.tracks.size() == 1 ? "track " : "tracks ") + tracks);
    return Joined(pieces);
}

std::string SongChanges(const SongDifference& song, const std::string& otherName) {
    if (song.presence != Presence::Both)
        return PresenceText(song.presence, otherName);
    std::vector<std::string> pieces;
    if (song.firstName != song.secondName)
        pieces.push_back("name \u2192 " + Latin1ToUtf8(song.secondName));
    if (song.firstTempo != song.secondTempo)
        pieces.push_back(Format("tempo %u \u2192 %u", song.firstTempo, song.secondTempo));
    // With different step counts only the counts are given; the number of changed steps appears
    // when the counts are equal.
    if (song.firstStepCount != song.secondStepCount)
        pieces.push_back(Format("steps %u \u2192 %u", song.firstStepCount, song.secondStepCount));
    else if (song.steps.Any())
        pieces.push_back(Format(song.steps.changed == 1 ? "%u step changed" : "%u steps changed",
                                song.steps.changed));
    return Joined(pieces);
}

// The one condition for the extra column, used for its count, title and cells as well as the name
// marks, so that these agree.
bool ShowsChanges(NodeKind kind, const CCompareState& compare) {
    return compare.IsActive() && (kind == NodeKind::Parts || kind == NodeKind::Songs);
}

std::string Marked(std::string text) {
    return std::string(kDiffersMark) + " " + text;
}

} // namespace

int GetComparedColumnCount(NodeKind kind, const CCompareState& compare) {
    return ShowsChanges(kind, compare) ? kListColumnCount + 1 : kListColumnCount;
}

const char* GetComparedColumnTitle(NodeKind kind, int column, const CCompareState& compare) {
    if (column == kChangesColumn)
        return ShowsChanges(kind, compare) ? "Changes" : "";
    return GetListColumnTitle(kind, column);
}

std::string GetChangesColumnTip(const CCompareState& compare) {
    return compare.IsActive() ? "What differs from " + compare.GetOtherName() : std::string();
}

// A part or song node is looked up as a row of its parent list, since RowDiffers takes the list's
// kind and the row there is the part or song number.
std::string GetComparedTreeText(const CMmt8Document& document, NodeKey key,
                                const CCompareState& compare) {
    const NodeKind kind = key.kind;
    const uint32_t index = key.index;
    const bool part = kind == NodeKind::OnePart && index < kPartCount;
    const bool song = kind == NodeKind::OneSong && index < kSongCount;
    const bool differs =
        compare.IsActive() && ((part && compare.RowDiffers(NodeKind::Parts, index)) ||
                               (song && compare.RowDiffers(NodeKind::Songs, index)));
    if (!differs)
        return Latin1ToUtf8(GetTreeNodeText(document, key));
    // The mark takes the place of the blanks between number and name.
    const std::string& name = part ? document.parts[index].name : document.songs[index].name;
    return Format("%02u %s %s", index, kDiffersMark, Latin1ToUtf8(name).c_str());
}

std::string GetComparedCellText(const CMmt8Document& document, NodeKey key, uint32_t row,
                                int column, const CCompareState& compare) {
    const NodeKind kind = key.kind;
    if (column == kChangesColumn) {
        if (!ShowsChanges(kind, compare) || row >= GetListRowCount(document, key))
            return {};
        // ShowsChanges has let through only Parts and Songs, so what is not Parts is Songs.
        if (kind == NodeKind::Parts) {
            const PartDifference* part = compare.FindPart(row);
            // No entry for the row means that it does not differ, and the cell stays empty.
            return part != nullptr ? PartChanges(*part, compare.GetOtherName()) : std::string();
        }
        const SongDifference* song = compare.FindSong(row);
        return song != nullptr ? SongChanges(*song, compare.GetOtherName()) : std::string();
    }
    std::string text = Latin1ToUtf8(GetListCellText(document, key, row, column));
    // Column 1 is the name in both lists. The mark goes on after the conversion to UTF-8, so that
    // it is not converted itself.
    if (column == 1 && ShowsChanges(kind, compare) && compare.RowDiffers(kind, row))
        text = Marked(std::move(text));
    return text;
}
