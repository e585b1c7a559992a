/*
 * Checks the about texts: the version line, the legal notice and the links. The version line is
 * tested with fixed numbers and then against the version the build defines, and the choice of
 * links is tested with and without a web and a mail address.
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
    const auto major = static_cast<uint32_t>(std::stoul(version.substr(0, dot)));
    // stoul reads decimal, so a minor part written "05" becomes 5, and FormatAboutLine pads it to
    // two digits again.
    const auto minor = static_cast<uint32_t>(std::stoul(version.substr(dot + 1)));
    const AboutTexts texts = GetAboutTexts();
    EXPECT_EQ(texts.versionLine, FormatAboutLine("Orvane", major, minor, 45));
    EXPECT_FALSE(texts.legalNotice.empty());
    for (const std::string& link : texts.links)
        EXPECT_EQ(link.find("example.org"), std::string::npos) << link;
}

TEST(AboutText, LinksToTheInstalledDocumentationWithoutAWebPage) {
    using V = std::vector<std::string>;
    const std::string readme = "/usr/share/doc/orvane/README.md";
    const std::string man = "/usr/share/man/man1/orvane.1";
    // With neither address given, the two local paths become file URLs. With both given, the local
    // files are left out.
    EXPECT_EQ(GetAboutLinks("", "", readme, man),
              (V{"file:///usr/share/doc/orvane/README.md", "file:///usr/share/man/man1/orvane.1"}));
    EXPECT_EQ(GetAboutLinks("https://orvane.test/", "me@orvane.test", readme, man),
              (V{"https://orvane.test/", "mailto:me@orvane.test"}));
    EXPECT_EQ(GetAboutLinks("", "me@orvane.test", readme, man).back(), "mailto:me@orvane.test");
}

} // namespace
