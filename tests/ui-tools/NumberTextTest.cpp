/*
 * Runs CheckOptionsNumber over a table of typed texts and ranges, checking that numbers in range
 * are accepted, numbers outside are refused with a message naming both limits, and text that is no
 * number gets a beep without a message.
 */
#include "ui/tools/NumberText.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionsNumber, TypedTextAgainstTheRange) {
    using Verdict = FieldCheck::Verdict;
    struct Case {
        const char* text;
        uint32_t min, max;
        Verdict verdict;
        const char* message;
    };
    // Both limits count as in range. A number too long for 32 bits is still a number, so it is
    // refused with the message and does not beep.
    const Case cases[] = {
        {"63", 64, 65535, Verdict::Refuse, "Please enter integer value from 64 to 65535.\n"},
        {"64", 64, 65535, Verdict::Accept, ""},
        {"65535", 64, 65535, Verdict::Accept, ""},
        {"0", 0, 1000, Verdict::Accept, ""},
        {"1001", 0, 1000, Verdict::Refuse, "Please enter integer value from 0 to 1000.\n"},
        {"99999999999", 1, 1024, Verdict::Refuse, "Please enter integer value from 1 to 1024.\n"},
        {"", 0, 1000, Verdict::Beep, ""},
        {"12a", 0, 1000, Verdict::Beep, ""},
    };
    for (const Case& c : cases) {
        const FieldCheck check = CheckOptionsNumber(c.text, c.min, c.max);
        EXPECT_EQ(check.verdict, c.verdict) << c.text;
        EXPECT_EQ(check.message, c.message) << c.text;
        // The value is compared for accepted text alone; std::stoul would throw on the empty
        // string.
        if (c.verdict == Verdict::Accept) {
            EXPECT_EQ(check.value, std::stoul(c.text)) << c.text;
        }
    }
}

} // namespace
