// info, track-dump, init and resave: what a dump holds, and saving it again.

#include "cli/Commands.h"
#include "cli/JsonWriter.h"

#include "model/ImageCodec.h"
#include "model/Latin1.h"
#include "model/Mmt8Document.h"
#include "model/TrackDump.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"

#include <cstdio>

namespace {

// Two lower-case digits a byte, the high half first: 0x3C becomes "3c".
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

// The time members are the same for each event; the type member then tells a reader which further
// members to expect.
void WriteEvent(CJsonWriter& json, const CMmt8Event& event) {
    json.BeginObject();
    json.Key("time").Number(event.time);
    json.Key("hasTime").Bool(event.hasTime);
    switch (event.GetType()) {
    case kNoteEvent:
        json.Key("type").String("note");
        json.Key("channel").Number(event.GetChannel());
        json.Key("note").Number(event.GetNote());
        json.Key("velocity").Number(event.GetVelocity());
        json.Key("duration").Number(event.GetDuration());
        break;
    case kControlEvent:
        json.Key("type").String("control");
        json.Key("channel").Number(event.GetChannel());
        json.Key("controller").Number(event.GetController());
        json.Key("value").Number(event.GetValue());
        break;
    case kProgramEvent:
        json.Key("type").String("program");
        json.Key("channel").Number(event.GetChannel());
        json.Key("program").Number(event.GetProgram());
        break;
    case kAftertouchEvent:
        json.Key("type").String("aftertouch");
        json.Key("channel").Number(event.GetChannel());
        json.Key("pressure").Number(event.GetPressure());
        break;
    case kPitchBendEvent:
        json.Key("type").String("pitchbend");
        json.Key("channel").Number(event.GetChannel());
        json.Key("value").Number(event.GetBend());
        break;
    // Whatever matches no case above is written as sysex with its three data bytes, so a new event
    // type needs a case of its own or it would come out as sysex.
    default:
        json.Key("type").String("sysex");
        json.Key("data").BeginArray();
        for (int slot = 0; slot < 3; ++slot)
            json.Number(event.GetSysexByte(slot));
        json.EndArray();
        break;
    }
    json.EndObject();
}

// Empty parts and songs are left out, so an entry's place in its array is not its number; the
// number member gives that. A part that is written lists its tracks even when they hold no events.
void WriteDocument(CJsonWriter& json, const CMmt8Document& document) {
    // Room made once: an event takes about 200 bytes of text, growing the text would copy it.
    size_t events = 0;
    // Counts just the events that the loop below writes, which skips empty parts.
    for (const CMmt8Part& part : document.parts) {
        for (const CMmt8Track& track : part.tracks)
            events += part.IsEmpty() ? 0 : track.events.size();
    }
    // For 1000 events this reserves 65536 + 256000 = 321536 bytes. It is an estimate and no limit:
    // a longer text still grows, at the cost of a copy.
    json.Reserve(64 * 1024 + 256 * events);
    json.BeginObject();
    const uint32_t size = document.GetImageSize();
    json.Key("size").Number(size);
    json.Key("memoryText").String(GetMemoryText(size));
    json.Key("systemBlock").String(Hex(document.systemBlock));
    json.Key("parts").BeginArray();
    for (uint32_t i = 0; i < kPartCount; ++i) {
        const CMmt8Part& part = document.parts[i];
        if (part.IsEmpty())
            continue;
        json.BeginObject();
        json.Key("number").Number(i);
        json.Key("name").String(Latin1ToUtf8(part.name));
        json.Key("beats").Number(part.beatCount);
        json.Key("size").Number(part.GetImageSize());
        json.Key("tracks").BeginArray();
        for (uint32_t t = 0; t < kTrackCount; ++t) {
            const CMmt8Track& track = part.tracks[t];
            json.BeginObject();
            // Tracks are indexed from 0 and written from 1, the number track-dump takes. Parts and
            // songs keep their index as their number.
            json.Key("track").Number(t + 1);
            json.Key("channel").Number(track.channel);
            json.Key("size").Number(track.GetImageSize());
            json.Key("events").BeginArray();
            for (const CMmt8Event& event : track.events)
                WriteEvent(json, event);
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("songs").BeginArray();
    for (uint32_t i = 0; i < kSongCount; ++i) {
        const CMmt8Song& song = document.songs[i];
        if (song.IsEmpty())
            continue;
        json.BeginObject();
        json.Key("number").Number(i);
        json.Key("name").String(Latin1ToUtf8(song.name));
        json.Key("tempo").Number(song.tempo);
        json.Key("size").Number(song.GetImageSize());
        json.Key("steps").BeginArray();
        for (const CMmt8Step& step : song.steps) {
            json.BeginObject();
            json.Key("part").Number(step.partNumber);
            // The mask goes out as a plain number; PrintDocument spells it out with
            // GetStepMaskText instead.
            json.Key("mask").Number(step.trackMask);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Channel 0 means that the track sets no channel, so the listing shows a word for it. The JSON
// output keeps the 0.
std::string ChannelText(uint8_t channel) {
    return channel == 0 ? "Unchanged" : std::to_string(channel);
}

// A name for the terminal: Latin-1, control bytes escaped.
std::string ShownName(std::string_view name) {
    return Latin1ToUtf8(EscapeControlBytes(name));
}

// Walks the memory in the same order as WriteDocument and skips the same empty entries, but gives
// the number of a track's events instead of the events.
void PrintDocument(const CMmt8Document& document) {
    std::printf("%s\n", GetMemoryText(document.GetImageSize()).c_str());
    for (uint32_t i = 0; i < kPartCount; ++i) {
        const CMmt8Part& part = document.parts[i];
        if (part.IsEmpty())
            continue;
        // The string that ShownName returns is a temporary; it lives until the printf call is
        // over, so the pointer from c_str() holds for as long as it is read.
        std::printf("Part %02u \"%s\": %u beats, %u bytes\n", i, ShownName(part.name).c_str(),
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
                    ShownName(song.name).c_str(), song.tempo, song.GetImageSize(),
                    song.steps.size());
        // The step is shown counted from 1, while GetStepMaskText takes the index from 0.
        for (size_t s = 0; s < song.steps.size(); ++s) {
            std::printf("  Step %zu: part %02u, tracks %s\n", s + 1, song.steps[s].partNumber,
                        song.GetStepMaskText(s).c_str());
        }
    }
}

// Declared ahead for the table below, whose entries the function bodies read in turn for their
// usage errors.
int RunInfo(std::span<const std::string> args);
int RunTrackDump(std::span<const std::string> args);
int RunInit(std::span<const std::string> args);
int RunResave(std::span<const std::string> args);

// The functions pick their entry by its index, 0 to 3 in this order, so a new entry belongs at the
// end or the indexes have to follow.
const CliCommand kCommands[] = {
    {"info", "FILE.syx [--json]", "Show what a dump holds and how much memory it uses.", RunInfo},
    {"track-dump", "FILE.syx PART TRACK", "List one track's events (PART 0..99, TRACK 1..8).",
     RunTrackDump},
    {"init", "OUT.syx", "Save an empty device memory.", RunInit},
    {"resave", "IN.syx OUT.syx [--salvage]",
     "Load a dump and save it again as the device writes it; --salvage keeps what can be read "
     "of a damaged one.",
     RunResave},
};

int RunInfo(std::span<const std::string> args) {
    const CliCommand& command = kCommands[0];
    std::string path;
    bool json = false;
    // The first argument without two dashes becomes the path; another one finds path filled and
    // ends in the usage error.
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
    // The dump is loaded before anything is printed, so a refused one leaves standard output empty
    // in both forms.
    if (!LoadDumpFile(document, path, message))
        return Fail(message);
    if (json) {
        // Written whole once made: a name the text cannot hold stops it before any output.
        CJsonWriter writer;
        WriteDocument(writer, document);
        std::fwrite(writer.Text().data(), 1, writer.Text().size(), stdout);
        std::fputc('\n', stdout);
    } else {
        PrintDocument(document);
    }
    return kExitOk;
}

int RunTrackDump(std::span<const std::string> args) {
    const CliCommand& command = kCommands[1];
    // The three arguments are told apart by their place alone, with no flags among them, so the
    // count is the whole check of their form.
    if (args.size() != 3)
        return UsageError(command, "expected a file, a part and a track");
    unsigned long part = 0;
    unsigned long track = 0;
    // Both numbers are checked before the file is read, so a typing error is reported at once and
    // the indexes used further down are bounded.
    if (!ParseNumber(args[1], 0, 99, part))
        return UsageError(command, "PART must be 0..99");
    if (!ParseNumber(args[2], 1, 8, track))
        return UsageError(command, "TRACK must be 1..8");
    CMmt8Document document;
    std::string message;
    if (!LoadDumpFile(document, args[0], message))
        return Fail(message);
    // TRACK counts from 1, so track 8 is index 7. PART is the index itself.
    const std::string text = BuildTrackDump(document.parts[part].tracks[track - 1]).GetText();
    // The text is written by its length, so nothing in it can be taken for a format.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
}

int RunInit(std::span<const std::string> args) {
    if (args.size() != 1 || args[0].starts_with("--"))
        return UsageError(kCommands[2], "expected one output file");
    // A document as constructed is the empty memory that init promises; nothing is filled in
    // before it is saved.
    CMmt8Document document;
    std::string message;
    if (!SaveSysexFile(document, args[0], message))
        return Fail(message);
    return kExitOk;
}

// Loads and saves through the document instead of copying bytes, so OUT is the program's own
// encoding of what the load understood.
int RunResave(std::span<const std::string> args) {
    std::vector<std::string> files;
    bool salvage = false;
    for (const std::string& arg : args) {
        if (arg == "--salvage")
            salvage = true;
        else if (!arg.starts_with("--"))
            files.push_back(arg);
        else
            return UsageError(kCommands[3], "unexpected argument \"" + arg + "\"");
    }
    // The loop gathers as many files as are given, so one file and three files are both caught
    // here.
    if (files.size() != 2)
        return UsageError(kCommands[3], "expected an input and an output file");
    CMmt8Document document;
    std::string message;
    DumpLoadReport report;
    // report is filled on the salvage way only. LoadDumpFile uses a report of its own and has
    // already printed its note, so the note is not printed a second time below.
    const bool loaded =
        salvage ? LoadSysexFile(document, files[0], message, DamagedDump::Salvage, &report)
                : LoadDumpFile(document, files[0], message);
    // The save is not reached after a failed load, so OUT is never written from a document that
    // was not fully loaded.
    if (!loaded || !SaveSysexFile(document, files[1], message))
        return Fail(message);
    // What was left out is told once the save has succeeded. The status is still 0: with --salvage
    // an incomplete result is what was asked for.
    if (report.damaged) {
        PrintMessage(Format("%s is damaged: %s\nLeft out, as empty: %s\n", files[0].c_str(),
                            report.reason.c_str(), report.leftOut.c_str()));
    } else if (!report.note.empty()) {
        PrintMessage(report.note);
    }
    return kExitOk;
}

} // namespace

std::span<const CliCommand> CoreCommands() {
    return kCommands;
}
