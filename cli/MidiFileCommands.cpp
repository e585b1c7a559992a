// midi-dump, export and import: Standard MIDI Files to text, from dumps and into dumps.

#include "cli/Commands.h"

#include "midifile/MidiExport.h"
#include "midifile/MidiFile.h"
#include "midifile/MidiFileDump.h"
#include "midifile/MidiImport.h"
#include "model/Mmt8Document.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"

#include <cstdio>
#include <optional>

namespace {

// The handlers are declared ahead of the table because each side needs the other: kCommands stores
// their addresses, and they read their own table entry when they report a usage error.
int RunMidiDump(std::span<const std::string> args);
int RunExport(std::span<const std::string> args);
int RunImport(std::span<const std::string> args);

// The order is fixed: RunMidiDump uses entry 0, RunExport entry 1 and RunImport entry 2 for their
// usage text. Moving or inserting an entry means changing those indexes too.
const CliCommand kCommands[] = {
    {"midi-dump", "FILE.mid", "List a Standard MIDI File as text.", RunMidiDump},
    {"export", "DUMP.syx (--parts LIST | --part N [--tracks LIST] | --songs LIST) -o OUT.mid",
     "Write parts or songs of a dump into a Standard MIDI File (LIST like 0,3-5; tracks 1..8).",
     RunExport},
    {"import",
     "DUMP.syx IN.mid (--parts LIST | --part N [--tracks LIST] | --song N | --songs LIST) "
     "[--aftertouch] [--sysex] [--no-markers] [--start-at-zero] [--ignore-channel-prefix] "
     "[--no-explode] [--assign LIST] -o OUT.syx",
     "Import the tracks of a Standard MIDI File into parts of a dump (--assign 2=1,4=5: file "
     "track 2 to device track 1, 4 to 5).",
     RunImport},
};

// Calls item for each comma-separated item of text until it returns false.
template <typename Item> bool ForEachItem(std::string_view text, Item item) {
    size_t start = 0;
    // The test is <= so that an empty item after a trailing comma is still seen: for "1," start
    // becomes 2, equal to the size, and item gets "". After the last item start is size + 1, which
    // ends the loop. An empty text yields one empty item.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        if (!item(text.substr(start, comma - start)))
            return false;
        start = comma + 1;
    }
    return true;
}

// "0,3-5" within min..max, in the order given; an empty text is an empty list.
bool ParseList(std::string_view text, unsigned long min, unsigned long max,
               std::vector<uint32_t>& values) {
    values.clear();
    // The empty text is handled first, since ForEachItem would pass on one empty item. Duplicates
    // are kept, so "3,3-4" gives 3, 3, 4. After a failure values may hold the items read so far.
    return text.empty() || ForEachItem(text, [&](std::string_view item) {
               const size_t dash = item.find('-');
               unsigned long first = 0;
               unsigned long last = 0;
               if (dash == std::string_view::npos) {
                   if (!ParseNumber(item, min, max, first))
                       return false;
                   last = first;
               } else if (!ParseNumber(item.substr(0, dash), min, max, first) ||
                          !ParseNumber(item.substr(dash + 1), min, max, last) || last < first) {
                   return false;
               }
               for (unsigned long v = first; v <= last; ++v)
                   values.push_back(static_cast<uint32_t>(v));
               return true;
           });
}

// The selection options shared by export and import.
struct SelectionArgs {
    // An unset optional means the option was not given, which differs from one given with an empty
    // text. Only import can fill song and assign.
    std::optional<std::string> parts, part, tracks, song, songs, output, assign;
};

// Moves i onto the value, so the caller's own ++i then steps past both. Fails if the option is the
// last argument or was given before. The value is taken as it stands, even when it begins with a
// dash.
bool TakeValue(std::span<const std::string> args, size_t& i, std::optional<std::string>& value) {
    if (i + 1 >= args.size() || value)
        return false;
    value = args[++i];
    return true;
}

// The slot of a selection option or of -o, or none when arg is something else.
std::optional<std::string>* FindOption(const std::string& arg, SelectionArgs& a, bool import) {
    if (arg == "--parts")
        return &a.parts;
    if (arg == "--part")
        return &a.part;
    if (arg == "--tracks")
        return &a.tracks;
    if (arg == "--songs")
        return &a.songs;
    if (arg == "-o")
        return &a.output;
    if (import && arg == "--song")
        return &a.song;
    if (import && arg == "--assign")
        return &a.assign;
    return nullptr;
}

// Builds the selection; a problem is returned as text for the usage message.
std::optional<std::string> MakeSelection(const SelectionArgs& a, CSelection& selection) {
    // Each has_value() adds 0 or 1, so the sum counts the selection options given; --tracks is not
    // one of them but only narrows --part.
    const int given =
        a.parts.has_value() + a.part.has_value() + a.song.has_value() + a.songs.has_value();
    if (given != 1)
        return "give exactly one selection";
    if (a.tracks && !a.part)
        return "--tracks goes with --part";
    unsigned long n = 0;
    if (a.parts) {
        selection = {NodeKind::Parts, 0, true, {}};
        if (!ParseList(*a.parts, 0, 99, selection.rows))
            return "parts must be 0..99";
    } else if (a.part) {
        if (!ParseNumber(*a.part, 0, 99, n))
            return "PART must be 0..99";
        selection = {NodeKind::OnePart, static_cast<uint32_t>(n), false, {}};
        if (a.tracks) {
            // This flag separates a part given alone, which has inList false and no rows, from a
            // part with a track list.
            selection.inList = true;
            if (!ParseList(*a.tracks, 1, 8, selection.rows))
                return "tracks must be 1..8";
            // Tracks are typed from 1 but stored from 0, so "1,3-4" becomes 0, 2, 3. The lower
            // limit of 1 in ParseList keeps the unsigned decrement from wrapping.
            for (uint32_t& row : selection.rows)
                --row;
        }
    } else if (a.song) {
        if (!ParseNumber(*a.song, 0, 99, n))
            return "SONG must be 0..99";
        selection = {NodeKind::OneSong, static_cast<uint32_t>(n), false, {}};
    } else {
        selection = {NodeKind::Songs, 0, true, {}};
        if (!ParseList(*a.songs, 0, 99, selection.rows))
            return "songs must be 0..99";
    }
    return std::nullopt;
}

// Writes the listing to standard output in pieces as it is made.
class CStdoutDumpSink : public CMidiDumpSink {
public:
    // Text is held until it reaches 65536 bytes and is then written at once. What remains below
    // that size is not written by itself, so the user of the sink must call Flush at the end.
    void WriteText(std::string_view line) override {
        CMidiDumpSink::WriteText(line);
        if (text.GetSize() >= kPiece)
            Flush();
    }
    void Flush() {
        if (text.GetSize() == 0)
            return;
        std::fwrite(text.GetData(), 1, text.GetSize(), stdout);
        text.SetEmpty();
    }

private:
    static constexpr uint32_t kPiece = 1 << 16;
};

int RunMidiDump(std::span<const std::string> args) {
    if (args.size() != 1 || args[0].starts_with("--"))
        return UsageError(kCommands[0], "expected one file");
    CStdoutDumpSink sink;
    const CMidiReadResult result = DumpMidiFile(args[0], sink);
    // Writes the last piece, also when the dump failed, so the lines made before the error still
    // appear. The fflush then empties the stdio buffer before notes or an error are printed.
    sink.Flush();
    std::fflush(stdout);
    if (!result.notes.empty())
        PrintMessage(result.notes);
    if (!result.IsGood())
        return Fail(result.message);
    return kExitOk;
}

int RunExport(std::span<const std::string> args) {
    const CliCommand& command = kCommands[1];
    SelectionArgs a;
    std::string dump;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool ok = true;
        // Options are tried first; otherwise the first argument without a dash is the dump, and a
        // second one is refused. Since arg stays bound to the option when i moves, the error names
        // the option.
        if (auto* option = FindOption(arg, a, false))
            ok = TakeValue(args, i, *option);
        else if (dump.empty() && !arg.starts_with("-"))
            dump = arg;
        else
            ok = false;
        if (!ok)
            return UsageError(command, "unexpected argument \"" + arg + "\"");
    }
    if (dump.empty() || !a.output)
        return UsageError(command, "expected a dump and -o OUT.mid");
    CSelection selection;
    if (auto problem = MakeSelection(a, selection))
        return UsageError(command, *problem);

    CMmt8Document document;
    std::string message;
    if (!LoadDumpFile(document, dump, message))
        return Fail(message);
    CExportRequest request;
    // The export runs only if the request could be built, and message comes from whichever step
    // failed.
    if (!GetExportRequest(document, selection, request, message) ||
        !ExportMidiFile(document, request, *a.output, message))
        return Fail(message);
    return kExitOk;
}

// "2=1,4=5": file track (from 1) to device track (1..8).
bool ParseAssignment(std::string_view text, std::vector<CTrackAssignment>& pairs) {
    return ForEachItem(text, [&](std::string_view item) {
        const size_t equals = item.find('=');
        unsigned long file = 0;
        unsigned long device = 0;
        // The npos test must come first: npos + 1 wraps to 0, so both substrings would be the
        // whole item and "5" would pass as 5=5.
        if (equals == std::string_view::npos ||
            !ParseNumber(item.substr(0, equals), 1, 65535, file) ||
            !ParseNumber(item.substr(equals + 1), 1, kTrackCount, device))
            return false;
        pairs.push_back({static_cast<uint32_t>(file), static_cast<uint32_t>(device)});
        return true;
    });
}

int RunImport(std::span<const std::string> args) {
    const CliCommand& command = kCommands[2];
    SelectionArgs a;
    std::vector<std::string> files;
    CMmt8Document document;
    // The job is built on the still empty document so that the loop can set its switches directly.
    // A switch not given keeps the job's own default.
    CMidiImport job(document);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool ok = true;
        if (auto* option = FindOption(arg, a, true))
            ok = TakeValue(args, i, *option);
        else if (arg == "--aftertouch")
            job.importAftertouch = 1;
        else if (arg == "--sysex")
            job.importSysex = 1;
        else if (arg == "--no-markers")
            job.markersAsParts = 0;
        else if (arg == "--start-at-zero")
            job.startAtZero = 1;
        else if (arg == "--ignore-channel-prefix")
            job.ignoreChannelPrefix = 1;
        else if (arg == "--no-explode")
            job.explodeType0 = 0;
        else if (files.size() < 2 && !arg.starts_with("-"))
            files.push_back(arg);
        else
            ok = false;
        if (!ok)
            return UsageError(command, "unexpected argument \"" + arg + "\"");
    }
    if (files.size() != 2 || !a.output)
        return UsageError(command, "expected a dump, a MIDI file and -o OUT.syx");
    CSelection selection;
    if (auto problem = MakeSelection(a, selection))
        return UsageError(command, *problem);
    // Parsed before any file is read, so a malformed list ends as a usage error.
    std::vector<CTrackAssignment> assignment;
    if (a.assign && !ParseAssignment(*a.assign, assignment))
        return UsageError(command, "--assign takes FILE=DEVICE pairs, device tracks 1..8");

    std::string message;
    if (!LoadDumpFile(document, files[0], message))
        return Fail(message);
    // The targets depend on the loaded dump, and they are checked before the MIDI file is opened.
    SetImportTargets(job, document, selection);
    if (!CheckImportTargets(job, message))
        return Fail(message);
    if (!job.LoadFile(files[1], message))
        return Fail(message);
    if (a.assign && !job.AssignTracks(assignment, message))
        return Fail(message);
    // Listed after AssignTracks so that it shows the final mapping, and before the import itself.
    // A deviceTrack of 0 means the file track goes to no device track.
    for (uint32_t i = 0; i < job.midiFile.GetTrackCount(); ++i) {
        const CMidiFileTrack& track = *job.midiFile.tracks[i];
        if (track.deviceTrack == 0)
            continue;
        std::string name;
        // The substitute name counts from 1, as --assign does.
        if (!track.GetTrackName(name) || name.empty())
            name = "Track " + std::to_string(i + 1);
        std::printf("File track %u \"%s\" -> device track %u\n", i + 1,
                    EscapeControlBytes(name).c_str(), track.deviceTrack);
    }
    if (!job.RunImport(message))
        return Fail(message);
    document.SetModified(1);
    // Printed before saving, so what was left out is reported even if the save fails.
    for (const std::string& note : job.leftOut)
        PrintMessage(note);
    // This handler writes the output only here, so a failure in any earlier step leaves an
    // existing output file as it was.
    if (!SaveSysexFile(document, *a.output, message))
        return Fail(message);
    return kExitOk;
}

} // namespace

std::span<const CliCommand> MidiFileCommands() {
    return kCommands;
}
