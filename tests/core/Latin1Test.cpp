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

TEST(Latin1, NamesForTheDeviceKeepItsCharacters) {
    struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"BASS+LEAD ~", "BASS+LEAD ~"},
        {"\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB8"
         "d\xC3\xA9 \xC2\xBD",
         "Unicode ?"}, // accents go, the half is none
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Lodz"},                                   // Latin Extended-A
        {"Cafe\xCC\x81", "Cafe"},                   // a combining accent
        {"Caf\xE9", "Cafe"},                        // Latin-1, not UTF-8
        {"tab\there\x7F", "tab?here?"},             // control characters
        {"5\xE2\x82\xAC \xF0\x9F\x8E\xB9", "5? ?"}, // beyond the letters
        {"\xC3\x86sop", "?sop"},                    // no letter with an accent
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToDeviceText(c.text), c.name) << c.text;
}
