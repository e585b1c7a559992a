#include "ui/CellTexts.h"

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "streams/Format.h"
#include "ui/ListeningState.h"

#include <functional>

namespace {

// A count that shows empty when it is 0.
std::string CountText(uint32_t value) {
    return value == 0 ? std::string() : Format("%u", value);
}

std::string PartCell(const CMmt8Part& part, uint32_t row, int column) {
    switch (column) {
    case 0:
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
        return Format(" %02u", row + 1);
    case 1:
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
    const CMmt8Step& step = song.steps[row];
    // A step read from a damaged dump may name a part the memory does not have.
    const CMmt8Part* part =
        step.partNumber < kPartCount ? &document.parts[step.partNumber] : nullptr;
    switch (column) {
    case 0:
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
        return index < kPartCount ? Format("%02u  %s", index, document.parts[index].name.c_str())
                                  : std::string();
    case NodeKind::OneSong:
        return index < kSongCount ? Format("%02u  %s", index, document.songs[index].name.c_str())
                                  : std::string();
    default:
        return {};
    }
}

std::optional<std::string> GetEditableName(const CMmt8Document& document, NodeKey key) {
    const uint32_t index = key.index;
    if (key.kind == NodeKind::OnePart && index < kPartCount)
        return document.parts[index].name;
    if (key.kind == NodeKind::OneSong && index < kSongCount)
        return document.songs[index].name;
    return std::nullopt;
}

const char* GetListColumnTitle(NodeKind kind, int column) {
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
    default:
        return StepCell(document, document.songs[index], row, column);
    }
}

std::string GetListCellText(const CMmt8Document& document, NodeKey key, uint32_t row, int column,
                            const CListeningState& listening) {
    std::string text = GetListCellText(document, key, row, column);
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
    std::string text =
        line([&](int column) { return std::string(GetListColumnTitle(kind, column)); });
    for (uint32_t row : rows) {
        text += line([&](int column) {
            // The list's leading blank only aligns the numbers.
            std::string cell = GetListCellText(document, key, row, column);
            return column == 0 && !cell.empty() && cell.front() == ' ' ? cell.substr(1) : cell;
        });
    }
    return text;
}

std::string GetSongLengthText(const CMmt8Document& document, NodeKey key) {
    const uint32_t song = key.index;
    if (key.kind != NodeKind::OneSong || song >= kSongCount)
        return {};
    uint32_t beats = 0;
    for (const CMmt8Step& step : document.songs[song].steps) {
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
                break;
            }
        }
    }
    return songs.empty() ? std::string() : "Played by songs " + songs;
}
