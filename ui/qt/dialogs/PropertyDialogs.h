#pragma once

#include "ui/Prompter.h"

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

// The five property dialogs, modal over parent; each returns the edited value on OK.
std::optional<uint32_t> RunPartLengthDlg(QWidget* parent, uint32_t beatCount);
std::optional<uint32_t> RunTrackChannelDlg(QWidget* parent, uint32_t channel);
std::optional<uint32_t> RunSongTempoDlg(QWidget* parent, uint32_t tempo);
std::optional<AssignPartsValue> RunAssignPartsDlg(QWidget* parent, const CMmt8Document& document,
                                                  const AssignPartsValue& start);
std::optional<std::vector<CMmt8Step>>
RunStepPropertiesDlg(QWidget* parent, const CMmt8Document& document, uint32_t song, uint32_t step);
