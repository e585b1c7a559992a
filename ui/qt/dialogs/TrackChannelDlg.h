/*
 * Declares a dialog that offers a channel in a list and stores the chosen row on accept for Value
 * to return.
 */
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QComboBox;

// The channel of tracks: "Unchanged" (0) or 1..16.
class CTrackChannelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTrackChannelDlg(uint32_t channel, QWidget* parent = nullptr);

    std::optional<uint32_t> Value() const;
    QComboBox* List() const { return list; }
    void accept() override;

private:
    QComboBox* list;
    uint32_t value;
};
