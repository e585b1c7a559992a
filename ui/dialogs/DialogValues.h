#pragma once

#include "model/Mmt8Document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the property dialogs decide, apart from their widgets.

constexpr uint32_t kMinTempo = 20;
constexpr uint32_t kMaxTempo = 255;

// A decimal number of digits only; nothing for an empty text or any other character. Numbers
// beyond 32 bits give the largest value, so that the range check refuses them with its message.
std::optional<uint32_t> ParseFieldNumber(std::string_view text);

// The verdict on a number field when OK is pressed.
struct FieldCheck {
    enum class Verdict { Accept, Beep, Refuse };
    Verdict verdict = Verdict::Beep;
    uint32_t value = 0;
    std::string message; // for Refuse
};

FieldCheck CheckBeatCountField(std::string_view text);
FieldCheck CheckTempoField(std::string_view text);

// A message as a box shows it: without its trailing line feeds.
std::string TrimTrailingLineFeeds(std::string text);

// A list entry: "07 Name".
std::string NumberedName(uint32_t number, const std::string& name);

// The step index a step field's text selects: 0 for no number or 0, the last step for a number
// beyond the count. stepCount must not be 0.
size_t StepIndexFromField(std::string_view text, size_t stepCount);

// The song step dialog's copy of the steps, edited one step at a time and applied on OK.
class CStepWorkingCopy {
public:
    CStepWorkingCopy(std::vector<CMmt8Step> steps, size_t start);

    bool IsEmpty() const { return steps.empty(); }
    size_t Count() const { return steps.size(); }
    size_t Current() const { return current; }
    const CMmt8Step& CurrentStep() const { return steps[current]; }
    const std::vector<CMmt8Step>& Steps() const { return steps; }

    void SelectFromField(std::string_view text);
    void SetPart(uint8_t partNumber);
    void SetMask(uint8_t trackMask);

private:
    std::vector<CMmt8Step> steps;
    size_t current = 0;
};

// What the text view shows: line ends as line feeds, and a notice for an empty text.
std::string TextForView(std::string_view text);
