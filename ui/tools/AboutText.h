#pragma once

#include <cstdint>
#include <string>

// The about box's version line: "<name> v<major>.<minor, two digits> (build <build>)".
std::string FormatAboutLine(const std::string& productName, uint32_t major, uint32_t minor,
                            uint32_t build);

// The texts of this build.
struct AboutTexts {
    std::string versionLine;
    std::string legalNotice;
    std::string webPage;
    std::string mailLink; // "mailto:" and the address
};
AboutTexts GetAboutTexts();
