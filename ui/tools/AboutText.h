#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The about box's version line: "<name> v<major>.<minor, two digits> (build <build>)".
std::string FormatAboutLine(const std::string& productName, uint32_t major, uint32_t minor,
                            uint32_t build);

// The links the box offers: the web page and "mailto:" with the mail address where the build
// names them; without a web page the installed README and man page as file links instead.
std::vector<std::string> GetAboutLinks(const std::string& webPage, const std::string& mailAddress,
                                       const std::string& readme, const std::string& manPage);

// The texts of this build.
struct AboutTexts {
    std::string versionLine;
    std::string legalNotice;
    std::string licence; // empty when the build names none
    std::vector<std::string> links;
};
AboutTexts GetAboutTexts();
