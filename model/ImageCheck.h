#pragma once

// A memory image checked against itself before it is decoded. The decoder takes lengths and
// pointers as they stand; a dump cut short or with bytes lost inside it would decode as a
// memory with fewer parts and songs, without a word. The image says what it should hold: its
// end address, each record's length field, each track's end marker.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CMmt8Document;

struct ImageCheck {
    enum class Verdict {
        Sound,
        // Whole records, but the system block names another end: loads, and saving corrects it.
        EndAddressWrong,
        // Fewer bytes than the end address names, and records that need them.
        CutShort,
        // A record that points or runs outside the image, overlaps another or lacks an end.
        RecordsDoNotAddUp,
    };
    Verdict verdict = Verdict::Sound;
    uint32_t size = 0;      // image bytes present
    uint32_t announced = 0; // image bytes the end address names
    // The first record that does not add up, as "part 12 runs past the end of the memory".
    std::string problem;
    // Every part and song whose record is not whole.
    std::vector<uint32_t> damagedParts;
    std::vector<uint32_t> damagedSongs;

    bool IsDamaged() const {
        return verdict == Verdict::CutShort || verdict == Verdict::RecordsDoNotAddUp;
    }
};

ImageCheck CheckImage(std::span<const uint8_t> image);

// Clears the parts and songs the check found damaged, after the image was decoded anyway.
void ClearDamaged(CMmt8Document& document, const ImageCheck& check);

// "parts 03, 12-15; songs 00, 01": the damaged records, as a list for the user.
std::string DescribeDamaged(const ImageCheck& check);
