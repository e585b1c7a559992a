#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QBoxLayout;
class QComboBox;
class QFontMetrics;
class QWidget;

// How a dialog tells the user a value is refused. Tests replace both so that no box blocks.
struct DialogFeedback {
    std::function<void()> beep;
    std::function<void(QWidget* parent, const QString& text)> showError;

    DialogFeedback();
};

// Device names are bytes; each byte is shown as the character of that code.
QString FromLatin1(const std::string& text);

// The 100 entries "%02u %s" of the parts or songs, name(i) giving entry i's name.
void FillNumberedNames(QComboBox* list, const std::function<const std::string&(uint32_t)>& name);

// OK (the default button) and Cancel, added to layout.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout);

// A size given in dialog units of a font: a quarter of its average letter width across, an
// eighth of its height down.
QSize DialogUnitsToPixels(const QFontMetrics& metrics, int width, int height);

// A fixed-size dialog with its title; the layout decides the size.
void SetUpFixedDialog(QDialog* dialog, const char* title);

// A dialog's edited value: there only when it ended with OK.
template <class T> std::optional<T> IfAccepted(const QDialog& dialog, const T& value) {
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return value;
}
