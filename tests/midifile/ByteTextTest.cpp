/*
 * Checks BytesOf with two tables: texts beside the exact bytes they give, and words that must
 * throw. Many values sit where an encoding grows by a byte or a number stops fitting, and a
 * failure prints its text.
 */
#include "tests/midifile/ByteText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace test;

TEST(ByteText, WordsAndTheirBytes) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"", {}},
        {"00 90 3c 40 FF", Bytes({0x00, 0x90, 0x3C, 0x40, 0xFF})},
        {"v0 v127 v128", Bytes({0x00, 0x7F, 0x81, 0x00})},
        {"v65535 v2097152", Bytes({0x83, 0xFF, 0x7F, 0x81, 0x80, 0x80, 0x00})},
        {"v268435455", Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {"1'96 2'96 3'500000 4'6", Bytes({0x60, 0x00, 0x60, 0x07, 0xA1, 0x20, 0, 0, 0, 6})},
        {"\"MTrk\" \"\" \"a b;c\"", Bytes({'M', 'T', 'r', 'k', 'a', ' ', 'b', ';', 'c'})},
        {"FF 03 v2\"AB\"v0", Bytes({0xFF, 0x03, 0x02, 'A', 'B', 0x00})},
        {"01 ; a comment 02\n\t03;to the end", Bytes({0x01, 0x03})},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(BytesOf(text), bytes) << text;
}

TEST(ByteText, AWordOfNoFormIsRefused) {
    // v268435456 is one above what four groups of 7 bits hold; 1'256, 2'65536 and 4'4294967296 are
    // each one above what their bytes hold.
    for (const char* text : {"3", "3C4", "G0", "v", "v-1", "v268435456", "vx", "2'", "'5", "0'1",
                             "5'1", "1'256", "2'65536", "4'4294967296", "x'1", "\"open"}) {
        EXPECT_THROW(BytesOf(text), std::invalid_argument) << text;
    }
}
