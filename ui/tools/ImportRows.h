#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMidiFileTrack;
class CMidiImport;

// The rows of the import dialog, one per track of the job's file in file order, with the job's
// ticks. The device-track assignment follows every change of a tick, however it was made, so
// the list always shows what OK imports.
class CImportRows {
public:
    explicit CImportRows(CMidiImport& aJob) : job(aJob) {}

    // Reads the file into the job with the job's options (explode, sysex), ticks the tracks
    // that hold something to import and assigns them. False with the reader's message; the
    // rows read so far stay. An empty path gives no rows.
    bool Load(const std::string& path, std::string& message);

    size_t GetCount() const;
    bool IsTicked(size_t row) const;
    void SetTicked(size_t row, bool tick);
    const CMidiFileTrack& GetTrack(size_t row) const;
    // Whether the explode option changes what is listed: a format-0 file, exploded or not.
    bool DependsOnExplode() const;

    // Column texts: the track's name or "Track %u", the device track or nothing, the events.
    std::string GetTrackName(size_t row) const;
    std::string GetDeviceTrackText(size_t row) const;
    std::string GetEventCountText(size_t row) const;

private:
    CMidiImport& job;
};
