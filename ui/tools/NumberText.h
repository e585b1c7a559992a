#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a number field's typed text reads against its range; nothing is clamped.
enum class NumberCheck { Ok, NotNumber, OutOfRange };
NumberCheck CheckNumberText(std::string_view text, int64_t min, int64_t max, int64_t& value);

// "Please enter integer value from %d to %d.\n"
std::string GetRangeMessage(int64_t min, int64_t max);
