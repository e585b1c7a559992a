#include "ui/tools/NumberText.h"

#include "streams/Format.h"

#include <charconv>

NumberCheck CheckNumberText(std::string_view text, int64_t min, int64_t max, int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end) // from_chars takes no '+' and no blanks
        return NumberCheck::NotNumber;
    if (error == std::errc::result_out_of_range)
        return NumberCheck::OutOfRange;
    if (error != std::errc())
        return NumberCheck::NotNumber;
    return value < min || value > max ? NumberCheck::OutOfRange : NumberCheck::Ok;
}

std::string GetRangeMessage(int64_t min, int64_t max) {
    return Format("Please enter integer value from %d to %d.\n", static_cast<int>(min),
                  static_cast<int>(max));
}
