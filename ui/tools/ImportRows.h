#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMidiFileTrack;
class CMidiImport;

// The rows of the import dialog, one per track of the job's file in file order, with their
// ticks. The device-track assignment follows every change of a tick, however it was made, so
// the list always shows what OK imports.
class CImportRows {
public:
    explicit CImportRows(CMidiImport& job) : job(job) {}

    // Reads the file into the job (a format-0 file exploded when asked), ticks the tracks that
    // hold something to import and assigns them. False with the reader's message; the rows
    // read so far stay.
    bool Load(const std::string& path, bool explode, std::string& message);
    // No file: no rows.
    void Clear();

    size_t GetCount() const { return ticked.size(); }
    bool IsTicked(size_t row) const { return row < ticked.size() && ticked[row]; }
    void SetTicked(size_t row, bool tick);
    const CMidiFileTrack& GetTrack(size_t row) const;
    // Whether the explode option changes what is listed: the file was exploded, or is format 0.
    bool DependsOnExplode() const { return exploded || fileFormat == 0; }

    // Column texts: the track's name or "Track %u", the device track or nothing, the events.
    std::string GetTrackName(size_t row) const;
    std::string GetDeviceTrackText(size_t row) const;
    std::string GetEventCountText(size_t row) const;

private:
    void Assign();

    CMidiImport& job;
    std::vector<bool> ticked;
    bool exploded = false;
    uint32_t fileFormat = 1;
};
