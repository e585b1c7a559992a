/*
 * Checks what CatchDump makes of the bytes a device has sent: a sentence for the user, the decoded
 * document and the raw bytes. A good dump must survive decoding and encoding unchanged, and a
 * damaged one must give the loader's reason.
 */
#include "ui/DumpCatch.h"

#include "model/ImageCodec.h"
#include "sysex/SysexFile.h"

#include <gtest/gtest.h>

namespace {

// Fills every other part, so 43 parts reach up to index 84 and a count taken from the highest used
// index would be wrong.
CMmt8Document Memory(uint32_t parts) {
    CMmt8Document document;
    for (uint32_t part = 0; part < parts; ++part)
        document.parts[part * 2].beatCount = 4;
    return document;
}

TEST(DumpCatch, ASoundDumpSaysHowLargeItIsAndHowManyPartsItHolds) {
    const struct {
        uint32_t parts;
        const char* counted;
    } cases[] = {{0, "0 parts"}, {1, "1 part"}, {43, "43 parts"}};
    for (const auto& c : cases) {
        const CMmt8Document memory = Memory(c.parts);
        const std::vector<uint8_t> dump = EncodeDump(memory);
        const CaughtDump caught = CatchDump(dump);
        EXPECT_FALSE(caught.damaged);
        EXPECT_EQ(caught.text, "The device sent its memory (" + std::to_string(dump.size()) +
                                   " bytes, " + c.counted + "):");
        EXPECT_EQ(EncodeDump(caught.document), dump);
        EXPECT_EQ(caught.bytes, dump);
    }
}

TEST(DumpCatch, ADamagedDumpSaysWhyAndHoldsNothing) {
    std::vector<uint8_t> dump = EncodeDump(Memory(3));
    dump.resize(dump.size() / 2);
    // Ends the halved dump with the SysEx end byte, so it is cut short in its content but still
    // terminated.
    dump.push_back(0xF7);
    CMmt8Document unused;
    std::string reason;
    ASSERT_FALSE(LoadSysexData(unused, dump, reason));
    // Turns the loader's message into the form used within the sentence: the last character goes
    // and the first line break becomes a full stop and a space.
    reason.pop_back();
    ASSERT_NE(reason.find('\n'), std::string::npos);
    reason.replace(reason.find('\n'), 1, ". ");
    const CaughtDump caught = CatchDump(dump);
    EXPECT_TRUE(caught.damaged);
    EXPECT_EQ(caught.text, "The device sent a dump of " + std::to_string(dump.size()) +
                               " bytes that cannot be used: " + reason);
    EXPECT_EQ(caught.bytes, dump);
    EXPECT_TRUE(caught.document.parts[0].IsEmpty());
}

TEST(DumpCatch, SaveAsProposesTheBackupStationsName) {
    EXPECT_EQ(GetCaughtFileName("20270104-211500"), "mmt8-20270104-211500.syx");
}

} // namespace
