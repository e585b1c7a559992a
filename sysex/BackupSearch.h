#pragma once

// Where a part lies among years of backups: the dumps under folders, and their parts whose name
// holds a text or that play the same as a given part.

#include "model/Mmt8Document.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What is looked for: the parts whose name holds the text in any case, or those that play the
// same as the part (model/MemoryCompare's SameMusic). An empty part is never found.
class CBackupQuery {
public:
    // The text as the user typed it (UTF-8); an empty text finds every part.
    static CBackupQuery ForName(std::string_view text);
    static CBackupQuery ForMusic(const CMmt8Part& part);

    bool Matches(const CMmt8Part& part) const;

private:
    std::string foldedName;
    std::optional<CMmt8Part> music;
};

// A part found, as the dump holds it.
struct BackupHit {
    std::string path;
    uint32_t part = 0;
    std::string name; // Latin-1, as stored
    std::string date; // the file's, "YYYY-MM-DD HH:MM" in local time
    bool operator==(const BackupHit&) const = default;
};

// The dumps (*.syx in any case) under the folder and its subfolders, in the order of their
// paths. A folder that cannot be read, or not to its end, sets problem ("Can't read the folder
// ...\n"); the dumps listed before the trouble are still returned. goOn is asked every so often
// on the way, as a large tree takes a while: false ends the listing there.
std::vector<std::string> ListDumpsUnder(const std::string& folder, std::string& problem,
                                        const std::function<bool()>& goOn = {});

// The file's modification time as "YYYY-MM-DD HH:MM" in local time; empty when unknown.
std::string GetFileDate(const std::string& path);

// The parts of one dump that the query finds, added to hits in part order; false with the
// loader's message when the file cannot be read as a dump.
bool SearchDump(const std::string& path, const CBackupQuery& query, std::vector<BackupHit>& hits,
                std::string& message);

// What a search over folders tells as it goes; every member may be left empty.
struct BackupSearchEvents {
    std::function<void(const BackupHit& hit)> found;
    // A dump that could not be read, with the loader's message; the search goes on.
    std::function<void(const std::string& path, const std::string& message)> skipped;
    // A folder that could not be read (to its end), after the dumps it did list.
    std::function<void(const std::string& message)> folderProblem;
    // After each dump, read or not.
    std::function<void()> searched;
    // After each dump and every so often while a folder is listed: false stops the search.
    std::function<bool()> goOn;
};

struct BackupSearchCounts {
    size_t files = 0; // dumps looked at, read or not
    size_t unreadable = 0;
    size_t hits = 0;
    size_t folderProblems = 0;
    bool stopped = false; // goOn said no
    bool operator==(const BackupSearchCounts&) const = default;
};

// Every dump under each folder in turn, in the order of ListDumpsUnder.
BackupSearchCounts SearchBackups(std::span<const std::string> folders, const CBackupQuery& query,
                                 const BackupSearchEvents& events);
