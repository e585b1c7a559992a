// info, track-dump, init and resave: what a dump holds, and saving it again.

#include "cli/Commands.h"

#include "model/ImageCodec.h"
#include "model/Latin1.h"
#include "model/Mmt8Document.h"
#include "model/TrackDump.h"
#include "sysex/SysexFile.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

std::string Hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

ordered_json EventJson(const CMmt8Event& event) {
    ordered_json j;
    j["time"] = event.time;
    j["hasTime"] = event.hasTime;
    switch (event.GetType()) {
    case kNoteEvent:
        j["type"] = "note";
        j["channel"] = event.GetChannel();
        j["note"] = event.GetNote();
        j["velocity"] = event.GetVelocity();
        j["duration"] = event.GetDuration();
        break;
    case kControlEvent:
        j["type"] = "control";
        j["channel"] = event.GetChannel();
        j["controller"] = event.GetController();
        j["value"] = event.GetValue();
        break;
    case kProgramEvent:
        j["type"] = "program";
        j["channel"] = event.GetChannel();
        j["program"] = event.GetProgram();
        break;
    case kAftertouchEvent:
        j["type"] = "aftertouch";
        j["channel"] = event.GetChannel();
        j["pressure"] = event.GetPressure();
        break;
    case kPitchBendEvent:
        j["type"] = "pitchbend";
        j["channel"] = event.GetChannel();
        j["value"] = event.GetBend();
        break;
    default:
        j["type"] = "sysex";
        j["data"] = {event.GetSysexByte(0), event.GetSysexByte(1), event.GetSysexByte(2)};
        break;
    }
    return j;
}

ordered_json DocumentJson(const CMmt8Document& document) {
    ordered_json j;
    const uint32_t size = document.GetImageSize();
    j["size"] = size;
    j["memoryText"] = GetMemoryText(size);
    j["systemBlock"] = Hex(document.systemBlock);
    ordered_json parts = ordered_json::array();
    for (uint32_t i = 0; i < kPartCount; ++i) {
        const CMmt8Part& part = document.parts[i];
        if (part.IsEmpty())
            continue;
        ordered_json p;
        p["number"] = i;
        p["name"] = Latin1ToUtf8(part.name);
        p["beats"] = part.beatCount;
        p["size"] = part.GetImageSize();
        ordered_json tracks = ordered_json::array();
        for (uint32_t t = 0; t < kTrackCount; ++t) {
            const CMmt8Track& track = part.tracks[t];
            ordered_json events = ordered_json::array();
            for (const CMmt8Event& event : track.events)
                events.push_back(EventJson(event));
            tracks.push_back({{"track", t + 1},
                              {"channel", track.channel},
                              {"size", track.GetImageSize()},
                              {"events", std::move(events)}});
        }
        p["tracks"] = std::move(tracks);
        parts.push_back(std::move(p));
    }
    j["parts"] = std::move(parts);
    ordered_json songs = ordered_json::array();
    for (uint32_t i = 0; i < kSongCount; ++i) {
        const CMmt8Song& song = document.songs[i];
        if (song.IsEmpty())
            continue;
        ordered_json steps = ordered_json::array();
        for (const CMmt8Step& step : song.steps)
            steps.push_back({{"part", step.partNumber}, {"mask", step.trackMask}});
        songs.push_back({{"number", i},
                         {"name", Latin1ToUtf8(song.name)},
                         {"tempo", song.tempo},
                         {"size", song.GetImageSize()},
                         {"steps", std::move(steps)}});
    }
    j["songs"] = std::move(songs);
    return j;
}

std::string ChannelText(uint8_t channel) {
    return channel == 0 ? "Unchanged" : std::to_string(channel);
}

void PrintDocument(const CMmt8Document& document) {
    std::printf("%s\n", GetMemoryText(document.GetImageSize()).c_str());
    for (uint32_t i = 0; i < kPartCount; ++i) {
        const CMmt8Part& part = document.parts[i];
        if (part.IsEmpty())
            continue;
        std::printf("Part %02u \"%s\": %u beats, %u bytes\n", i, Latin1ToUtf8(part.name).c_str(),
                    part.beatCount, part.GetImageSize());
        for (uint32_t t = 0; t < kTrackCount; ++t) {
            const CMmt8Track& track = part.tracks[t];
            std::printf("  Track %u: channel %s, %zu events\n", t + 1,
                        ChannelText(track.channel).c_str(), track.events.size());
        }
    }
    for (uint32_t i = 0; i < kSongCount; ++i) {
        const CMmt8Song& song = document.songs[i];
        if (song.IsEmpty())
            continue;
        std::printf("Song %02u \"%s\": tempo %u, %u bytes, %zu steps\n", i,
                    Latin1ToUtf8(song.name).c_str(), song.tempo, song.GetImageSize(),
                    song.steps.size());
        for (size_t s = 0; s < song.steps.size(); ++s) {
            std::printf("  Step %zu: part %02u, tracks %s\n", s + 1, song.steps[s].partNumber,
                        song.GetStepMaskText(s).c_str());
        }
    }
}

int RunInfo(std::span<const std::string> args);
int RunTrackDump(std::span<const std::string> args);
int RunInit(std::span<const std::string> args);
int RunResave(std::span<const std::string> args);

const CliCommand kCommands[] = {
    {"info", "FILE.syx [--json]", "Show what a dump holds and how much memory it uses.", RunInfo},
    {"track-dump", "FILE.syx PART TRACK", "List one track's events (PART 0..99, TRACK 1..8).",
     RunTrackDump},
    {"init", "OUT.syx", "Save an empty device memory.", RunInit},
    {"resave", "IN.syx OUT.syx", "Load a dump and save it again as the device writes it.",
     RunResave},
};

int RunInfo(std::span<const std::string> args) {
    const CliCommand& command = kCommands[0];
    std::string path;
    bool json = false;
    for (const std::string& arg : args) {
        if (arg == "--json")
            json = true;
        else if (path.empty() && !arg.starts_with("--"))
            path = arg;
        else
            return UsageError(command, "unexpected argument \"" + arg + "\"");
    }
    if (path.empty())
        return UsageError(command, "no file given");
    CMmt8Document document;
    std::string message;
    if (!LoadSysexFile(document, path, message))
        return Fail(message);
    if (json)
        std::cout << DocumentJson(document).dump(2) << '\n';
    else
        PrintDocument(document);
    return kExitOk;
}

int RunTrackDump(std::span<const std::string> args) {
    const CliCommand& command = kCommands[1];
    if (args.size() != 3)
        return UsageError(command, "expected a file, a part and a track");
    unsigned long part = 0;
    unsigned long track = 0;
    if (!ParseNumber(args[1], 0, 99, part))
        return UsageError(command, "PART must be 0..99");
    if (!ParseNumber(args[2], 1, 8, track))
        return UsageError(command, "TRACK must be 1..8");
    CMmt8Document document;
    std::string message;
    if (!LoadSysexFile(document, args[0], message))
        return Fail(message);
    const std::string text = BuildTrackDump(document.parts[part].tracks[track - 1]).GetText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
}

int RunInit(std::span<const std::string> args) {
    if (args.size() != 1 || args[0].starts_with("--"))
        return UsageError(kCommands[2], "expected one output file");
    CMmt8Document document;
    std::string message;
    if (!SaveSysexFile(document, args[0], message))
        return Fail(message);
    return kExitOk;
}

int RunResave(std::span<const std::string> args) {
    if (args.size() != 2)
        return UsageError(kCommands[3], "expected an input and an output file");
    CMmt8Document document;
    std::string message;
    if (!LoadSysexFile(document, args[0], message) || !SaveSysexFile(document, args[1], message))
        return Fail(message);
    return kExitOk;
}

} // namespace

std::span<const CliCommand> CoreCommands() {
    return kCommands;
}
