/*
 * Presents an import job's tracks as table rows, reading and changing the job itself so that there
 * is no second copy to keep in step. Load fills or empties the job, and SetTicked has it assign
 * device tracks again after each change.
 */
#include "ui/tools/ImportRows.h"

#include "midifile/MidiImport.h"
#include "streams/Format.h"

bool CImportRows::Load(const std::string& path, std::string& message) {
    if (!path.empty())
        return job.LoadFile(path, message);
    job.midiFile.Clear();
    job.fileName.clear();
    job.ticked.clear();
    return true;
}

size_t CImportRows::GetCount() const {
    return job.midiFile.tracks.size();
}

bool CImportRows::IsTicked(size_t row) const {
    // The ticks may be fewer than the tracks; a row beyond them counts as not ticked.
    return row < job.ticked.size() && job.ticked[row];
}

void CImportRows::SetTicked(size_t row, bool tick) {
    if (row >= GetCount())
        return;
    // Makes room for the row before it is written.
    job.ticked.resize(GetCount());
    job.ticked[row] = tick;
    job.AssignTicked();
}

const CMidiFileTrack& CImportRows::GetTrack(size_t row) const {
    // Unlike the tick methods this has no range check: row must be below GetCount().
    return *job.midiFile.tracks[row];
}

bool CImportRows::DependsOnExplode() const {
    return job.fileFormat == 0;
}

std::string CImportRows::GetTrackName(size_t row) const {
    std::string name;
    if (!GetTrack(row).GetTrackName(name) || name.empty())
        name = Format("Track %u", static_cast<uint32_t>(row + 1));
    return name;
}

std::string CImportRows::GetDeviceTrackText(size_t row) const {
    const uint32_t deviceTrack = GetTrack(row).deviceTrack;
    // Zero means no device track is assigned, which leaves the column blank.
    return deviceTrack != 0 ? Format("Track %u", deviceTrack) : std::string();
}

std::string CImportRows::GetEventCountText(size_t row) const {
    return Format("%u", GetTrack(row).GetEventCount());
}
