#pragma once

#include "midi/DumpListener.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "settings/RecentFileList.h"
#include "ui/ClipboardPort.h"
#include "ui/Commands.h"
#include "ui/CompareState.h"
#include "ui/DocumentSession.h"
#include "ui/DropRules.h"
#include "ui/DumpCatch.h"
#include "ui/FileCommands.h"
#include "ui/PortWatch.h"
#include "ui/Transport.h"
#include "ui/qt/WindowOpener.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CAppSettings;
class CBackupFindDlg;
class CDumpBar;
class CFrameMenus;
class CListModel;
class CMidiInDevice;
class CMidiOutDevice;
class CNameDelegate;
class CPaneView;
class CPartViewEditor;
class CPartPane;
class CMmt8Part;
class CRegistryKey;
class CStatusBar;
class CTransportControl;
class CTreeModel;
class QMenu;
class QMimeData;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;
struct EditContext;

// What the window works with; all of it outlives the window.
struct FrameServices {
    CAppSettings& settings;
    CRegistryKey& key;
    CMidiInDevice& midiIn;
    CMidiOutDevice& midiOut;
    IPrompter& prompter;
    IClipboard& clipboard;
};

// The main window: menus, toolbar, status bar and the two panes. It shows the session's
// document and forwards every command to the plain functions that carry it out.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(const FrameServices& services);
    ~CMainFrame() override;

    // Shows the window where it was left.
    void ShowPlaced();
    // After the window is shown: the MIDI devices, the files named on the command line, and
    // the start-up action.
    void Start(std::span<const std::string> arguments);

    // Runs a command as its menu item, button or key does.
    void Dispatch(Command command);
    // Enable states, title and status bar from the current state.
    void RunIdleUpdate();
    // The port watch's tick: ports of a MIDI system that stopped close, and open again when it
    // is back.
    void CheckPorts();
    // Focuses the tree and selects the node with that key.
    void SelectNode(NodeKey key);
    void FocusPane(Pane pane);
    void SelectRows(std::span<const uint32_t> rows);
    // The list's row opened as by a double-click on that column (Enter: column 0).
    void OpenRow(int column);

    CDocumentSession& Session() { return session; }
    CFileCommands& Files() { return files; }
    QAction* Action(Command command) const;
    CPaneView* Tree() const { return tree; }
    CPaneView* List() const { return list; }
    Pane ActivePane() const { return activePane; }
    NodeKey CurrentNode() const { return currentNode; }
    std::vector<uint32_t> SelectedRows() const;
    bool IsLabelEditing() const { return labelEditing; }
    // Pane 0 shows the memory text, panes 1 and 2 the open ports (whole, as their tooltips).
    QString StatusText(int pane) const;
    // The status bar's port panes 1 and 2.
    QWidget* StatusPane(int pane) const;
    bool IsWarningShown() const;
    // The message pane 0 shows instead of the memory text; empty for none.
    QString StatusMessage() const;
    // Shows the message in pane 0 for a few seconds or until the document changes.
    void ShowMessage(const QString& text);
    int SplitterPosition() const;
    // The pane below the list with the part view, and the list's height above it.
    CPartPane* PartPane() const { return partPane; }
    int PartSplitPosition() const;
    // The context menu of a pane for the current node's kind; nullptr for none.
    QMenu* ContextMenu(Pane pane) const;
    QMenu* RecentFilesMenu() const;

    // The transport: the player, the tempo field and the listening state of the tracks.
    CTransportControl& Transport() const { return *transport; }
    QSpinBox* TempoField() const { return tempoField; }
    const CListeningState& Listening() const { return listening; }
    // The part view the playhead moves in, whose ruler plays from a click and whose notes
    // sound when pressed; nullptr for none.
    void SetPartView(CPartViewEditor* view);

    const CCompareState& Comparison() const { return compare; }
    // The bar above the panes, shown while a dump the device sent unasked is offered.
    CDumpBar* DumpBar() const { return dumpBar; }
    bool IsDumpBarShown() const;
    // Offers a dump in the bar as if the device had just sent it.
    void OfferDump(std::span<const uint8_t> bytes);
    // Compares the document with the file, as Compare With does without its dialog and report.
    bool CompareWith(const std::string& path);
    const CAppSettings& Settings() const { return settings; }
    CMidiInDevice& MidiIn() { return midiIn; }
    CMidiOutDevice& MidiOut() { return midiOut; }
    IPrompter& Prompter() { return prompter; }

    // Rows dragged from the list: the drag's data as Copy makes the clipboard's; where they
    // came from is kept until the drag ends.
    QMimeData* BeginRowDrag();
    void EndRowDrag();
    // Rows dragged over the list at the row (none: below the last row): what a drop would do
    // and, with drop, the drop done as one undo step (Refuse when it changed nothing).
    DropAction DropOnList(const QMimeData& mime, std::optional<uint32_t> row, bool drop);

    // The program's other windows: New Window, a file opened in a new window, and the MIDI
    // devices shared with them. Without it the frame is the only window.
    void SetWindowOpener(IWindowOpener* aOpener);
    // After the window is shown beside others, which opened the devices: the port watch only.
    void StartSharing();
    // Shows the memory as a file just opened would be.
    void ShowDocument(WindowDocument document);
    // Closes without asking again, the save-changes question having been answered; true when
    // it closed.
    bool CloseAnswered();

signals:
    // The window closed for good.
    void Closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateStatusBar();
    void CreatePanes();
    void ApplyToolBarTexts();
    void RebuildRecentMenu();
    void RestorePlacement();
    void Shutdown();

    // File commands end with the views shown again.
    void AfterFileCommand();
    void RefreshViews();
    // Repaints the tree and brings the list to the node, keeping the selected row.
    void ShowNode(NodeKey key);
    void OnTreeSelection();
    void ShowContextMenu(Pane pane, const QPoint& globalPosition);
    void ScheduleIdleUpdate();
    void ShowStatusText();
    // The pane with the keyboard draws its selection in the active colours, the other one not.
    void MarkActivePane();
    // The part view shows what the list shows and selects; its edits are the document's.
    void UpdatePartView();
    void PlacePartSplit(bool force);
    void OnPartEdited(const CMmt8Part& part, const QString& undoName);

    void RunTreeCommand(Command command);
    void RunListCommand(Command command);
    // Runs a document edit as one undo step and shows the node again when it changed it.
    bool ApplyEdit(const std::string& name, const std::function<bool(const EditContext&)>& edit);
    // The name of the undo step a command of the active pane records.
    std::string EditName(Command command) const;
    void ShowUndoTexts();
    void ShowPortStates();
    void FitListColumns();
    std::array<int, 3> ReadListColumnWidths();
    void WriteListColumnWidths();
    void StartRename();
    bool Rename(NodeKey key, const QString& text);
    void SelectListRow(std::optional<uint32_t> row);
    std::optional<int> FirstSelectedRow() const;

    // What a command acts on, and whether the rules allow it now: a key reaches a command
    // whose action is disabled, so each command asks again.
    CSelection Selection() const;
    EnableInputs CurrentEnableInputs() const;
    bool IsCommandEnabled(Command command) const;

    // The commands of the transfer, tool and help windows.
    void OnFileReceive();
    void OnFileSend();
    void OnImport();
    // Import with the dialog's file already chosen (a dropped file) or, empty, asked for.
    void Import(const std::string& path);
    void OnExport();
    void OnMidiFileDump();
    void OnOptions();
    void OpenOptions(int pane);
    void OnAbout();
    // A dump the device sent while Receive was not open is not kept: the user hears of it
    // and may receive it again.
    void CheckUnaskedDump();

    void CreateTransport();
    void TogglePlay();
    // Plays the choice from the tick, or shows why it can't.
    void StartPlaying(const PlayChoice& choice, uint64_t tick);
    // What plays now goes on from where it is, with the loop and the listening state of now.
    void ReplayFromPosition();
    void ToggleLoop();
    void ToggleListening(Command command);
    void ShowTransportStates();
    void ShowPlayhead(uint64_t position);
    void OnRulerClicked(uint32_t tick);
    void OnNotePressed(uint32_t track, uint32_t index);
    PlayGate CurrentPlayGate() const;

    CAppSettings& settings;
    CRegistryKey& key;
    CMidiInDevice& midiIn;
    CMidiOutDevice& midiOut;
    IPrompter& prompter;
    IClipboard& clipboard;
    CDocumentSession session;
    uint64_t shownReplacements = 0;
    CRecentFileList recentFiles;
    CFileCommands files;

    std::unique_ptr<CFrameMenus> menus;
    QSplitter* splitter = nullptr;
    CPaneView* tree = nullptr;
    CPaneView* list = nullptr;
    CTreeModel* treeModel = nullptr;
    CListModel* listModel = nullptr;
    CNameDelegate* nameDelegate = nullptr;
    CStatusBar* status = nullptr;
    uint64_t messageState = 0;
    uint32_t unaskedSeen = 0;
    // The widths the user gave the list's first three columns; 0 for the unit's.
    std::array<int, 3> columnWidths{};
    bool fittingColumns = false;

    Pane activePane = Pane::Tree;
    NodeKey currentNode;
    bool labelEditing = false;
    bool idlePending = false;
    bool maximizeOnShow = false;
    bool shutDown = false;
    // None before the first idle update applies the setting.
    std::optional<bool> appliedButtonText;
    CPortWatch portWatch;

    CTransportControl* transport = nullptr;
    QSpinBox* tempoField = nullptr;
    QPointer<CPartViewEditor> playView; // the part view the playhead moves in
    CListeningState listening;
    PlayChoice played; // what plays now
    uint32_t partTempo = kDefaultPlayTempo;
    bool loop = false;
    QSplitter* listSplitter = nullptr;
    CPartPane* partPane = nullptr;
    PartViewSettings partView;
    // The node kind the split was placed for, so that the user's bar stays while it is shown.
    std::optional<NodeKind> splitKind;
    bool placingSplit = false;

    // The views show the comparison as it now is: marks, columns and menu items.
    void ApplyComparison();
    void OnTakeOther();
    CCompareState compare;

    // A dump the device sends while no Receive runs is caught and offered in a bar.
    void CreateDumpBar();
    void ListenForDumps();
    void ReplaceWithCaught();
    void SaveCaught();
    void HideDumpBar();
    CDumpListener listener{midiIn};
    CaughtDump caught;
    CDumpBar* dumpBar = nullptr;
    QToolBar* dumpBarHolder = nullptr;

    // Several windows share the devices.
    void OpenCaughtInNewWindow();
    bool IsDeviceWindow() const;
    bool IsOutputTakenElsewhere() const;
    // Stops what plays in every window before the devices close.
    void ReleaseOutput();
    IWindowOpener* opener = nullptr;
    bool changesAnswered = false;

public:
    // Tools > Find in Backups, opened if it is not yet; nullptr before.
    void OpenFindInBackups();
    CBackupFindDlg* FindInBackups() const;
    // Opens the file as a dropped one is, after the save-changes question, and selects the part
    // in the tree; false when the file did not open.
    bool OpenFoundPart(const std::string& path, uint32_t part);

private:
    // One window, kept with its hits while the main window lives.
    QPointer<CBackupFindDlg> findDialog;

    // Rows dragged from the list go onto lists here and in other windows.
    void EnableRowDrags();
    std::optional<DragOrigin> dragOrigin;
};
