/*
 * Finds parts in backup dumps by name or by music. SearchBackups takes one folder at a time:
 * ListDumpsUnder collects and sorts its paths, SearchDump loads each dump and puts its parts to
 * the query, and the results go out through the event callbacks. The same goOn callback is asked
 * during the listing and between dumps, so a stop takes effect in either phase.
 */
#include "sysex/BackupSearch.h"

#include "model/Latin1.h"
#include "model/MemoryCompare.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace {

// How many folder entries the listing reads before it asks whether to go on.
constexpr size_t kEntriesBetweenQuestions = 64;

// Names are Latin-1 bytes; only ASCII letters fold, as the device's names hold no others.
std::string Folded(std::string_view latin1) {
    std::string text(latin1);
    for (char& c : text) {
        // Bytes from 0x80 up fall outside this range whether char is signed or not, so accented
        // letters match only themselves.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

CBackupQuery CBackupQuery::ForName(std::string_view text) {
    CBackupQuery query;
    // Converted before folding, because Matches compares with names stored as Latin-1.
    query.foldedName = Folded(Utf8ToLatin1(text));
    return query;
}

CBackupQuery CBackupQuery::ForMusic(const CMmt8Part& part) {
    CBackupQuery query;
    query.music = part;
    return query;
}

bool CBackupQuery::Matches(const CMmt8Part& part) const {
    if (part.IsEmpty())
        return false;
    if (music)
        return SameMusic(part, *music);
    // An empty foldedName is found at position 0 of any name, which is how an empty text matches
    // every part that isn't empty.
    return Folded(part.name).find(foldedName) != std::string::npos;
}

std::vector<std::string> ListDumpsUnder(const std::string& folder, std::string& problem,
                                        const std::function<bool()>& goOn) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code error;
    // Subfolders this user may not enter are passed over without setting error.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    size_t entries = 0;
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Asked at entries 64, 128 and so on; a tree of fewer than 64 entries is listed without a
        // question. Stopping here leaves error clear, so it isn't reported as a problem.
        if (++entries % kEntriesBetweenQuestions == 0 && goOn && !goOn())
            break;
        const std::string extension = it->path().extension().string();
        // A failure to examine one entry doesn't end the listing: increment runs before the loop
        // tests error and overwrites it.
        if (it->is_regular_file(error) && Folded(extension) == ".syx")
            paths.push_back(it->path().string());
    }
    if (error)
        problem = Format("Can't read the folder %s: %s\n", folder.c_str(), error.message().c_str());
    // Directory order is unspecified; sorting makes the results repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string GetFileDate(const std::string& path) {
    struct stat info {};
    std::tm local{};
    char text[32] = "";
    if (stat(path.c_str(), &info) == 0 && localtime_r(&info.st_mtime, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

bool SearchDump(const std::string& path, const CBackupQuery& query, std::vector<BackupHit>& hits,
                std::string& message) {
    CMmt8Document document;
    // Loads with the default DamagedDump::Refuse, so a damaged dump counts as unreadable and its
    // parts aren't searched.
    if (!LoadSysexFile(document, path, message))
        return false;
    const std::string date = GetFileDate(path);
    for (uint32_t i = 0; i < kPartCount; ++i) {
        const CMmt8Part& part = document.parts[i];
        if (query.Matches(part))
            hits.push_back({path, i, part.name, date});
    }
    return true;
}

BackupSearchCounts SearchBackups(std::span<const std::string> folders, const CBackupQuery& query,
                                 const BackupSearchEvents& events) {
    BackupSearchCounts counts;
    for (const std::string& folder : folders) {
        std::string problem;
        const std::vector<std::string> paths = ListDumpsUnder(folder, problem, events.goOn);
        // ListDumpsUnder doesn't tell a stopped listing from a finished one, so the question is
        // put again. A goOn that has said no must keep saying no, or the partial list would be
        // searched.
        if (events.goOn && !events.goOn()) {
            counts.stopped = true;
            return counts;
        }
        for (const std::string& path : paths) {
            // Fresh for each dump, so its size can be added to the total: dumps with 2 and 3 hits
            // make 5.
            std::vector<BackupHit> hits;
            std::string message;
            ++counts.files;
            if (!SearchDump(path, query, hits, message)) {
                ++counts.unreadable;
                if (events.skipped)
                    events.skipped(path, message);
            }
            counts.hits += hits.size();
            if (events.found) {
                for (const BackupHit& hit : hits)
                    events.found(hit);
            }
            if (events.searched)
                events.searched();
            if (events.goOn && !events.goOn()) {
                counts.stopped = true;
                return counts;
            }
        }
        if (!problem.empty()) {
            ++counts.folderProblems;
            if (events.folderProblem)
                events.folderProblem(problem);
        }
    }
    return counts;
}
