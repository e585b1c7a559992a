/*
 * Puts the build's constants into the strings that the About box shows.
 */
#include "ui/tools/AboutText.h"

#include "streams/Format.h"
#include "ui/tools/BuildInfo.h"

// The minor number is padded to two digits: 2, 5 and 130 give " v2.05 (build 130)" after the name.
std::string FormatAboutLine(const std::string& productName, uint32_t major, uint32_t minor,
                            uint32_t build) {
    return productName + Format(" v%u.%02u (build %u)", major, minor, build);
}

AboutTexts GetAboutTexts() {
    return {FormatAboutLine(ORVANE_PRODUCT_NAME, ORVANE_VERSION_MAJOR, ORVANE_VERSION_MINOR,
                            ORVANE_BUILD_NUMBER),
            ORVANE_LEGAL_NOTICE, ORVANE_WEB_PAGE, std::string("mailto:") + ORVANE_MAIL_ADDRESS};
}
