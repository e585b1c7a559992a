#pragma once

// Tools > Find in Backups: what its window decides, without Qt. It searches the dumps under a
// folder for the parts whose name holds a text, or that play the same as the part the main
// window means, and lists them to open.

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "sysex/BackupSearch.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kFindInBackupsTitle = "Find in Backups";

enum class BackupFindBy { Name, Music };

struct BackupFindInputs {
    std::string folder;
    BackupFindBy by = BackupFindBy::Name;
    std::string nameText;
    // The main window means one part that is not empty.
    bool hasMusic = false;
    bool searching = false;
    bool hitChosen = false;
};

struct BackupFindStates {
    bool canFind = false;
    bool canCancel = false;
    bool canOpen = false;
    // The folder, the choice and the text; they stay as they are while a search runs.
    bool canEditQuery = false;
    bool canChooseMusic = false;
    bool operator==(const BackupFindStates&) const = default;
};

BackupFindStates GetBackupFindStates(const BackupFindInputs& in);

// The part the main window means: the tree's part, or the one row selected in the list of
// parts; nothing for an empty part or any other selection.
std::optional<uint32_t> GetMeantPart(const CSelection& selection, const CMmt8Document& document);

// The music choice as the window offers it: "Same music as part 03 "BASS"", or without a part
// "Same music as the selected part".
std::string GetMusicChoiceText(const CMmt8Document& document, std::optional<uint32_t> part);

// What Find looks for; nothing while Find is not allowed. music is the meant part.
std::optional<CBackupQuery> GetBackupQuery(const BackupFindInputs& in, const CMmt8Part* music);

// A hit as a row of the list, in UTF-8: the file's path behind the folder searched (the whole
// path when it lies elsewhere), the part as "03", its name and the file's date.
struct BackupHitRow {
    std::string file;
    std::string part;
    std::string name;
    std::string date;
    bool operator==(const BackupHitRow&) const = default;
};

BackupHitRow GetBackupHitRow(const BackupHit& hit, const std::string& folder);

// The line below the list: how far the search got or what it found, how many files could not
// be read, and a folder's trouble (problem, as ListDumpsUnder gives it).
std::string GetBackupFindSummary(const BackupSearchCounts& counts, bool searching,
                                 const std::string& problem);
