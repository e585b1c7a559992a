// Properties over many random documents: the dump carries the whole document, the size rule
// measures exactly what is encoded, and encoding is stable.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(RoundTrip, DumpsCarryRandomDocumentsExactly) {
    std::mt19937 random(2026);
    for (int round = 0; round < 200; ++round) {
        CMmt8Document document;
        // Alternates between two fill settings, so that the rounds do not all draw their documents
        // in the same way.
        test::FillRandom(document, random, round % 2 ? 6 : 40);
        const std::vector<uint8_t> image = document.EncodeImage();
        ASSERT_EQ(image.size(), document.GetImageSize()) << "round " << round;

        const std::vector<uint8_t> dump = EncodeDump(document);
        CMmt8Document loaded;
        std::string message;
        ASSERT_TRUE(LoadSysexData(loaded, dump, message)) << message;
        for (uint32_t i = 0; i < kPartCount; ++i) {
            // An empty part is compared by IsEmpty alone, because the image has no record for a
            // part of 0 beats and anything else set in it is not carried. The songs below are
            // treated likewise.
            if (document.parts[i].IsEmpty())
                EXPECT_TRUE(loaded.parts[i].IsEmpty());
            else
                ASSERT_EQ(loaded.parts[i], document.parts[i]) << "round " << round << " part " << i;
        }
        for (uint32_t i = 0; i < kSongCount; ++i) {
            if (document.songs[i].IsEmpty())
                EXPECT_TRUE(loaded.songs[i].IsEmpty());
            else
                ASSERT_EQ(loaded.songs[i], document.songs[i]) << "round " << round << " song " << i;
        }
        // Encoding the loaded document must give the same image, which also covers the system
        // block that the comparisons above leave out.
        ASSERT_EQ(loaded.EncodeImage(), image) << "re-encoding is stable, round " << round;
    }
}
