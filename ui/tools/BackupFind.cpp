/*
 * Decides what the backup search window enables, looks for and displays, with no state kept
 * between calls. GetMeantPart turns the main window's selection into a part, which serves the
 * music choice's text and the query. GetBackupQuery applies the same GetBackupFindStates rules
 * that enable Find, so the two can't disagree. Hits and counts are then turned into list rows and
 * a summary line.
 */
#include "ui/tools/BackupFind.h"

#include "model/Latin1.h"
#include "streams/Format.h"

namespace {

std::string Counted(size_t count, const char* one, const char* many) {
    return Format("%zu %s", count, count == 1 ? one : many);
}

bool HasText(const std::string& text) {
    return text.find_first_not_of(" \t") != std::string::npos;
}

} // namespace

BackupFindStates GetBackupFindStates(const BackupFindInputs& in) {
    BackupFindStates states;
    states.canEditQuery = !in.searching;
    states.canChooseMusic = !in.searching && in.hasMusic;
    const bool asked = in.by == BackupFindBy::Name ? HasText(in.nameText) : in.hasMusic;
    states.canFind = !in.searching && HasText(in.folder) && asked;
    states.canCancel = in.searching;
    states.canOpen = in.hitChosen;
    return states;
}

std::optional<uint32_t> GetMeantPart(const CSelection& selection, const CMmt8Document& document) {
    std::optional<uint32_t> part;
    if (selection.nodeKind == NodeKind::OnePart)
        part = selection.index;
    else if (selection.nodeKind == NodeKind::Parts && selection.inList &&
             selection.rows.size() == 1)
        part = selection.rows[0];
    // The range test has to come before the array access, since the index is taken from the
    // selection unchecked.
    if (!part || *part >= kPartCount || document.parts[*part].IsEmpty())
        return std::nullopt;
    return part;
}

std::string GetMusicChoiceText(const CMmt8Document& document, std::optional<uint32_t> part) {
    if (!part || *part >= kPartCount)
        return "Same music as the selected part";
    return Format("Same music as part %02u \u201c%s\u201d", *part,
                  Latin1ToUtf8(EscapeControlBytes(document.parts[*part].name)).c_str());
}

std::optional<CBackupQuery> GetBackupQuery(const BackupFindInputs& in, const CMmt8Part* music) {
    BackupFindInputs asked = in;
    // The pointer overrides the caller's hasMusic. A music search therefore passes the check below
    // only with a part present, which makes the dereference for ForMusic valid.
    asked.hasMusic = music != nullptr && !music->IsEmpty();
    if (!GetBackupFindStates(asked).canFind)
        return std::nullopt;
    if (in.by == BackupFindBy::Music)
        return CBackupQuery::ForMusic(*music);
    // The name goes in as typed, with any blanks around it; HasText only tests it.
    return CBackupQuery::ForName(in.nameText);
}

BackupHitRow GetBackupHitRow(const BackupHit& hit, const std::string& folder) {
    std::string file = hit.path;
    std::string base = folder;
    // "/a/b" and "/a/b//" both end up as "/a/b/". The closing slash keeps a file in "/a/bc" from
    // passing as one in "/a/b", while a lone "/" stays as it is.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (!base.empty() && base != "/")
        base += '/';
    // With base "/a/b/", the path "/a/b/c/x.syx" is listed as "c/x.syx".
    if (!base.empty() && file.size() > base.size() && file.starts_with(base))
        file.erase(0, base.size());
    return {file, Format("%02u", hit.part), Latin1ToUtf8(EscapeControlBytes(hit.name)), hit.date};
}

std::string GetBackupFindSummary(const BackupSearchCounts& counts, bool searching,
                                 const std::string& problem) {
    std::string text;
    const std::string files = Counted(counts.files, "file", "files");
    const std::string parts = Counted(counts.hits, "part", "parts");
    // The order matters: a running search comes before a stopped one, and both before the results.
    // With 12 files and 1 hit, a finished search gives "1 part found in 12 files." No files plus a
    // problem leaves the text empty, so that the problem stands alone.
    if (searching)
        text = "Searching: " + files + " so far, " + parts + " found.";
    else if (counts.stopped)
        text = "Stopped after " + files + ": " + parts + " found.";
    else if (counts.files == 0 && problem.empty())
        text = "There are no dumps (.syx files) in this folder.";
    else if (counts.files != 0 && counts.hits == 0)
        text = "No part found in " + files + ".";
    else if (counts.files != 0)
        text = parts + " found in " + files + ".";
    if (counts.unreadable != 0)
        text += " " + Counted(counts.unreadable, "file", "files") + " could not be read.";
    if (!problem.empty()) {
        // Trailing newlines go because this is a single line below the list.
        std::string reason = problem;
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        text += (text.empty() ? "" : " ") + reason;
    }
    return text;
}
