#pragma once

#include "model/Mmt8Document.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace test {

// A folder of its own under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (path / name).string(); }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// Limits the size of the files this process writes while it lives, so that writes fail with
// "File too large" even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t savedCurrent;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Bytes(std::initializer_list<int> values);

// The path of the device's own dump of that name.
std::string FirmwareDump(const std::string& name);

// The event at that time, with or without a time of its own in the image.
inline CMmt8Event At(CMmt8Event event, uint16_t time, bool hasTime = true) {
    event.time = time;
    event.hasTime = hasTime;
    return event;
}

// Random content that keeps the model's rules: times in order, hasTime where times change.
CMmt8Event RandomEvent(std::mt19937& random);
CMmt8Track RandomTrack(std::mt19937& random, uint32_t maxEvents, uint32_t beats);
CMmt8Part RandomPart(std::mt19937& random, uint32_t maxEventsPerTrack);
CMmt8Song RandomSong(std::mt19937& random);
void FillRandom(CMmt8Document& document, std::mt19937& random, uint32_t maxEventsPerTrack);
// The parts of random(2024) with up to 120 events a track, as many as fit with spare bytes of the
// device's usable capacity left: a full memory.
CMmt8Document FullMemory(uint32_t spare);
// A document whose image is exactly size bytes (at least 652): part 0 full of program changes.
CMmt8Document DocumentOfSize(uint32_t size);

} // namespace test
