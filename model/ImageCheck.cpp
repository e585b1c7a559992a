/*
 * Checks whether a device memory image is consistent and reports which parts and songs are
 * damaged. CheckImage first tests the end address, then lets CImageChecker follow the pointer of
 * each part and song, collect the extents of the sound records and look for overlaps among them.
 * The verdict comes from combining the damage lists, the announced size and the end of the last
 * sound record. Overlaps must run after all Record calls, and RecordsEnd is meaningful only after
 * Overlaps.
 */
#include "model/ImageCheck.h"

#include "model/ImageLayout.h"
#include "model/Mmt8Document.h"
#include "streams/Format.h"

#include <algorithm>
#include <cstring>

namespace {

// Low byte first, so 2C 01 reads as 300. The caller must make sure that both bytes lie inside the
// span.
uint16_t U16At(std::span<const uint8_t> bytes, size_t i) {
    return static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
}

std::string RecordName(bool song, uint32_t index) {
    return Format("%s %02u", song ? "song" : "part", index);
}

// True when the track's events are closed by the end marker inside the record; a reserved
// kind or the record's end stops the decoder as well, but only the marker ends a track whole.
bool TrackEnds(std::span<const uint8_t> record, size_t position) {
    uint16_t time = 0;
    CMmt8Event event = CMmt8Event::Program(0, 0);
    for (;;) {
        // Remembers where the undecodable item begins, so the marker test does not depend on what
        // ParseEvent does to position when it fails.
        const size_t at = position;
        if (ParseEvent(record, position, time, event))
            continue;
        if (at >= record.size())
            return false;
        // The marker body is looked for behind the item's header, which takes three bytes when the
        // top bit of the first is set, else one. The remaining length is compared before memcmp so
        // that it cannot read past the record.
        const size_t header = (record[at] & 0x80) != 0 ? 3 : 1;
        return record.size() - at >= header + sizeof kEndMarkerBody &&
               std::memcmp(record.data() + at + header, kEndMarkerBody, sizeof kEndMarkerBody) == 0;
    }
}

// What is wrong with a whole-length part record, or nothing.
std::string PartProblem(std::span<const uint8_t> record) {
    // Offsets are stored in slot order, which need not be track order; TrackOfSlot turns the slot
    // into the track number for the message. The record must hold at least the part header, which
    // Record has already checked.
    for (uint32_t slot = 0; slot < kTrackCount; ++slot) {
        const uint16_t offset = U16At(record, kPartSlotOffsets + 2 * slot);
        const uint32_t track = TrackOfSlot(slot) + 1;
        if (offset < kPartHeaderSize || offset >= record.size())
            return Format("has track %u outside its record", track);
        if (!TrackEnds(record, offset))
            return Format("has no end marker in track %u", track);
    }
    return {};
}

std::string SongProblem(std::span<const uint8_t> record) {
    // The last byte is kept out of the loop because it has to be the end mark. Before it, the
    // first byte of each pair must lie below kFirstStepsEnd, or the steps would end earlier than
    // the record's length says.
    const size_t end = record.size() - 1;
    for (size_t p = kSongSteps; p < end; p += 2) {
        if (record[p] >= kFirstStepsEnd)
            return "has steps that do not fill its length";
    }
    if (record[end] < kFirstStepsEnd)
        return "has no end to its steps";
    return {};
}

struct Extent {
    size_t begin;
    size_t end;
    bool song;
    uint32_t index;
};

class CImageChecker {
public:
    CImageChecker(std::span<const uint8_t> aImage, ImageCheck& aCheck)
        : image(aImage), check(aCheck) {}

    void Record(bool song, uint32_t index) {
        const size_t entry = song ? SongPointerEntry(index) : PartPointerEntry(index);
        // A zero high byte in the pointer means that the entry has no record, which is not damage.
        if (image[entry] == 0)
            return;
        // Pointers are stored high byte first, unlike the lengths and offsets that U16At reads.
        // The difference is cut to 16 bits, so an address below kImageBase becomes a large offset
        // instead of a negative one.
        const uint16_t address = static_cast<uint16_t>(image[entry] << 8 | image[entry + 1]);
        const size_t offset = static_cast<uint16_t>(address - kImageBase);
        const uint32_t minimum = song ? kSongRecordBaseSize : kPartHeaderSize;
        if (offset < kSystemBlockSize)
            return Damaged(song, index, "points into the system block");
        // The order of these tests matters: the two length bytes must be inside the image before
        // U16At reads them, and the whole record before subspan cuts it out.
        if (offset + 2 > image.size())
            return Damaged(song, index, "points past the end of the memory");
        const size_t length = U16At(image, offset);
        if (length < minimum || (song && length % 2 != 0))
            return Damaged(song, index, Format("has a wrong length (%zu bytes)", length));
        if (offset + length > image.size())
            return Damaged(song, index, "runs past the end of the memory");
        const auto record = image.subspan(offset, length);
        const std::string problem = song ? SongProblem(record) : PartProblem(record);
        if (!problem.empty())
            return Damaged(song, index, problem);
        // Only records that passed every test are kept, so a damaged one neither causes an overlap
        // nor moves the end of the records.
        extents.push_back({offset, offset + length, song, index});
    }

    // Records in another order or with gaps between them are read as they stand; only
    // records that share bytes cannot both be what they say.
    void Overlaps() {
        std::sort(extents.begin(), extents.end(),
                  [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
        // Comparing neighbours would not be enough. With records at 1000-1400, 1100-1200 and
        // 1300-1350, the third is clear of the second but lies inside the first, so each is held
        // against the one that reaches furthest so far. Two entries with the same address overlap
        // too, and both are marked.
        const Extent* furthest = nullptr;
        for (const Extent& extent : extents) {
            if (furthest != nullptr && extent.begin < furthest->end) {
                Mark(*furthest, RecordName(furthest->song, furthest->index) + " and " +
                                    RecordName(extent.song, extent.index) + " overlap");
                // The empty text is not stored, because the call before has made sure that a
                // problem is already set.
                Mark(extent, "");
            }
            if (furthest == nullptr || extent.end > furthest->end)
                furthest = &extent;
            recordsEnd = std::max(recordsEnd, extent.end);
        }
    }

    size_t RecordsEnd() const { return recordsEnd; }

private:
    void Damaged(bool song, uint32_t index, const std::string& what) {
        Mark({0, 0, song, index}, RecordName(song, index) + " " + what);
    }
    // Lists every damaged record but keeps only the first problem text. The same index may be
    // added repeatedly when a record overlaps several others, so the lists need SortUnique
    // afterwards.
    void Mark(const Extent& extent, const std::string& problem) {
        (extent.song ? check.damagedSongs : check.damagedParts).push_back(extent.index);
        if (check.problem.empty())
            check.problem = problem;
    }

    std::span<const uint8_t> image;
    ImageCheck& check;
    std::vector<Extent> extents;
    // Starts at the end of the system block, the right value for an image without records.
    size_t recordsEnd = kSystemBlockSize;
};

void SortUnique(std::vector<uint32_t>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Expects a sorted list without duplicates. For 3, 4, 7, 8, 9 and the kind "part" it appends
// "parts 03, 04, 07-09".
void AppendList(std::string& text, const char* kind, const std::vector<uint32_t>& list) {
    if (list.empty())
        return;
    if (!text.empty())
        text += "; ";
    text += Format("%s%s ", kind, list.size() > 1 ? "s" : "");
    for (size_t i = 0; i < list.size();) {
        size_t last = i;
        while (last + 1 < list.size() && list[last + 1] == list[last] + 1)
            ++last;
        text += Format(i == 0 ? "%02u" : ", %02u", list[i]);
        // Two in a row stay two numbers; three or more become a range.
        if (last >= i + 2) {
            text += Format("-%02u", list[last]);
            i = last + 1;
        } else {
            ++i;
        }
    }
}

} // namespace

ImageCheck CheckImage(std::span<const uint8_t> image) {
    ImageCheck check;
    check.size = static_cast<uint32_t>(image.size());
    // The device trusts its end address completely, so it must agree with the records; the
    // copies at 463-468 may be stale in the device's own dumps.
    bool endValid = false;
    // Read before the test for a short image, so that a cut image can still tell its full size if
    // these fields survived. The address counts only if it is in range and the free length is
    // exactly what remains up to kFreeMemoryEnd.
    if (image.size() >= kFreeLengthFields[0] + 2) {
        const uint32_t end = U16At(image, kFreeStartFields[0]);
        endValid = end >= kImageBase + kSystemBlockSize && end <= kFreeMemoryEnd &&
                   U16At(image, kFreeLengthFields[0]) == kFreeMemoryEnd - end;
        check.announced = endValid ? end - kImageBase : 0;
    }
    // The checker reads the pointer tables without testing the size, so a smaller image must not
    // get that far.
    if (image.size() < kSystemBlockSize) {
        check.verdict = ImageCheck::Verdict::CutShort;
        check.announced = std::max(check.announced, kEmptyImageSize);
        return check;
    }
    CImageChecker checker(image, check);
    for (uint32_t i = 0; i < kPartCount; ++i)
        checker.Record(false, i);
    for (uint32_t i = 0; i < kSongCount; ++i)
        checker.Record(true, i);
    checker.Overlaps();
    SortUnique(check.damagedParts);
    SortUnique(check.damagedSongs);
    if (!check.damagedParts.empty() || !check.damagedSongs.empty()) {
        // Damaged records are put down to a cut image only when a valid end address announces more
        // bytes than there are.
        check.verdict = endValid && image.size() < check.announced
                            ? ImageCheck::Verdict::CutShort
                            : ImageCheck::Verdict::RecordsDoNotAddUp;
    } else if (!endValid || check.announced != checker.RecordsEnd()) {
        // All records are sound here, but the end address is invalid or differs from where the
        // last record ends.
        check.verdict = ImageCheck::Verdict::EndAddressWrong;
    }
    return check;
}

// Takes the lists as indexes into the document, so check must come from the image the document was
// read from. Parts and songs that are not listed stay as they are.
void ClearDamaged(CMmt8Document& document, const ImageCheck& check) {
    for (uint32_t part : check.damagedParts)
        document.parts[part].Clear();
    for (uint32_t song : check.damagedSongs)
        document.songs[song].Clear();
}

// Part 5 and songs 10 to 12 give "part 05; songs 10-12"; without damage the text is empty.
std::string DescribeDamaged(const ImageCheck& check) {
    std::string text;
    AppendList(text, "part", check.damagedParts);
    AppendList(text, "song", check.damagedSongs);
    return text;
}
