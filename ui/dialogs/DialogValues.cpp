/*
 * Holds the rules of the property dialogs without touching a widget. Number fields pass through
 * ParseFieldNumber, then CheckRange turns the result into a verdict, while a step field's text is
 * mapped to an index instead. CStepWorkingCopy keeps the edited steps and the current index, which
 * stays inside the list as long as there is a step.
 */
#include "ui/dialogs/DialogValues.h"

#include "streams/Format.h"

#include <algorithm>
#include <limits>

std::optional<uint32_t> ParseFieldNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping at each digit keeps the 64-bit product from overflowing however long the text
        // is: 4294967296 becomes 4294967295 and further digits leave it there.
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'),
                                   std::numeric_limits<uint32_t>::max());
    }
    return static_cast<uint32_t>(value);
}

namespace {

FieldCheck CheckRange(std::string_view text, uint32_t minimum, uint32_t maximum,
                      std::string message) {
    const std::optional<uint32_t> value = ParseFieldNumber(text);
    // Text that is no number only asks for a beep; a number out of range gets the message instead.
    if (!value)
        return {FieldCheck::Verdict::Beep, 0, {}};
    if (*value < minimum || *value > maximum)
        return {FieldCheck::Verdict::Refuse, *value, std::move(message)};
    return {FieldCheck::Verdict::Accept, *value, {}};
}

} // namespace

FieldCheck CheckBeatCountField(std::string_view text) {
    return CheckRange(
        text, 0, kMaxBeats,
        Format("Invalid beat count value. Please enter an integer between 0 and %d.\n",
               static_cast<int>(kMaxBeats)));
}

FieldCheck CheckTempoField(std::string_view text) {
    return CheckRange(
        text, kMinTempo, kMaxTempo,
        Format("Invalid song tempo value. Please enter an integer between %d and %d.\n",
               static_cast<int>(kMinTempo), static_cast<int>(kMaxTempo)));
}

std::string TrimTrailingLineFeeds(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string NumberedName(uint32_t number, const std::string& name) {
    return Format("%02u ", number) + name;
}

size_t StepIndexFromField(std::string_view text, size_t stepCount) {
    const uint32_t v = ParseFieldNumber(text).value_or(0);
    if (v == 0)
        return 0;
    // With 8 steps, "3" gives index 2 and "12" gives 7.
    return std::min<size_t>(v, stepCount) - 1;
}

// steps is declared before current, so it is already filled when current is clamped against it.
CStepWorkingCopy::CStepWorkingCopy(std::vector<CMmt8Step> steps_, size_t start)
    : steps(std::move(steps_)), current(steps.empty() ? 0 : std::min(start, steps.size() - 1)) {}

void CStepWorkingCopy::SelectFromField(std::string_view text) {
    if (!steps.empty())
        current = StepIndexFromField(text, steps.size());
}

void CStepWorkingCopy::SetPart(uint8_t partNumber) {
    // A part number outside the list is ignored, and the step keeps its old one.
    if (!steps.empty() && partNumber < kPartCount)
        steps[current].partNumber = partNumber;
}

void CStepWorkingCopy::SetMask(uint8_t trackMask) {
    if (!steps.empty())
        steps[current].trackMask = trackMask;
}

std::string TextForView(std::string_view text) {
    if (text.empty())
        text = "<<Empty>>\r\n";
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            shown += text[i];
    }
    return shown;
}
