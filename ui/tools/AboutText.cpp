/*
 * Builds the about box's texts from the constants of the build; GetAboutTexts passes them through
 * the two formatting functions, which depend on their arguments alone.
 */
#include "ui/tools/AboutText.h"

#include "streams/Format.h"
#include "ui/tools/BuildInfo.h"

std::string FormatAboutLine(const std::string& productName, uint32_t major, uint32_t minor,
                            uint32_t build) {
    // Version 2, 5, build 117 gives " v2.05 (build 117)" after the name.
    return productName + Format(" v%u.%02u (build %u)", major, minor, build);
}

std::vector<std::string> GetAboutLinks(const std::string& webPage, const std::string& mailAddress,
                                       const std::string& readme, const std::string& manPage) {
    std::vector<std::string> links;
    if (!webPage.empty())
        links.push_back(webPage);
    else
        links = {"file://" + readme, "file://" + manPage};
    if (!mailAddress.empty())
        links.push_back("mailto:" + mailAddress);
    return links;
}

AboutTexts GetAboutTexts() {
    return {FormatAboutLine(ORVANE_PRODUCT_NAME, ORVANE_VERSION_MAJOR, ORVANE_VERSION_MINOR,
                            ORVANE_BUILD_NUMBER),
            ORVANE_LEGAL_NOTICE, ORVANE_LICENSE,
            GetAboutLinks(ORVANE_WEB_PAGE, ORVANE_MAIL_ADDRESS, ORVANE_README, ORVANE_MAN_PAGE)};
}
