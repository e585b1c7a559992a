/*
 * Parses a field's typed text and grades it against inclusive bounds, so with 1 to 10 both ends
 * are accepted, while 11 is refused with its value still returned.
 */
#include "ui/tools/NumberText.h"

#include "streams/Format.h"

FieldCheck CheckOptionsNumber(std::string_view text, uint32_t min, uint32_t max) {
    const std::optional<uint32_t> value = ParseFieldNumber(text);
    if (!value)
        return {FieldCheck::Verdict::Beep, 0, {}};
    if (*value < min || *value > max)
        return {FieldCheck::Verdict::Refuse, *value,
                Format("Please enter integer value from %d to %d.\n", static_cast<int>(min),
                       static_cast<int>(max))};
    return {FieldCheck::Verdict::Accept, *value, {}};
}
