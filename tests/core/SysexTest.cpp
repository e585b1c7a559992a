/*
 * Tests the way between SysEx bytes or files and a document. CSysexReader checks the framing and
 * walks from message to message, CMmt8DumpReader decodes memory dumps on that walk, and the load
 * functions add a readable reason when nothing usable is found. Saving is checked for its bytes,
 * its size limit and its care for an existing file. Loading has no such limit, so a memory can be
 * loaded that could not be saved.
 */
#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "streams/Format.h"
#include "sysex/SysexFile.h"
#include "sysex/SysexReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A single beat without any event is enough for the part to be written and to come back with its
// name, which the tests use to tell dumps apart.
std::vector<uint8_t> DumpWithPart(const char* name) {
    CMmt8Document document;
    document.parts[2].beatCount = 1;
    document.parts[2].SetName(name);
    return EncodeDump(document);
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> pieces) {
    std::vector<uint8_t> all;
    for (const auto& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

} // namespace

// Validity concerns just the framing, F0 at the start and F7 at the end, while the kind depends on
// the header. A foreign message is therefore valid but unknown, and an Alesis header without F7 is
// unknown, not invalid.
TEST(SysexReader, ValidityAndIdentification) {
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid;
        const char* kind;
    } cases[] = {
        {"empty", {}, false, "invalid"},
        {"no F0", test::Bytes({0x00, 0xF7}), false, "invalid"},
        {"header without F7", test::Bytes({0xF0, 0x00, 0x00, 0x0E}), false, "unknown"},
        {"foreign message", test::Bytes({0xF0, 0x43, 0x10, 0xF7}), true, "unknown"},
        {"other manufacturer bytes", test::Bytes({0xF0, 0x7F, 0x7F, 0x0E, 0x00, 0x00, 0xF7}), true,
         "unknown"},
        {"dump", EncodeDump(CMmt8Document()), true, "Alesis MMT8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSysexReader(c.bytes).IsValid(), c.valid) << c.what;
        // Starts as true, so that IdentifyDump has to write false for the other kinds.
        bool isDump = true;
        EXPECT_EQ(IdentifyDump(c.bytes, &isDump), c.kind) << c.what;
        EXPECT_EQ(isDump, std::string(c.kind) == "Alesis MMT8") << c.what;
    }
}

TEST(SysexReader, WalksMessagesUntilOneIsRefused) {
    const auto dump = DumpWithPart("FIRST");
    const auto inquiry = test::Bytes({0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    CMmt8Document document;
    // Walk returns the number of bytes in the messages it accepted, counted from the start. It
    // stops at the first refused one, so a dump behind an inquiry is not reached and the result is
    // 0.
    EXPECT_EQ(CMmt8DumpReader(Join({dump, inquiry}), document).Walk(), dump.size());
    EXPECT_EQ(document.parts[2].name, "FIRST");
    EXPECT_EQ(CMmt8DumpReader(Join({inquiry, dump}), document).Walk(), 0u);
    EXPECT_EQ(CSysexReader(Join({dump, test::Bytes({0x00}), inquiry})).Walk(), dump.size())
        << "bytes between messages end the walk";
    EXPECT_EQ(CMmt8DumpReader(test::Bytes({0xF0, 0x43, 0x10, 0xF7}), document).Walk(), 0u);
    EXPECT_EQ(CMmt8DumpReader(test::Bytes({0xF0, 0x7F, 0x7F, 0x0E, 0x00, 0xF7}), document).Walk(),
              0u)
        << "a header without an image";
}

TEST(SysexReader, ADumpTooShortForTheSystemBlockIsRefused) {
    auto dump = EncodeDump(CMmt8Document());
    // 512 image bytes need 585 packed bytes, read with the last one as look-ahead.
    for (size_t packed : {0, 100, 584}) {
        // Keeps the 5 header bytes and the given number of packed ones. With F7 added, the
        // messages are 6, 106 and 590 bytes long.
        std::vector<uint8_t> message(dump.begin(), dump.begin() + 5 + static_cast<long>(packed));
        message.push_back(0xF7);
        CMmt8Document document;
        EXPECT_EQ(CMmt8DumpReader(message, document).Walk(), 0u) << packed;
        std::string text;
        EXPECT_FALSE(LoadSysexData(document, message, text));
        // 612 is the full dump of an empty memory: 5 header bytes, 606 packed ones and F7. It is
        // expected for all three lengths, even where no packed byte is left to read a size from.
        EXPECT_EQ(text, Format("Invalid sysex data\nIt is cut short: %zu of the 612 bytes the "
                               "dump announces\n",
                               message.size()));
    }
}

TEST(SysexReader, ASecondDumpDecodesOverTheFirst) {
    CMmt8Document a;
    a.parts[1].beatCount = 1;
    a.parts[1].SetName("ONLY IN A");
    a.parts[2].beatCount = 1;
    a.parts[2].SetName("A");
    // Both dumps hold part 02, and only the first holds part 01. The document is not cleared
    // between messages, so the second dump replaces part 02 and leaves part 01 standing.
    const auto both = Join({EncodeDump(a), DumpWithPart("B")});
    CMmt8Document document;
    std::string message;
    ASSERT_TRUE(LoadSysexData(document, both, message));
    EXPECT_EQ(document.parts[1].name, "ONLY IN A");
    EXPECT_EQ(document.parts[2].name, "B");
}

TEST(SysexFile, LoadsAndRefusesFilesWithTheirMessages) {
    test::TempDir dir;
    const auto dump = DumpWithPart("LOADED");
    // The %s in a message stands for the path, filled in by the loop. The first case shows that a
    // complete foreign message after a dump does no harm, while junk-after.syx is refused because
    // its last message never ends.
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message; // empty when the load succeeds
        bool reset;          // the document was reset
    } cases[] = {
        {"good.syx", Join({dump, test::Bytes({0xF0, 0x43, 0x10, 0xF7})}), "", true},
        {"inquiry-first.syx", Join({test::Bytes({0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}), dump}),
         "Invalid sysex file: %s\nIt is a universal SysEx message, not a memory dump\n", true},
        {"truncated.syx", std::vector<uint8_t>(dump.begin(), dump.end() - 1),
         "Invalid sysex file: %s\nIt is cut short: 723 of the 724 bytes the dump announces\n",
         true},
        {"cut-closed.syx", Join({std::vector<uint8_t>(dump.begin(), dump.begin() + 650), {0xF7}}),
         "Invalid sysex file: %s\nIt is cut short: 651 of the 724 bytes the dump announces\n",
         true},
        {"text.syx", test::Bytes({'h', 'e', 'l', 'l', 'o', 0xF7}),
         "Invalid sysex file: %s\nIt holds no SysEx message\n", true},
        {"yamaha.syx", test::Bytes({0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7}),
         "Invalid sysex file: %s\nIt is a SysEx message from another maker (Yamaha)\n", true},
        {"unknown-maker.syx", test::Bytes({0xF0, 0x5A, 0x10, 0xF7}),
         "Invalid sysex file: %s\nIt is a SysEx message from another maker (ID 5A)\n", true},
        {"extended-id.syx", test::Bytes({0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7}),
         "Invalid sysex file: %s\nIt is a SysEx message from another maker (ID 00 20 33)\n", true},
        {"alesis-other.syx", test::Bytes({0xF0, 0x00, 0x00, 0x0E, 0x01, 0xF7}),
         "Invalid sysex file: %s\nIt is an Alesis SysEx message, not a memory dump\n", true},
        {"junk-after.syx", Join({dump, test::Bytes({0xF0, 0x43})}),
         "Invalid sysex file: %s\nIt does not end with a complete SysEx message\n", true},
        {"empty.syx", {}, "Can't open file: %s\nThe file is empty\n", false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        test::WriteFile(path, c.bytes);
        CMmt8Document document;
        // Serves as a marker: none of the dumps holds song 00, so its name is gone exactly when
        // the document was reset. An empty file is turned down before that happens and leaves the
        // document as it was.
        document.songs[0].SetName("BEFORE");
        std::string message;
        const bool loaded = LoadSysexFile(document, path, message);
        EXPECT_EQ(loaded, *c.message == 0) << c.name;
        if (!loaded) {
            // snprintf cuts the text off at 511 characters, so a very long temporary path would
            // make the comparison fail.
            char expected[512];
            std::snprintf(expected, sizeof expected, c.message, path.c_str());
            EXPECT_EQ(message, expected);
        } else {
            EXPECT_EQ(document.parts[2].name, "LOADED");
        }
        EXPECT_EQ(document.songs[0].name.empty(), c.reset) << c.name;
    }
    CMmt8Document document;
    std::string message;
    // The second line of the message is the system's own text for a file that does not exist.
    EXPECT_FALSE(LoadSysexFile(document, dir.File("missing.syx"), message));
    EXPECT_EQ(message,
              "Can't open file: " + dir.File("missing.syx") + "\nNo such file or directory\n");
}

TEST(SysexFile, SavesWhatLoadsBackAndRefusesAMemoryTooBig) {
    test::TempDir dir;
    std::mt19937 random(3);
    CMmt8Document document;
    test::FillRandom(document, random, 3);
    const std::string path = dir.File("saved.syx");
    std::string message;
    ASSERT_TRUE(SaveSysexFile(document, path, message)) << message;
    EXPECT_EQ(test::ReadFile(path), EncodeDump(document));
    CMmt8Document loaded;
    ASSERT_TRUE(LoadSysexFile(loaded, path, message));
    // Compares parts and songs; the system block is covered by the byte comparison of the file
    // above.
    EXPECT_EQ(loaded.parts, document.parts);
    EXPECT_EQ(loaded.songs, document.songs);

    // One byte above the limit, which puts the usable capacity at 64176 bytes.
    const CMmt8Document big = test::DocumentOfSize(kUsableCapacity + 1);
    ASSERT_EQ(big.GetImageSize(), 64177u);
    EXPECT_FALSE(SaveSysexFile(big, path, message));
    EXPECT_EQ(message, "Size 64177 bytes, exceeds Alesis MMT8 memory capacity by 1 bytes\n");
    // The size has to be checked before the file is opened for writing, or a refused save would
    // destroy the earlier one.
    EXPECT_EQ(test::ReadFile(path), EncodeDump(document)) << "the previous file stays";

    // Exactly the capacity is still accepted, and this time the existing file is replaced.
    const CMmt8Document full = test::DocumentOfSize(kUsableCapacity);
    ASSERT_TRUE(SaveSysexFile(full, path, message)) << message;
    EXPECT_EQ(test::ReadFile(path), EncodeDump(full));
}

TEST(SysexFile, ADumpAboveTheUsableCapacityStillLoads) {
    // What the device sends is loaded whatever its size, so it can be mended here.
    for (uint32_t size : {kUsableCapacity + 1, kDeviceMemorySize}) {
        const CMmt8Document big = test::DocumentOfSize(size);
        CMmt8Document document;
        std::string message;
        ASSERT_TRUE(LoadSysexData(document, EncodeDump(big), message)) << size;
        EXPECT_EQ(document.GetImageSize(), size);
        EXPECT_EQ(document.parts, big.parts);
    }
}
