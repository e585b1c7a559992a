// Writes exported MIDI files of random dumps and, beside each, the events an independent
// reader must find in it: "track tick kind values..." lines in mido's terms.

#include "midifile/MidiExport.h"
#include "streams/Format.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace {

struct Segment {
    uint8_t part;
    uint8_t mask;
};

// The export's rules, written out plainly for the reader to check against.
class ExpectedFile {
public:
    explicit ExpectedFile(const CMmt8Document& document) : document(document) {}

    void Conductor(uint64_t tick, const std::string& text) { conductor.push_back({tick, text}); }

    uint64_t Part(const Segment& segment, uint64_t start) {
        const CMmt8Part& part = document.parts[segment.part];
        const uint64_t length = uint64_t{part.beatCount} * kTicksPerBeat;
        for (uint32_t k = 0; k < kTrackCount; ++k) {
            if (!(segment.mask & (1u << k)))
                continue;
            const CMmt8Track& track = part.tracks[k];
            std::vector<uint8_t> message;
            uint64_t messageTick = 0;
            bool open = false;
            auto flush = [&] {
                if (open && !message.empty()) {
                    std::string line = "sysex";
                    for (uint8_t b : message)
                        line += " " + std::to_string(b);
                    Add(k, messageTick, line);
                }
                message.clear();
                open = false;
            };
            for (const CMmt8Event& e : track.events) {
                if (e.time >= length)
                    continue;
                if (!used[k]) {
                    used[k] = true;
                    channels[k] = track.channel;
                } else if (channels[k] != track.channel) {
                    channels[k] = 0;
                }
                const uint64_t tick = start + e.time;
                const int ch = track.channel != 0 ? track.channel - 1 : e.GetChannel() & 0x0F;
                if (e.GetType() != kSysexEvent)
                    flush();
                switch (e.GetType()) {
                case kNoteEvent:
                    Add(k, tick, Format("note_on %d %d %d", ch, e.GetNote(), e.GetVelocity()));
                    Add(k, tick + std::min<uint64_t>(e.GetDuration(), length - e.time),
                        Format("note_off %d %d 64", ch, e.GetNote()));
                    break;
                case kControlEvent:
                    Add(k, tick,
                        Format("control_change %d %d %d", ch, e.GetController(), e.GetValue()));
                    break;
                case kProgramEvent:
                    Add(k, tick, Format("program_change %d %d", ch, e.GetProgram()));
                    break;
                case kAftertouchEvent:
                    Add(k, tick, Format("aftertouch %d %d", ch, e.GetPressure()));
                    break;
                case kPitchBendEvent:
                    Add(k, tick,
                        Format("pitchwheel %d %d", ch,
                               ((e.GetBend() >> 8 & 0x7F) << 7 | (e.GetBend() & 0x7F)) - 8192));
                    break;
                default:
                    if (e.hasTime || (open && tick != messageTick))
                        flush();
                    if (!open) {
                        open = true;
                        messageTick = tick;
                    }
                    for (int slot = 0; slot < 3; ++slot) {
                        if (e.GetSysexByte(slot) == kEmptySysexSlot) {
                            flush();
                            break;
                        }
                        message.push_back(e.GetSysexByte(slot));
                    }
                }
            }
            flush();
        }
        return start + length;
    }

    void Write(const std::string& path, uint64_t end) {
        std::ofstream out(path);
        for (const auto& [tick, text] : conductor)
            out << "0 " << tick << " " << text << "\n";
        out << "0 " << end << " end_of_track\n";
        int index = 1;
        for (uint32_t k = 0; k < kTrackCount; ++k) {
            if (!used[k])
                continue;
            out << index << " 0 track_name Track " << k + 1 << "\n";
            if (channels[k] != 0)
                out << index << " 0 channel_prefix " << channels[k] - 1 << "\n";
            for (const auto& [tick, text] : events[k])
                out << index << " " << tick << " " << text << "\n";
            out << index << " " << end << " end_of_track\n";
            ++index;
        }
    }

private:
    void Add(uint32_t k, uint64_t tick, const std::string& text) {
        events[k].push_back({tick, text});
    }

    const CMmt8Document& document;
    std::vector<std::pair<uint64_t, std::string>> conductor;
    std::array<std::vector<std::pair<uint64_t, std::string>>, kTrackCount> events;
    std::array<bool, kTrackCount> used{};
    std::array<uint8_t, kTrackCount> channels{};
};

std::string Marker(const CMmt8Document& document, uint8_t part) {
    const std::string& name = document.parts[part].name;
    return "marker " + (name.empty() ? Format("Part %02u", unsigned{part}) : name);
}

bool Export(const CMmt8Document& document, const CSelection& selection, const std::string& base) {
    CExportRequest request;
    std::string message;
    if (!GetExportRequest(document, selection, request, message) ||
        !ExportMidiFile(document, request, base + ".mid", message)) {
        std::fprintf(stderr, "%s", message.c_str());
        return false;
    }
    ExpectedFile expected(document);
    std::string name = base.substr(base.rfind('/') + 1);
    if (request.songs.empty() && request.parts.size() == 1)
        name = document.parts[request.parts[0].number].name;
    expected.Conductor(0, "track_name " + name);
    const uint32_t tempo =
        request.songs.empty() ? 120 : document.songs[request.songs[0].number].tempo;
    expected.Conductor(0, Format("set_tempo %u", 60000000 / (tempo == 0 ? 120 : tempo)));
    expected.Conductor(0, "time_signature 4 4 24 8");
    uint64_t position = 0;
    for (const auto& part : request.parts) {
        expected.Conductor(position, Marker(document, part.number));
        position = expected.Part({part.number, part.trackMask}, position);
    }
    for (size_t i = 0; i < request.songs.size(); ++i) {
        const CMmt8Song& song = document.songs[request.songs[i].number];
        if (i != 0)
            expected.Conductor(
                position, Format("set_tempo %u", 60000000 / (song.tempo == 0 ? 120 : song.tempo)));
        expected.Conductor(position, "marker " + (song.name.empty()
                                                      ? Format("Song %02u", request.songs[i].number)
                                                      : song.name));
        for (const CMmt8Step& step : request.songs[i].steps) {
            expected.Conductor(position, Marker(document, step.partNumber));
            position = expected.Part({step.partNumber, step.trackMask}, position);
        }
    }
    expected.Write(base + ".txt", position);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::mt19937 random(4242);
    bool ok = true;
    for (int sample = 0; sample < 4; ++sample) {
        CMmt8Document document;
        for (uint32_t p = 0; p < 6; ++p) {
            CMmt8Part& part = document.parts[p];
            part = test::RandomPart(random, 20);
            part.beatCount = std::uniform_int_distribution<uint32_t>(1, 16)(random);
            for (CMmt8Track& track : part.tracks) {
                const uint8_t channel = track.channel;
                track = test::RandomTrack(random, 20, part.beatCount);
                track.channel = channel;
            }
        }
        document.parts[2].name.clear();
        for (uint32_t s = 0; s < 2; ++s) {
            CMmt8Song& song = document.songs[s];
            song = test::RandomSong(random);
            for (CMmt8Step& step : song.steps)
                step.partNumber %= 6;
            song.steps.resize(std::min<size_t>(song.steps.size(), 6));
        }
        document.songs[1].tempo = 0;
        const std::string base = folder + "/sample" + std::to_string(sample);
        ok = Export(document, {kAllParts, 0, false, {}}, base + "-parts") && ok;
        ok = Export(document, {kAllSongs, 0, true, {0, 1}}, base + "-songs") && ok;
        ok = Export(document, {kOnePart, 3, true, {1, 4, 6}}, base + "-tracks") && ok;
    }
    return ok ? 0 : 1;
}
