#include "ui/tools/ImportRows.h"

#include "midifile/MidiImport.h"
#include "streams/Exceptions.h"
#include "streams/Format.h"
#include "streams/MidiFileStream.h"
#include "ui/tools/MidiFileCheck.h"

bool CImportRows::Load(const std::string& path, bool explode, std::string& message) {
    Clear();
    if (path.empty())
        return true;
    job.fileName = path;
    bool ok = true;
    try {
        CMidiFileStream stream;
        stream.Open(path, CMidiFileStream::Reading);
        job.midiFile.Serialize(stream);
        ok = CheckStandardMidiFile(path, message);
    } catch (const CMessageException& e) {
        message = e.GetMessage();
        ok = false;
    }
    fileFormat = job.midiFile.GetFormat();
    exploded = explode && job.midiFile.Explode();
    ticked.clear();
    for (const auto& track : job.midiFile.tracks)
        ticked.push_back(IsTrackTicked(*track));
    Assign();
    return ok;
}

void CImportRows::Clear() {
    job.midiFile.Clear();
    job.fileName.clear();
    ticked.clear();
    exploded = false;
    fileFormat = 1;
}

void CImportRows::SetTicked(size_t row, bool tick) {
    if (row >= ticked.size())
        return;
    ticked[row] = tick;
    Assign();
}

void CImportRows::Assign() {
    AssignTracks(job.midiFile, ticked, job.trackMask);
}

const CMidiFileTrack& CImportRows::GetTrack(size_t row) const {
    return *job.midiFile.tracks[row];
}

std::string CImportRows::GetTrackName(size_t row) const {
    std::string name;
    if (!GetTrack(row).GetTrackName(name) || name.empty())
        name = Format("Track %u", static_cast<uint32_t>(row + 1));
    return name;
}

std::string CImportRows::GetDeviceTrackText(size_t row) const {
    const uint32_t deviceTrack = GetTrack(row).deviceTrack;
    return deviceTrack != 0 ? Format("Track %u", deviceTrack) : std::string();
}

std::string CImportRows::GetEventCountText(size_t row) const {
    return Format("%u", GetTrack(row).GetEventCount());
}
