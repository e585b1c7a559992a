#pragma once

#include "midifile/MidiImport.h"
#include "ui/tools/ImportRows.h"

#include <QDialog>

#include <array>

class CRegistryKey;
class IPrompter;
class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The "MIDI File Import" dialog: the file, its tracks with their ticks and device tracks, and
// the six options, which are read from the settings when it starts and written only on OK.
class CMidiImportDlg : public QDialog {
    Q_OBJECT
public:
    CMidiImportDlg(CMidiImport& aJob, CRegistryKey& aKey, IPrompter& aPrompter, QWidget* parent);

    // Reads the options and loads path, or asks for a file when path is empty; false when that
    // file dialog was cancelled (the dialog is then not shown).
    bool Start(const std::string& path = {});
    // Start, then the dialog modally: Accepted or Rejected.
    int Run(const std::string& path = {});

    // The "..." button: false when the file dialog was cancelled.
    bool Browse();
    void LoadFile(const std::string& path);

    void accept() override;

    QTreeWidget* GetList() const { return list; }
    QCheckBox* GetOption(size_t index) const { return options[index]; }
    QLineEdit* GetPathEdit() const { return pathEdit; }

private:
    void FillRows();
    void ShowAssignment();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnExplodeClicked();
    ImportOptions ReadBoxes() const;

    CMidiImport& job;
    CRegistryKey& key;
    IPrompter& prompter;
    CImportRows rows;
    QLineEdit* pathEdit;
    QTreeWidget* list;
    std::array<QCheckBox*, 6> options{};
    bool filling = false;
};
