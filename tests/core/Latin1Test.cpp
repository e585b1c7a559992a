#include "model/Latin1.h"

#include <gtest/gtest.h>

TEST(Latin1, EveryByteIsOneCharacterAndComesBack) {
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    const std::string text = Latin1ToUtf8(bytes);
    EXPECT_EQ(text.size(), 127u + 2u * 128u);
    EXPECT_EQ(Latin1ToUtf8("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(Latin1ToUtf8("\xFF\x80"), "\xC3\xBF\xC2\x80");
    EXPECT_EQ(Utf8ToLatin1(text), bytes);
}

TEST(Latin1, WhatLatin1CannotHoldBecomesAQuestionMark) {
    struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"BASS+LEAD", "BASS+LEAD"},
        {"Caf\xC3\xA9", "Caf\xE9"},
        {"5\xE2\x82\xAC", "5?"},             // the euro sign
        {"\xF0\x9F\x8E\xB9 keys", "? keys"}, // beyond the first plane
        {"Caf\xE9", "Caf?"},                 // Latin-1 where UTF-8 was expected
        {"end\xC3", "end?"},                 // cut short
        {"\xC0\x80", "??"},                  // overlong
        {"\xC3(", "?("},                     // lead byte without its continuation
        {"\xA9", "?"},                       // continuation without a lead byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToLatin1(c.text), c.bytes) << c.text;
}
