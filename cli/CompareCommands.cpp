// diff and find: what tells dumps apart, and where a part lies among the backups.

#include "cli/Commands.h"
#include "cli/JsonWriter.h"

#include "model/Latin1.h"
#include "model/MemoryCompare.h"
#include "model/Mmt8Document.h"
#include "streams/Format.h"
#include "sysex/BackupSearch.h"
#include "sysex/SysexFile.h"

#include <cstdio>
#include <optional>

namespace {

// Whatever is neither Both nor OnlyFirst reads as "second", so a further Presence value would need
// a case of its own.
const char* PresenceText(Presence presence) {
    return presence == Presence::Both        ? "both"
           : presence == Presence::OnlyFirst ? "first"
                                             : "second";
}

// Writes its three members into the object that is open, so it has to be called between
// BeginObject and EndObject. A track's events and a song's steps share it.
void WriteChanges(CJsonWriter& json, const ListChanges& changes) {
    json.Key("added").Number(changes.added);
    json.Key("removed").Number(changes.removed);
    json.Key("changed").Number(changes.changed);
}

// What a part's and a song's entry open with.
template <typename Difference>
void WriteHeading(CJsonWriter& json, uint32_t number, const Difference& difference) {
    json.Key("number").Number(number);
    json.Key("in").String(PresenceText(difference.presence));
    json.Key("firstName").String(Latin1ToUtf8(difference.firstName));
    json.Key("secondName").String(Latin1ToUtf8(difference.secondName));
}

// first and second must be the two documents the comparison was made from, in the same order: its
// system block offsets are looked up in both.
void WriteComparison(CJsonWriter& json, const MemoryComparison& comparison,
                     const CMmt8Document& first, const CMmt8Document& second) {
    json.BeginObject();
    json.Key("same").Bool(comparison.Same());
    json.Key("parts").BeginArray();
    for (const PartDifference& part : comparison.parts) {
        json.BeginObject();
        WriteHeading(json, part.part, part);
        json.Key("firstBeats").Number(part.firstBeats);
        json.Key("secondBeats").Number(part.secondBeats);
        json.Key("tracks").BeginArray();
        for (const TrackDifference& track : part.tracks) {
            json.BeginObject();
            // The comparison counts tracks from 0, the output from 1, as track-dump's TRACK does.
            json.Key("track").Number(track.track + 1);
            json.Key("firstChannel").Number(track.firstChannel);
            json.Key("secondChannel").Number(track.secondChannel);
            WriteChanges(json, track.events);
            // Without a change there is no first position to give, so both members are left out
            // and a reader of the JSON must expect them to be missing.
            if (track.events.Any()) {
                json.Key("firstDifference").String(BarBeatTick(track.events.first));
                json.Key("firstDifferenceTick").Number(track.events.first);
            }
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("songs").BeginArray();
    for (const SongDifference& song : comparison.songs) {
        json.BeginObject();
        WriteHeading(json, song.song, song);
        json.Key("firstTempo").Number(song.firstTempo);
        json.Key("secondTempo").Number(song.secondTempo);
        json.Key("firstSteps").Number(song.firstStepCount);
        json.Key("secondSteps").Number(song.secondStepCount);
        json.Key("steps").BeginObject();
        WriteChanges(json, song.steps);
        // first counts from 0, so a first of 4 is written as step 5. The three counts before it
        // are written even when no step differs.
        if (song.steps.Any())
            json.Key("firstDifferingStep").Number(song.steps.first + 1);
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();
    json.Key("systemBlock").BeginArray();
    // The comparison holds just the offsets that differ; the two values come from the documents.
    for (uint32_t offset : comparison.systemBytes) {
        json.BeginObject();
        json.Key("offset").Number(offset);
        json.Key("first").Number(first.systemBlock[offset]);
        json.Key("second").Number(second.systemBlock[offset]);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// diff's own statuses, those of diff(1): trouble is 2, whatever went wrong.
enum : int { kDiffSame = 0, kDiffDifferent = 1, kDiffTrouble = 2 };
// find's, those of grep(1).
enum : int { kFound = 0, kNothingFound = 1, kFindTrouble = 2 };

// Declared ahead because kCommands needs the addresses of both functions, while their bodies read
// kCommands.
int RunDiff(std::span<const std::string> args);
int RunFind(std::span<const std::string> args);

// RunDiff and RunFind pick their own entry by its index, 0 and 1, so moving an entry means
// changing those too.
const CliCommand kCommands[] = {
    {"diff", "A.syx B.syx [--json]",
     "Show which parts, songs and settings differ between two dumps; exits 0 when they hold "
     "the same, 1 when they differ, 2 on trouble.",
     RunDiff},
    {"find", "DIR... (--name TEXT | --same-as DUMP.syx:PART)",
     "List the parts in the dumps under the folders whose name holds TEXT, or that play the "
     "same as that part; exits 0 when one is found, 1 when none is, 2 on trouble.",
     RunFind},
};

int RunDiff(std::span<const std::string> args) {
    const CliCommand& command = kCommands[0];
    std::vector<std::string> files;
    bool json = false;
    // The flag may stand anywhere among the files. A third file ends in the usage error like an
    // unknown flag; its status is 2, the same as kDiffTrouble.
    for (const std::string& arg : args) {
        if (arg == "--json")
            json = true;
        else if (!arg.starts_with("--") && files.size() < 2)
            files.push_back(arg);
        else
            return UsageError(command, "unexpected argument \"" + arg + "\"");
    }
    if (files.size() != 2)
        return UsageError(command, "expected two files");
    CMmt8Document first;
    CMmt8Document second;
    std::string message;
    // The second file is not read once the first has failed, so message holds one reason. Fail
    // would be wrong here: it returns 1, which from diff means that the dumps differ.
    if (!LoadDumpFile(first, files[0], message) || !LoadDumpFile(second, files[1], message)) {
        PrintMessage(message);
        return kDiffTrouble;
    }
    const MemoryComparison comparison = CompareMemories(first, second);
    if (json) {
        CJsonWriter writer;
        WriteComparison(writer, comparison, first, second);
        // Written by its length and not as a format, so a percent sign in a name stays as it is.
        std::fwrite(writer.Text().data(), 1, writer.Text().size(), stdout);
        std::fputc('\n', stdout);
    } else {
        const std::string text = DescribeComparison(comparison, files[0], files[1]);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return comparison.Same() ? kDiffSame : kDiffDifferent;
}

int RunFind(std::span<const std::string> args) {
    const CliCommand& command = kCommands[1];
    std::vector<std::string> folders;
    std::optional<std::string> name;
    std::optional<std::string> sameAs;
    for (size_t i = 0; i < args.size(); ++i) {
        // A flag counts only with a value after it and while neither name nor sameAs is set. A
        // second --name, both flags together, or a flag at the very end therefore reaches the
        // usage error.
        if ((args[i] == "--name" || args[i] == "--same-as") && i + 1 < args.size() && !name &&
            !sameAs) {
            (args[i] == "--name" ? name : sameAs) = args[i + 1];
            ++i;
        } else if (!args[i].starts_with("--")) {
            // Just two dashes mark a flag here, so an argument such as -old is taken as a folder.
            folders.push_back(args[i]);
        } else {
            return UsageError(command, "unexpected argument \"" + args[i] + "\"");
        }
    }
    if (folders.empty())
        return UsageError(command, "no folder given");
    if (!name && !sameAs)
        return UsageError(command, "expected --name TEXT or --same-as DUMP.syx:PART");

    // Filled by one of the two branches below. The check above ensures that name is set when
    // sameAs is not, so both *name and *query hold a value where they are used.
    std::optional<CBackupQuery> query;
    if (sameAs) {
        // The last colon divides the two, so the path may hold colons itself: a:b.syx:07 gives the
        // path a:b.syx and part 7.
        const size_t colon = sameAs->rfind(':');
        unsigned long number = 0;
        if (colon == std::string::npos ||
            !ParseNumber(std::string_view(*sameAs).substr(colon + 1), 0, 99, number))
            return UsageError(command, "--same-as takes DUMP.syx:PART, PART 0..99");
        const std::string path = sameAs->substr(0, colon);
        CMmt8Document document;
        std::string message;
        if (!LoadDumpFile(document, path, message)) {
            PrintMessage(message);
            return kFindTrouble;
        }
        // An empty part has no music to compare with, so it is reported as trouble instead of
        // being searched for.
        if (document.parts[number].IsEmpty()) {
            PrintMessage(Format("Part %02lu of %s is empty\n", number, path.c_str()));
            return kFindTrouble;
        }
        query = CBackupQuery::ForMusic(document.parts[number]);
    } else {
        query = CBackupQuery::ForName(*name);
    }

    // Hits go to standard output, skipped files and folder problems to standard error, so the list
    // can be piped on without the complaints.
    BackupSearchEvents events;
    events.found = [](const BackupHit& hit) {
        std::printf("%s: part %02u \"%s\", %s\n", hit.path.c_str(), hit.part,
                    Latin1ToUtf8(EscapeControlBytes(hit.name)).c_str(), hit.date.c_str());
    };
    events.skipped = [](const std::string&, const std::string& message) {
        PrintMessage("Skipped: " + message);
    };
    events.folderProblem = [](const std::string& message) { PrintMessage(message); };
    const BackupSearchCounts counts = SearchBackups(folders, *query, events);
    // A folder problem outweighs the hits: three hits and one folder problem give 2, although the
    // hits were printed. Skipped dumps do not change the status.
    return counts.folderProblems != 0 ? kFindTrouble : counts.hits != 0 ? kFound : kNothingFound;
}

} // namespace

std::span<const CliCommand> CompareCommands() {
    return kCommands;
}
