#pragma once

#include "sysex/BackupSearch.h"
#include "ui/tools/BackupFind.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CMmt8Document;
class IPrompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// Tools > Find in Backups: searches the dumps under a folder for the parts named so, or that
// play as the part the main window means, and opens a hit's file there at its part. The search
// runs on a thread of its own, so that a large folder does not hold up the window; the window
// goes on while this one is open.
class CBackupFindDlg : public QDialog {
    Q_OBJECT
public:
    struct Host {
        IPrompter& prompter;
        // The main window's document and the part it means.
        std::function<const CMmt8Document&()> document;
        std::function<std::optional<uint32_t>()> meantPart;
        // Opens the file in the main window and selects the part; false when it did not open.
        std::function<bool(const std::string& path, uint32_t part)> open;
    };
    CBackupFindDlg(Host aHost, const std::string& folder, QWidget* parent);
    ~CBackupFindDlg() override;

    // Runs the search with the folder and question as they are now.
    void Find();
    // Stops a running search after the file it reads.
    void Cancel();
    // Opens the chosen hit.
    void OpenHit();
    bool IsSearching() const { return searching; }
    const std::vector<BackupHit>& GetHits() const { return hits; }
    QString GetSummary() const;

    QLineEdit* FolderField() const { return folderField; }
    QPushButton* ChooseButton() const { return chooseButton; }
    QRadioButton* NameChoice() const { return nameChoice; }
    QLineEdit* NameField() const { return nameField; }
    QRadioButton* MusicChoice() const { return musicChoice; }
    QPushButton* FindButton() const { return findButton; }
    QPushButton* CancelButton() const { return cancelButton; }
    QTreeWidget* HitList() const { return hitList; }
    QPushButton* OpenButton() const { return openButton; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // What the worker found since the window last looked, handed over under the lock.
    struct Progress {
        std::mutex lock;
        std::vector<BackupHit> hits;
        std::vector<std::string> skipped;
        BackupSearchCounts counts;
        std::string problem;
        bool done = false;
        bool posted = false; // a call to TakeProgress is on its way
    };

    void ChooseFolder();
    BackupFindInputs Inputs() const;
    void ShowMeantPart();
    void UpdateStates();
    // On the worker: hands what it has to the window, once until the window takes it.
    void Post(Progress& progress);
    void TakeProgress();
    void StopWorker();

    Host host;
    QLineEdit* folderField;
    QPushButton* chooseButton;
    QRadioButton* nameChoice;
    QLineEdit* nameField;
    QRadioButton* musicChoice;
    QPushButton* findButton;
    QPushButton* cancelButton;
    QTreeWidget* hitList;
    QLabel* summary;
    QPushButton* openButton;

    std::optional<uint32_t> meantPart;
    std::vector<BackupHit> hits;
    std::vector<std::string> skipped;
    std::string searchedFolder;
    bool searching = false;
    std::atomic<bool> stop{false};
    std::shared_ptr<Progress> progress;
    std::thread worker;
};
