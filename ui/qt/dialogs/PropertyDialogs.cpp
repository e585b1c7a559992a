/*
 * Wraps each property dialog in a single blocking call that returns what the dialog's Value()
 * gives once it has ended.
 */
#include "ui/qt/dialogs/PropertyDialogs.h"

#include "ui/qt/dialogs/AssignPartsDlg.h"
#include "ui/qt/dialogs/NumberDlg.h"
#include "ui/qt/dialogs/StepPropertiesDlg.h"
#include "ui/qt/dialogs/TrackChannelDlg.h"

namespace {

// The dialog lives on the stack and is gone on return, so Value() has to return its result by
// value. Each dialog class must take the parent as its last constructor argument, after the others
// in the order given.
template <class Dialog, class... Args> auto Run(QWidget* parent, const Args&... args) {
    Dialog dialog(args..., parent);
    dialog.exec();
    return dialog.Value();
}

} // namespace

std::optional<uint32_t> RunPartLengthDlg(QWidget* parent, uint32_t beatCount) {
    return Run<CPartLengthDlg>(parent, beatCount);
}

std::optional<uint32_t> RunTrackChannelDlg(QWidget* parent, uint32_t channel) {
    return Run<CTrackChannelDlg>(parent, channel);
}

std::optional<uint32_t> RunSongTempoDlg(QWidget* parent, uint32_t tempo) {
    return Run<CSongTempoDlg>(parent, tempo);
}

std::optional<AssignPartsValue> RunAssignPartsDlg(QWidget* parent, const CMmt8Document& document,
                                                  const AssignPartsValue& start) {
    return Run<CAssignPartsDlg>(parent, document, start);
}

std::optional<std::vector<CMmt8Step>>
RunStepPropertiesDlg(QWidget* parent, const CMmt8Document& document, uint32_t song, uint32_t step) {
    return Run<CStepPropertiesDlg>(parent, document, song, step);
}
