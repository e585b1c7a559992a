/*
 * Tests how an encoded memory image is judged when it is whole, cut or inconsistent, and what the
 * loader then does with it. The damage cases start from one small sound image, change it at
 * offsets found through its own pointer tables, and compare the verdict, the first problem and the
 * list of damaged records. The same check then runs over device dumps and freshly encoded
 * documents, which must pass. The remaining tests go through LoadSysexData, where damage is
 * refused or salvaged, while a wrong end address just leaves a note.
 */
#include "model/ImageCheck.h"
#include "model/ImageCodec.h"
#include "model/ImageLayout.h"
#include "model/Mmt8Document.h"
#include "sysex/SysexFile.h"
#include "sysex/SysexReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Verdict = ImageCheck::Verdict;

// Parts 00-02 and songs 00-01 before song 99's empty record.
CMmt8Document SmallMemory() {
    CMmt8Document document;
    for (uint32_t i = 0; i < 3; ++i) {
        document.parts[i].beatCount = 2;
        document.parts[i].SetName("PART");
        // One note on each of tracks 1 to 4, at ticks 0, 24, 48 and 72; tracks 5 to 8 stay empty.
        for (uint16_t t = 0; t < 4; ++t)
            document.parts[i].tracks[t].events.push_back(
                test::At(CMmt8Event::Note(0, 60, 100, 10), static_cast<uint16_t>(t * 24)));
    }
    // Both songs are filled alike on purpose: the case that swaps their pointers needs two records
    // with the same bytes.
    for (uint32_t i = 0; i < 2; ++i) {
        document.songs[i].SetName("SONG");
        document.songs[i].AppendStep(0, 0xFF);
        document.songs[i].AppendStep(1, 0x0F);
    }
    return document;
}

// Turns a pointer entry into an offset from the start of the image. The entry holds an address,
// high byte first, from which kImageBase is taken off. The result is unsigned, so an entry below
// kImageBase would wrap to a huge offset: use it for records that exist.
size_t PointerOf(const std::vector<uint8_t>& image, size_t entry) {
    return static_cast<size_t>(image[entry] << 8 | image[entry + 1]) - kImageBase;
}

// Inverse of PointerOf. Nothing is checked, so a test can aim an entry at any offset, even one
// behind the end of the image.
void SetPointer(std::vector<uint8_t>& image, size_t entry, size_t offset) {
    image[entry] = static_cast<uint8_t>((offset + kImageBase) >> 8);
    image[entry + 1] = static_cast<uint8_t>(offset + kImageBase);
}

// Low byte first, the opposite of the pointer entries. It serves record lengths and the free
// memory fields; bits above the sixteenth are dropped. 60000 is 0xEA60 and is stored as 0x60,
// 0xEA.
void SetU16(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A part record opens with its own length, low byte first and counted from the record's first
// byte, so start plus length is the offset just behind it. The image is read as it stands, so the
// pointer and the length must still be intact.
size_t PartEnd(const std::vector<uint8_t>& image, uint32_t part) {
    const size_t begin = PointerOf(image, PartPointerEntry(part));
    return begin + static_cast<size_t>(image[begin] | image[begin + 1] << 8);
}

// Everything behind the lost bytes moves down, while pointers in front of them keep their old
// values. A loss inside part 01 therefore also damages the songs stored behind it, but not part
// 00.
void Lose(std::vector<uint8_t>& image, size_t at, size_t count) {
    image.erase(image.begin() + static_cast<long>(at),
                image.begin() + static_cast<long>(at + count));
}

} // namespace

TEST(ImageCheck, DamagedImagesAreFoundAndNamed) {
    const std::vector<uint8_t> sound = SmallMemory().EncodeImage();
    // Offsets are taken from the sound image before any damage, since a case may destroy the
    // pointers that lead to them.
    const size_t part1 = PointerOf(sound, PartPointerEntry(1));
    const size_t song0 = PointerOf(sound, SongPointerEntry(0));
    const size_t song99 = PointerOf(sound, SongPointerEntry(99));
    // Both texts stay empty when no single record is to blame: for a sound image, a wrong end
    // address, or a cut inside the system block.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        Verdict verdict;
        const char* problem; // the first record named, when the verdict names one
        const char* damaged;
    };
    const Case cases[] = {
        {"cut inside the system block", [](auto& i) { i.resize(300); }, Verdict::CutShort, "", ""},
        {"cut after the system block", [](auto& i) { i.resize(kSystemBlockSize); },
         Verdict::CutShort, "part 00 points past the end of the memory",
         "parts 00-02; songs 00, 01, 99"},
        {"cut inside part 01", [&](auto& i) { i.resize(part1 + 50); }, Verdict::CutShort,
         "part 01 runs past the end of the memory", "parts 01, 02; songs 00, 01, 99"},
        {"cut inside song 99", [](auto& i) { i.pop_back(); }, Verdict::CutShort,
         "song 99 runs past the end of the memory", "song 99"},
        {"bytes lost inside part 01", [&](auto& i) { Lose(i, part1 + 60, 10); }, Verdict::CutShort,
         "part 01 has no end marker in track 2", "parts 01, 02; songs 00, 01, 99"},
        {"bytes lost inside song 00", [&](auto& i) { Lose(i, song0 + 18, 2); }, Verdict::CutShort,
         "song 00 has steps that do not fill its length", "songs 00, 01, 99"},
        {"bytes lost inside the pointer tables", [](auto& i) { Lose(i, 1, 3); },
         Verdict::RecordsDoNotAddUp, "part 00 runs past the end of the memory",
         "parts 00, 01; songs 00, 98, 99"},
        {"a pointer past the end", [](auto& i) { SetPointer(i, PartPointerEntry(0), 0xF000); },
         Verdict::RecordsDoNotAddUp, "part 00 points past the end of the memory", "part 00"},
        {"a length running past the end", [](auto& i) { SetU16(i, kSystemBlockSize, 60000); },
         Verdict::RecordsDoNotAddUp, "part 00 runs past the end of the memory", "part 00"},
        {"overlapping records",
         [](auto& i) { SetPointer(i, PartPointerEntry(1), PointerOf(i, PartPointerEntry(0))); },
         Verdict::RecordsDoNotAddUp, "part 00 and part 01 overlap", "parts 00, 01"},
        {"a track without its end marker", [](auto& i) { i[PartEnd(i, 0) - 3] = 0; },
         Verdict::RecordsDoNotAddUp, "part 00 has no end marker in track 1", "part 00"},
        {"a track outside its record",
         [](auto& i) { SetU16(i, kSystemBlockSize + kPartSlotOffsets, 4); },
         Verdict::RecordsDoNotAddUp, "part 00 has track 8 outside its record", "part 00"},
        {"the end address alone", [](auto& i) { SetU16(i, kFreeStartFields[0], 0x2000); },
         Verdict::EndAddressWrong, "", ""},
        {"the end address and its complement",
         [](auto& i) {
             // The two fields agree with each other here, so comparing them would find nothing.
             // The verdict has to come from where the records really end.
             SetU16(i, kFreeStartFields[0], 0x2000);
             SetU16(i, kFreeLengthFields[0], kFreeMemoryEnd - 0x2000);
         },
         Verdict::EndAddressWrong, "", ""},
        {"seven stray bytes after the last record", [](auto& i) { i.resize(i.size() + 7, 0x55); },
         Verdict::Sound, "", ""},
        {"stale low bytes in empty pointer entries",
         [](auto& i) {
             // Just the second, low byte of each entry changes. Part 50 and song 07 are empty in
             // this memory and must still be taken as empty.
             i[PartPointerEntry(50) + 1] = 0x5A;
             i[SongPointerEntry(7) + 1] = 0xA5;
         },
         Verdict::Sound, "", ""},
        {"stale copies at 463-468",
         [](auto& i) {
             // Index 1 is the second copy of each field. The same kind of change at index 0 gives
             // EndAddressWrong above, so only the first copies may count.
             SetU16(i, kFreeStartFields[1], 0x1234);
             SetU16(i, kFreeLengthFields[1], 0x4321);
         },
         Verdict::Sound, "", ""},
        {"a gap before the last record",
         [&](auto& i) {
             // The gap goes in first, because the two fields below are worked out from the grown
             // size. Pointer, start and length are all moved by the same four bytes, which leaves
             // unused bytes between records as the single oddity.
             i.insert(i.begin() + static_cast<long>(song99), 4, 0);
             SetPointer(i, SongPointerEntry(99), song99 + 4);
             SetU16(i, kFreeStartFields[0], static_cast<uint32_t>(i.size() + kImageBase));
             SetU16(i, kFreeLengthFields[0],
                    static_cast<uint32_t>(kFreeMemoryEnd - kImageBase - i.size()));
         },
         Verdict::Sound, "", ""},
        {"records in another order",
         [&](auto& i) {
             // Song 00 and song 01 hold the same bytes: their pointers swapped.
             const size_t song1 = PointerOf(i, SongPointerEntry(1));
             // The address of song 01 was read before this, as the next line overwrites its entry.
             // Afterwards song 00 points behind song 01, so records need not lie in the order of
             // their numbers.
             SetPointer(i, SongPointerEntry(0), song1);
             SetPointer(i, SongPointerEntry(1), song0);
         },
         Verdict::Sound, "", ""},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so no damage carries over to the next.
        std::vector<uint8_t> image = sound;
        c.damage(image);
        const ImageCheck check = CheckImage(image);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.problem, c.problem) << c.what;
        EXPECT_EQ(DescribeDamaged(check), c.damaged) << c.what;
        EXPECT_EQ(check.size, image.size()) << c.what;
        // The announced size is that of the whole image even when 300 bytes are left, so it has to
        // be read from the surviving bytes and not taken from the length of the image.
        if (c.verdict == Verdict::CutShort) {
            EXPECT_EQ(check.announced, sound.size()) << c.what;
        }
    }
}

TEST(ImageCheck, EveryDumpTheDeviceAndTheProgramWriteIsSound) {
    for (const char* name : {"A-empty.syx", "B-content.syx", "E-large.syx", "F-channels.syx"}) {
        const DumpCheck check = CheckDump(test::ReadFile(test::FirmwareDump(name)));
        EXPECT_EQ(check.image.verdict, Verdict::Sound) << name << ": " << check.image.problem;
    }
    std::vector<CMmt8Document> documents(2);
    // Entry 0 stays an empty memory and entry 1 fills the capacity to the last byte, the two ends
    // of what can be saved.
    documents[1] = test::DocumentOfSize(kUsableCapacity);
    std::mt19937 random(23);
    for (int i = 0; i < 40; ++i) {
        CMmt8Document document;
        // The last argument runs through 1, 4, 7 and 10, as the remainder is multiplied before 1
        // is added.
        test::FillRandom(document, random, 1 + i % 4 * 3);
        // Only what the program writes: nothing above the capacity.
        if (document.GetImageSize() <= kUsableCapacity)
            documents.push_back(document);
    }
    // Guards against the size filter leaving too little to test: with the two fixed documents, at
    // least 19 of the 40 random ones must have passed it.
    EXPECT_GT(documents.size(), 20u);
    for (const CMmt8Document& document : documents) {
        const ImageCheck check = CheckImage(document.EncodeImage());
        EXPECT_EQ(check.verdict, Verdict::Sound) << check.problem;
    }
}

TEST(ImageCheck, SalvageKeepsTheWholeRecordsAndNamesTheOthers) {
    const CMmt8Document memory = SmallMemory();
    std::vector<uint8_t> dump = EncodeDump(memory);
    // Cut inside part 02's record and closed again.
    const std::vector<uint8_t> image = memory.EncodeImage();
    // Converts an image offset into a dump offset: 5 header bytes, then 8 packed bytes for every 7
    // of the image. Image offset 700, for example, lies at 5 + 800. The added 20 puts the cut
    // inside part 02 and not at its edge.
    const size_t cut = 5 + (PointerOf(image, PartPointerEntry(2)) + 20) * 8 / 7;
    dump.resize(cut);
    dump.push_back(0xF7);
    CMmt8Document document;
    std::string message;
    DumpLoadReport report;
    // Refusing still fills the report, so a caller can see that the dump is damaged and offer to
    // salvage it.
    EXPECT_FALSE(LoadSysexData(document, dump, message, DamagedDump::Refuse, &report));
    EXPECT_TRUE(report.damaged);
    ASSERT_TRUE(LoadSysexData(document, dump, message, DamagedDump::Salvage, &report));
    EXPECT_TRUE(report.damaged);
    EXPECT_EQ(report.leftOut, "part 02; songs 00, 01, 99");
    EXPECT_EQ(document.parts[0], memory.parts[0]);
    EXPECT_EQ(document.parts[1], memory.parts[1]);
    // Records that were left out come back empty, not half filled.
    EXPECT_TRUE(document.parts[2].IsEmpty());
    EXPECT_TRUE(document.songs[0].IsEmpty());
}

TEST(ImageCheck, AWrongEndAddressLoadsWithANote) {
    std::vector<uint8_t> image = SmallMemory().EncodeImage();
    SetU16(image, kFreeStartFields[0], 0x2000);
    // The encoder writes the right address; the wrong one goes into the message by hand.
    std::vector<uint8_t> wrong = {0xF0, 0x00, 0x00, 0x0E, 0x00};
    const std::vector<uint8_t> packed = Pack7Bit(image);
    wrong.insert(wrong.end(), packed.begin(), packed.end());
    wrong.push_back(0xF7);
    CMmt8Document document;
    std::string message;
    DumpLoadReport report;
    // Loads even under Refuse, because a wrong end address leaves the records whole and does not
    // count as damage.
    ASSERT_TRUE(LoadSysexData(document, wrong, message, DamagedDump::Refuse, &report));
    EXPECT_FALSE(report.damaged);
    EXPECT_EQ(report.note, kEndAddressNote);
    EXPECT_EQ(EncodeDump(document), EncodeDump(SmallMemory())) << "saving corrects it";
    // The dump is encoded completely before the load starts to change the document it came from.
    // The report is used again, so the empty note shows that a load replaces the old one.
    ASSERT_TRUE(
        LoadSysexData(document, EncodeDump(document), message, DamagedDump::Refuse, &report));
    EXPECT_EQ(report.note, "");
}
