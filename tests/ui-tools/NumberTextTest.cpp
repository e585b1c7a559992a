#include "ui/tools/NumberText.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, TypedTextAgainstTheRange) {
    struct Case {
        const char* text;
        int64_t min, max;
        NumberCheck check;
        int64_t value;
    };
    const Case cases[] = {
        {"63", 64, 65535, NumberCheck::OutOfRange, 63},
        {"64", 64, 65535, NumberCheck::Ok, 64},
        {"65535", 64, 65535, NumberCheck::Ok, 65535},
        {"65536", 64, 65535, NumberCheck::OutOfRange, 65536},
        {"0", 0, 1000, NumberCheck::Ok, 0},
        {"1001", 0, 1000, NumberCheck::OutOfRange, 1001},
        {"-1", 0, 1000, NumberCheck::OutOfRange, -1},
        {"99999999999999999999", 0, 1000, NumberCheck::OutOfRange, 0},
        {"", 0, 1000, NumberCheck::NotNumber, 0},
        {"-", 0, 1000, NumberCheck::NotNumber, 0},
        {"12a", 0, 1000, NumberCheck::NotNumber, 0},
        {" 12", 0, 1000, NumberCheck::NotNumber, 0},
    };
    for (const Case& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(CheckNumberText(c.text, c.min, c.max, value), c.check) << c.text;
        if (c.check != NumberCheck::NotNumber && c.value != 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(GetRangeMessage(64, 65535), "Please enter integer value from 64 to 65535.\n");
}

} // namespace
