#pragma once

#include "ui/dialogs/DialogValues.h"

#include <cstdint>
#include <string_view>

// An options number field's typed text against its range: a beep for no number, the message
// "Please enter integer value from %d to %d.\n" outside the range. Nothing is clamped.
FieldCheck CheckOptionsNumber(std::string_view text, uint32_t min, uint32_t max);
