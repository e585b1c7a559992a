/*
 * Checks the format of the version line and that the build's own texts agree with it.
 */
#include "ui/tools/AboutText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AboutText, TheMinorVersionHasTwoDigits) {
    EXPECT_EQ(FormatAboutLine("Orvane", 1, 10, 45), "Orvane v1.10 (build 45)");
    EXPECT_EQ(FormatAboutLine("Orvane", 1, 5, 45), "Orvane v1.05 (build 45)");
}

TEST(AboutText, TheBuildsOwnVersion) {
    const std::string version = ORVANE_VERSION; // "major.minor" of the build
    const auto dot = version.find('.');
    // Parsing drops a leading zero and formatting puts it back: "05" becomes 5 and then 05 again.
    const auto major = static_cast<uint32_t>(std::stoul(version.substr(0, dot)));
    const auto minor = static_cast<uint32_t>(std::stoul(version.substr(dot + 1)));
    const AboutTexts texts = GetAboutTexts();
    EXPECT_EQ(texts.versionLine, FormatAboutLine("Orvane", major, minor, 45));
    EXPECT_FALSE(texts.legalNotice.empty());
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(texts.mailLink.rfind("mailto:", 0), 0u);
    EXPECT_EQ(texts.webPage.rfind("https://", 0), 0u);
}

} // namespace
