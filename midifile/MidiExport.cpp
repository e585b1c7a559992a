/*
 * Turns selected parts and songs into a multi-track MIDI file. GetExportRequest reduces a
 * selection to parts with track masks and songs with steps. BuildExportFile lays these end to end
 * on one time line, parts before songs, while the builder collects events per device track and a
 * conductor list of names, tempos and markers. Events keep absolute ticks, unsorted, until Finish
 * sorts each list and works out the deltas; that lets a Note off already queued still be moved
 * when its note starts again.
 */
#include "midifile/MidiExport.h"

#include "midifile/MidiFile.h"
#include "model/EventMessages.h"
#include "model/Mmt8Document.h"
#include "streams/Format.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

namespace {

constexpr uint16_t kExportDivision = kTicksPerBeat; // device ticks are file ticks
constexpr uint32_t kDefaultTempo = 120;

// An event waiting for its place: by tick, then Note offs before everything else, then in the
// order the device holds the events.
struct Pending {
    uint64_t tick;
    int rank;
    uint64_t order;
    CMidiFileEventWithData item;
};
// At one tick the lower rank comes first, so a repeated pitch is released before it sounds again.
enum : int { kRankStart = 0, kRankNoteOff = 1, kRankEvent = 2 };

CMidiFileEventWithData Channel(uint8_t status, uint8_t data1, uint8_t data2 = 0) {
    // Masked to seven bits, so that no data byte can be taken for a status byte.
    return {CMidiFileEvent::MakeChannel(0, status, data1 & 0x7F, data2 & 0x7F)};
}

CMidiFileEventWithData Meta(uint8_t type, std::span<const uint8_t> data) {
    return {CMidiFileEvent::MakeMeta(0, type), {data.begin(), data.end()}};
}

CMidiFileEventWithData Text(uint8_t type, std::string_view text) {
    return Meta(type, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

CMidiFileEventWithData Tempo(uint32_t bpm) {
    // Microseconds per beat, stored high byte first: 120 gives 500000, the bytes 07 A1 20. A tempo
    // of 0 counts as 120.
    const uint32_t microseconds = 60000000 / (bpm == 0 ? kDefaultTempo : bpm);
    const uint8_t data[3] = {static_cast<uint8_t>(microseconds >> 16),
                             static_cast<uint8_t>(microseconds >> 8),
                             static_cast<uint8_t>(microseconds)};
    return Meta(kMetaTempo, data);
}

std::string PartMarker(const CMmt8Document& document, uint8_t number) {
    const std::string& name = document.parts[number].name;
    return name.empty() ? Format("Part %02u", unsigned{number}) : name;
}

// Serves for one file: Finish comes last and once, because it appends each track's name to the
// events collected. The document is held by reference and must outlive the builder.
class CExportBuilder {
public:
    explicit CExportBuilder(const CMmt8Document& aDocument) : document(aDocument) {}

    void AddConductor(uint64_t tick, CMidiFileEventWithData event) {
        conductor.push_back({tick, kRankEvent, order++, std::move(event)});
    }

    // Writes the part's tracks of mask from start on; returns the tick where the part ends.
    uint64_t PlacePart(uint8_t number, uint8_t mask, uint64_t start) {
        const CMmt8Part& part = document.parts[number];
        const uint64_t length = uint64_t{part.beatCount} * kTicksPerBeat;
        for (uint32_t k = 0; k < kTrackCount; ++k) {
            // The lowest bit stands for the first track: mask 0x05 places tracks 1 and 3.
            if (mask & (1u << k))
                PlaceTrack(part.tracks[k], k, start, length);
        }
        // The part takes its full length even when no track is placed, so silent steps keep their
        // time.
        return start + length;
    }

    void Finish(CMidiFile& file, uint64_t end) {
        file.Clear();
        file.header.division = kExportDivision;
        file.AddTrack(MakeTrack(conductor, end));
        for (uint32_t k = 0; k < kTrackCount; ++k) {
            if (!used[k])
                continue;
            auto& events = tracks[k];
            // Appended last, yet sorted to the front by tick 0 and kRankStart; the orders 0 and 1
            // put the name before the prefix.
            events.push_back({0, kRankStart, 0, Text(kMetaTrackName, Format("Track %u", k + 1))});
            if (channels[k] >= 1 && channels[k] <= 16) {
                // Channels count from 1 in the document and from 0 in the prefix: channel 10 is
                // written as 9.
                const uint8_t prefix = static_cast<uint8_t>(channels[k] - 1);
                events.push_back({0, kRankStart, 1, Meta(kMetaChannelPrefix, {&prefix, 1})});
            }
            file.AddTrack(MakeTrack(events, end));
        }
    }

private:
    void PlaceTrack(const CMmt8Track& track, uint32_t k, uint64_t start, uint64_t length) {
        auto& out = tracks[k];
        // The last note of each channel and pitch: where its Note off waits, and its start.
        struct Sounding {
            // An index and not a pointer, because out may move its elements as it grows.
            size_t off;
            uint64_t on;
        };
        // Starts empty for each placed part, which works because durations are cut at the part's
        // end and no note reaches into the next.
        std::unordered_map<uint32_t, Sounding> sounding;
        auto emit = [&](const CMmt8Event& e, uint64_t tick, std::span<const uint8_t> bytes) {
            if (bytes[0] == 0xF0) {
                out.push_back(
                    {tick,
                     kRankEvent,
                     order++,
                     {CMidiFileEvent::MakeSysex(0, 0xF0), {bytes.begin() + 1, bytes.end()}}});
                return;
            }
            if (e.GetType() == kNoteEvent) {
                // A second note-on before the first one's Note off would leave a reader to
                // guess which note each Note off ends: the first ends where this one starts.
                const uint32_t key = uint32_t{bytes[0] & 0x0Fu} << 7 | bytes[1];
                if (const auto it = sounding.find(key); it != sounding.end()) {
                    Pending& off = out[it->second.off];
                    // A Note off is only moved earlier: a note from 0 to 96 repeated at 48 now
                    // ends at 48, while one that had ended by 48 is left alone.
                    if (off.tick > tick) {
                        off.tick = tick;
                        // Of no length now: after its own note-on, not before.
                        if (tick == it->second.on)
                            off.rank = kRankEvent;
                    }
                }
                // The note-on is appended next and its Note off right after it, hence the size
                // plus one; nothing else may be appended in between.
                sounding[key] = {out.size() + 1, tick};
            }
            const uint64_t on = order++;
            out.push_back({tick, kRankEvent, on,
                           Channel(bytes[0], bytes[1], bytes.size() > 2 ? bytes[2] : 0)});
            if (e.GetType() != kNoteEvent)
                return;
            // A note of no length ends right after it starts, not before.
            const uint64_t duration = std::min<uint64_t>(e.GetDuration(), start + length - tick);
            const auto off = GetNoteOff(bytes);
            out.push_back({tick + duration, duration == 0 ? kRankEvent : kRankNoteOff,
                           duration == 0 ? order++ : on, Channel(off[0], off[1], off[2])});
        };
        CTrackMessages messages(track);
        for (const CMmt8Event& e : track.events) {
            // Events at or past the part's end are skipped before the track counts as used, so a
            // track with nothing else stays out of the file.
            if (e.time >= length)
                continue;
            if (!used[k]) {
                used[k] = true;
                channels[k] = track.channel;
            } else if (channels[k] != track.channel) {
                channels[k] = 0; // the events carry their channels; no prefix speaks for all
            }
            messages.Add(e, start + e.time, emit);
        }
        messages.Finish(emit);
    }

    static std::unique_ptr<CMidiFileTrack> MakeTrack(std::vector<Pending>& events, uint64_t end) {
        // Stable, because a Note off moved back to its own note-on has the same tick, rank and
        // order as that note-on; having been appended after it is all that keeps it second.
        std::stable_sort(events.begin(), events.end(), [](const Pending& a, const Pending& b) {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return a.order < b.order;
        });
        auto track = std::make_unique<CMidiFileTrack>();
        uint64_t previous = 0;
        for (Pending& p : events) {
            // Ticks 0, 96, 96, 192 become deltas 0, 96, 0, 96.
            p.item.event.deltaTime = static_cast<uint32_t>(p.tick - previous);
            previous = p.tick;
            track->AddEvent(p.item);
        }
        // Draws each track out to the common end; the max keeps the difference from going below
        // zero if an event lies later.
        const auto endDelta = static_cast<uint32_t>(std::max(end, previous) - previous);
        track->AddEvent(CMidiFileEvent::MakeMeta(endDelta, kMetaEndOfTrack));
        return track;
    }

    const CMmt8Document& document;
    std::vector<Pending> conductor;
    std::array<std::vector<Pending>, kTrackCount> tracks;
    std::array<bool, kTrackCount> used{};
    std::array<uint8_t, kTrackCount> channels{};
    uint64_t order = 0;
};

} // namespace

bool GetExportRequest(const CMmt8Document& document, const CSelection& selection,
                      CExportRequest& request, std::string& message) {
    request = {};
    std::vector<uint32_t> rows = selection.rows;
    auto addParts = [&](uint8_t mask) {
        // Rows 5, 2, 5 give parts 2 and 5, in part order whatever the order of selection.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (uint32_t p : rows) {
            if (p < kPartCount)
                request.parts.push_back({static_cast<uint8_t>(p), mask});
        }
    };
    auto addSong = [&](uint32_t s) {
        // A song without steps is passed over even when it was selected itself.
        if (s < kSongCount && !document.songs[s].steps.empty())
            request.songs.push_back({static_cast<uint8_t>(s), document.songs[s].steps});
    };
    switch (selection.nodeKind) {
    case NodeKind::Parts:
        if (selection.inList) {
            // Selected rows are exported even when the part is empty; the whole node takes just
            // the parts with content.
            addParts(0xFF);
            break;
        }
        for (uint32_t p = 0; p < kPartCount; ++p) {
            if (!document.parts[p].IsEmpty())
                request.parts.push_back({static_cast<uint8_t>(p), 0xFF});
        }
        break;
    case NodeKind::OnePart: {
        const uint8_t mask = GetSelectedTracks(selection);
        if (mask == 0) {
            message = "No tracks selected.\n";
            return false;
        }
        rows = {selection.index};
        addParts(mask);
        break;
    }
    case NodeKind::Songs:
        if (selection.inList) {
            // Songs keep the order and repeats of the selection, unlike parts.
            for (uint32_t s : selection.rows)
                addSong(s);
            break;
        }
        for (uint32_t s = 0; s < kSongCount; ++s)
            addSong(s);
        break;
    case NodeKind::OneSong:
        if (!selection.inList) {
            addSong(selection.index);
        } else if (selection.index < kSongCount) {
            const auto& steps = document.songs[selection.index].steps;
            CExportRequest::Song song{static_cast<uint8_t>(selection.index), {}};
            // Steps follow the order of the selected rows, and rows past the song's end are
            // dropped; if no step is left, the song is dropped too.
            for (uint32_t row : selection.rows) {
                if (row < steps.size())
                    song.steps.push_back(steps[row]);
            }
            if (!song.steps.empty())
                request.songs.push_back(std::move(song));
        }
        break;
    default:
        break;
    }
    if (request.IsEmpty()) {
        message = "No parts selected.\n";
        return false;
    }
    return true;
}

void BuildExportFile(const CMmt8Document& document, const CExportRequest& request,
                     std::string_view fileName, CMidiFile& file) {
    CExportBuilder builder(document);
    std::string name;
    if (request.songs.empty() && request.parts.size() == 1)
        name = document.parts[request.parts.front().number].name;
    else if (request.parts.empty() && request.songs.size() == 1)
        name = document.songs[request.songs.front().number].name;
    else
        name = FileStem(fileName);
    builder.AddConductor(0, Text(kMetaTrackName, name));
    // Set at tick 0, so the first song's tempo also governs parts placed before that song, and the
    // loop below need not repeat it. Parts alone play at 120.
    const uint32_t firstTempo =
        request.songs.empty() ? kDefaultTempo : document.songs[request.songs.front().number].tempo;
    builder.AddConductor(0, Tempo(firstTempo));

    uint64_t position = 0;
    for (const CExportRequest::Part& part : request.parts) {
        builder.AddConductor(position, Text(kMetaMarker, PartMarker(document, part.number)));
        position = builder.PlacePart(part.number, part.trackMask, position);
    }
    for (size_t i = 0; i < request.songs.size(); ++i) {
        const CExportRequest::Song& song = request.songs[i];
        const CMmt8Song& source = document.songs[song.number];
        if (i != 0)
            builder.AddConductor(position, Tempo(source.tempo));
        builder.AddConductor(position,
                             Text(kMetaMarker, source.name.empty()
                                                   ? Format("Song %02u", unsigned{song.number})
                                                   : source.name));
        for (const CMmt8Step& step : song.steps) {
            // A step that names no existing part takes no time and gets no marker.
            if (step.partNumber >= kPartCount)
                continue;
            builder.AddConductor(position,
                                 Text(kMetaMarker, PartMarker(document, step.partNumber)));
            position = builder.PlacePart(step.partNumber, step.trackMask, position);
        }
    }
    builder.Finish(file, position);
}

bool ExportMidiFile(const CMmt8Document& document, const CExportRequest& request,
                    const std::string& path, std::string& message) {
    CMidiFile file;
    try {
        // The path serves as the file name, whose stem names the conductor track unless a single
        // part or song does.
        BuildExportFile(document, request, path, file);
    } catch (const std::bad_alloc&) {
        message = "Not enough memory\n";
        return false;
    }
    return file.Save(path, message);
}
