/*
 * Runs one main window: a tree of the document's nodes, a list of the chosen node's rows and a
 * part view below it. Commands from menus and keys meet in Dispatch, and edits of the document
 * pass through the session's Edit under the name of their undo step. After a change ShowNode
 * brings comparison, tree, list and part view in line, while RunIdleUpdate refreshes enable
 * states, title and status bar, mostly put off to the event loop by ScheduleIdleUpdate. activePane
 * decides which pane a command means and outlasts the focus. Shutdown does its work once, from
 * closing or destruction, and stores the settings.
 */
#include "ui/qt/MainFrame.h"

#include "midi/OpenDevices.h"
#include "model/Clipboard.h"
#include "model/ImageCodec.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "streams/DiskFile.h"
#include "ui/CellTexts.h"
#include "ui/EditCommands.h"
#include "ui/FrameRules.h"
#include "ui/qt/CommandTable.h"
#include "ui/qt/DumpBar.h"
#include "ui/qt/FrameMenus.h"
#include "ui/qt/KeyRouter.h"
#include "ui/qt/ListModel.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/PartPane.h"
#include "ui/qt/StatusBar.h"
#include "ui/qt/TransportControl.h"
#include "ui/qt/TreeModel.h"
#include "ui/qt/partview/PartViewEditor.h"
#include "ui/qt/tools/AboutDlg.h"
#include "ui/qt/tools/ImportCommand.h"
#include "ui/qt/tools/OptionsDlg.h"
#include "ui/qt/tools/SendCheckDlg.h"
#include "ui/qt/tools/TransferCommands.h"
#include "ui/tools/ExportCommand.h"
#include "ui/tools/MidiFileDumpTool.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

namespace {

// Enable states and the status bar follow outside changes at least this often.
constexpr int kTreeTickMs = 15000;
constexpr int kListTickMs = 25000;
// How often the window looks for a dump that arrived while Receive was not open.
constexpr int kUnaskedWatchMs = 500;
// True for the widget itself and for anything inside it, such as the name field in the tree. A
// null object, which focusChanged passes when the focus leaves the program, gives false.
bool IsInside(const QWidget* widget, const QObject* object) {
    const auto* other = qobject_cast<const QWidget*>(object);
    return other != nullptr && (other == widget || widget->isAncestorOf(other));
}

} // namespace

// The order matters: the panes take actions and the View menu from menus, and the idle update at
// the end needs the status bar, the panes and the transport. The first node is selected when all
// of these exist, since selecting it already runs ShowNode.
CMainFrame::CMainFrame(const FrameServices& services)
    : settings(services.settings), key(services.key), midiIn(services.midiIn),
      midiOut(services.midiOut), prompter(services.prompter), clipboard(services.clipboard),
      files(session, prompter, recentFiles, key) {
    setObjectName(QStringLiteral("Orvane_MainFrame"));
    setAcceptDrops(true);
    menus = std::make_unique<CFrameMenus>(
        *this, [this](Command command) { Dispatch(command); }, [this] { RunIdleUpdate(); });
    CreateStatusBar();
    // Read before the panes are built, because CreatePanes takes the grid and the part view's
    // check mark from it.
    ReadPartViewSettings(key, partView);
    CreatePanes();
    CreateTransport();
    CreateDumpBar();
    SelectNode({NodeKind::Parts});
    RestorePlacement();
    recentFiles.Read(key);
    RebuildRecentMenu();

    // Focus that goes to neither pane, such as to the part view or a dialog, leaves activePane as
    // it was, so a menu command still acts on the pane used last.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (IsInside(tree, now))
            activePane = Pane::Tree;
        else if (IsInside(list, now))
            activePane = Pane::List;
        MarkActivePane();
        ScheduleIdleUpdate();
    });
    if (QClipboard* system = QGuiApplication::clipboard())
        connect(system, &QClipboard::dataChanged, this, &CMainFrame::ScheduleIdleUpdate);
    // Besides every change of the document, the selection, the clipboard and the devices, the
    // panes' ticks refresh the states, so that they follow outside changes too.
    for (int period : {kTreeTickMs, kListTickMs}) {
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, &CMainFrame::RunIdleUpdate);
        tick->start(period);
    }
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, &CMainFrame::CheckUnaskedDump);
    watch->start(kUnaskedWatchMs);
    RunIdleUpdate();
}

CMainFrame::~CMainFrame() {
    // The widgets going away below move the focus: nothing of this frame may hear of it.
    disconnect(qApp, nullptr, this, nullptr);
    if (QClipboard* system = QGuiApplication::clipboard())
        disconnect(system, nullptr, this, nullptr);
    // Returns at once when closeEvent has already run it. It has to come before the widgets are
    // deleted, as it reads the splitter's sizes and the part view's grid.
    Shutdown();
    // The views draw from the session's document, which goes before the base class hides them.
    delete splitter;
    // The models go after the views that read them. Deleting a child also takes it off its
    // parent's list, so the base class does not delete it a second time.
    delete listModel;
    delete treeModel;
}

// Keeps the value it applied; RunIdleUpdate compares the setting with it and calls this again when
// the two differ, for example after the options have changed.
void CMainFrame::ApplyToolBarTexts() {
    appliedButtonText = settings.showToolBarButtonText;
    menus->ShowButtonTexts(*appliedButtonText);
}

void CMainFrame::CreateStatusBar() {
    status = new CStatusBar(this);
    setStatusBar(status);
    connect(status, &CStatusBar::MessageExpired, this, [this] { ShowMessage({}); });
    connect(status, &CStatusBar::PortPaneDoubleClicked, this, &CMainFrame::OpenOptions);
}

void CMainFrame::CreatePanes() {
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    CDocumentSession& s = session;
    treeModel = new CTreeModel(
        s.Document(), [this](NodeKey node, const QString& text) { return Rename(node, text); },
        this);
    tree = new CPaneView(splitter);
    tree->setObjectName(QStringLiteral("Orvane_Pane1Tree"));
    tree->setModel(treeModel);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::SelectedClicked);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    tree->header()->setSectionsClickable(false);
    tree->header()->setSectionsMovable(false);
    tree->header()->setContextMenuPolicy(Qt::PreventContextMenu);
    nameDelegate = new CNameDelegate(tree);
    tree->setItemDelegate(nameDelegate);
    // The flag goes into the enable inputs, so the commands' states follow the start and the end
    // of name editing.
    connect(nameDelegate, &CNameDelegate::EditingChanged, this, [this](bool editing) {
        labelEditing = editing;
        ScheduleIdleUpdate();
    });
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CMainFrame::OnTreeSelection);
    connect(tree, &CPaneView::ContextMenuAt, this,
            [this](const QPoint& at) { ShowContextMenu(Pane::Tree, at); });

    listModel = new CListModel(s.Document(), this);
    // The list above the part view, which takes what the window gains.
    listSplitter = new QSplitter(Qt::Vertical, splitter);
    listSplitter->setChildrenCollapsible(false);
    list = new CPaneView(listSplitter);
    list->setObjectName(QStringLiteral("Orvane_Pane2List"));
    list->setModel(listModel);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->header()->setContextMenuPolicy(Qt::PreventContextMenu);
    list->header()->setStretchLastSection(true);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->header()->setMinimumSectionSize(
        list->fontMetrics().horizontalAdvance(QStringLiteral("XX")));
    columnWidths = ReadListColumnWidths();
    // While FitListColumns sets the widths itself, the flag keeps its computed values from being
    // stored as if the user had chosen them. Columns from 3 on have no stored width.
    connect(list->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!fittingColumns && column < 3)
            columnWidths[static_cast<size_t>(column)] = width;
    });
    // The viewport is watched instead of the list, because its width is what the columns can use,
    // without frame and scroll bar. eventFilter refits the columns when it changes.
    list->viewport()->installEventFilter(this);
    connect(list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenRow(index.column()); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CMainFrame::ScheduleIdleUpdate);
    connect(list, &CPaneView::ContextMenuAt, this,
            [this](const QPoint& at) { ShowContextMenu(Pane::List, at); });
    EnableRowDrags();

    partPane = new CPartPane(listSplitter);
    partPane->hide();
    listSplitter->setStretchFactor(0, 0);
    listSplitter->setStretchFactor(1, 1);
    CGrid grid;
    grid.beatsPerBar = partView.beatsPerBar;
    grid.step = static_cast<GridStep>(partView.gridStep);
    partPane->SetGrid(grid);
    partPane->AddViewMenuItems(*menus->ViewMenu());
    Action(Command::PartView)->setChecked(partView.shown);
    // A height that PlacePartSplit sets is not the user's choice and must not overwrite the stored
    // one.
    connect(listSplitter, &QSplitter::splitterMoved, this, [this] {
        if (!placingSplit)
            partView.listHeight = PartSplitPosition();
    });
    // A second listener to the same signal: the part view follows the selected rows at once, while
    // the enable states wait for the idle update.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CMainFrame::UpdatePartView);
    connect(partPane->Editor(), &CPartViewEditor::PartEdited, this, &CMainFrame::OnPartEdited);
    connect(partPane->Editor(), &CPartViewEditor::EditRefused, this, &CMainFrame::ShowMessage);
    connect(partPane, &CPartPane::StepClicked, this,
            [this](uint32_t step) { SelectListRow(step); });

    // No pointer is kept, because the router makes the tree its parent and is deleted with it. Its
    // routes lead into the same methods that menus and double clicks use; Enter in the list opens
    // column 0.
    new CKeyRouter(*tree, *list, *menus,
                   {[this](Pane pane) { FocusPane(pane); }, [this](int column) { OpenRow(column); },
                    [this](Command command) { Dispatch(command); }});
    // The tree keeps its width when the window grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The 600 is just a provisional share, as the window has no final width yet; ShowPlaced
    // divides the real width later.
    splitter->setSizes({ReadSplitterPosition(key), 600});
    setCentralWidget(splitter);
    tree->setFocus();
}

namespace {

FrameRect ToFrameRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

QRect ToQRect(const FrameRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

} // namespace

// The size for a first start is set before the saved placement is read, so each early return below
// leaves a usable window.
void CMainFrame::RestorePlacement() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    // Wide enough for the memory warning beside the two port panes, where the screen allows.
    const QSize first(960, 600);
    resize(screen != nullptr
               ? ToQRect(FitFirstWindow(first.width(), first.height(), ToFrameRect(work))).size()
               : first);
    WindowPlacement saved;
    if (!ReadWindowPlacement(key, saved))
        return;
    // Taken over before the rectangle is checked, so a maximized window returns maximized even
    // when its saved rectangle is unusable. A window closed while minimized, saved as 2, comes
    // back at its normal size.
    maximizeOnShow = saved.showCmd == 3;
    if (screen == nullptr)
        return;
    // The saved right and bottom lie one past the last pixel, while QRect's corners are inclusive:
    // left 100 and right 1060 become the columns 100 to 1059, a width of 960.
    QRect rect(QPoint(saved.left, saved.top), QPoint(saved.right - 1, saved.bottom - 1));
    // Saved positions count from the corner of the primary screen's available area. With a 30
    // pixel panel at the top, a saved top of 50 means 80 on the screen; Shutdown subtracts the
    // same corner.
    rect.translate(work.topLeft());
    if (!rect.isValid())
        return;
    std::vector<FrameRect> screens;
    for (const QScreen* each : QGuiApplication::screens())
        screens.push_back(ToFrameRect(each->availableGeometry()));
    setGeometry(ToQRect(FitRestoredWindow(ToFrameRect(rect), screens)));
}

// The splitter is divided after showing, when its width is known: 960 pixels and a saved position
// of 240 leave 720 for the list. The lower bound of 1 keeps the list's share positive when the
// saved position exceeds the width.
void CMainFrame::ShowPlaced() {
    if (maximizeOnShow)
        showMaximized();
    else
        show();
    // The tree keeps the saved width; the list takes the rest.
    const int position = ReadSplitterPosition(key);
    splitter->setSizes({position, std::max(1, splitter->width() - position)});
}

// Opens the ports, starts their watch and then picks one source for the first document: files
// named on the command line come first, then the most recent file, then a dump from the device.
void CMainFrame::Start(std::span<const std::string> arguments) {
    OpenDevicesReport report;
    report.status = [this](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
    report.error = [this](const std::string& text) { prompter.ShowError(text); };
    OpenDevices(midiIn, midiOut, settings.GetMidiSettings(), report);
    // Clears whatever the opening of the ports reported on the status bar.
    ShowMessage({});
    RunIdleUpdate();
    auto* portTimer = new QTimer(this);
    connect(portTimer, &QTimer::timeout, this, &CMainFrame::CheckPorts);
    portTimer->start(kPortWatchTickMs);

    const bool named = files.OpenCommandLine(arguments);
    AfterFileCommand();
    if (named)
        return;
    if (settings.loadLastFileOnStart) {
        // Put off until the event loop runs, so that Start has returned before a file is read or a
        // window opens. With this setting on, no dump is requested, even when there is no recent
        // file.
        QTimer::singleShot(0, this, [this] {
            files.OpenRecent(0);
            AfterFileCommand();
        });
    } else if (settings.loadDeviceOnStart && midiIn.IsOpen()) {
        QTimer::singleShot(0, this, &CMainFrame::OnFileReceive);
    }
}

// Both closeEvent and the destructor come here; the flag is set before any work, so a second call,
// even one from within, does nothing.
void CMainFrame::Shutdown() {
    if (shutDown)
        return;
    shutDown = true;
    // Comes before CloseDevices, because the transport plays through the output that may be closed
    // there.
    transport->Release();
    // The devices stay while another window is open. With several windows the recent files are
    // written as they change, so that no window writes back an older list.
    if (opener == nullptr || opener->IsLastWindow(*this))
        CloseDevices(midiIn, midiOut);
    if (opener == nullptr)
        recentFiles.Write(key);
    WindowPlacement placement;
    // For a maximized window this is the rectangle it returns to, not the one that fills the
    // screen. Where none is known, the present geometry stands in.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen != nullptr ? screen->availableGeometry().topLeft() : QPoint();
    placement.showCmd = isMaximized() ? 3 : isMinimized() ? 2 : 1;
    placement.left = normal.left() - origin.x();
    placement.top = normal.top() - origin.y();
    placement.right = normal.right() + 1 - origin.x();
    placement.bottom = normal.bottom() + 1 - origin.y();
    WriteWindowPlacement(key, placement);
    WriteSplitterPosition(key, SplitterPosition());
    // The grid can change inside the part pane, so it is fetched here. The shown flag and the list
    // height are kept up to date in partView as they change.
    partView.beatsPerBar = partPane->Grid().beatsPerBar;
    partView.gridStep = static_cast<uint32_t>(partPane->Grid().step);
    WritePartViewSettings(key, partView);
    WriteListColumnWidths();
}

namespace {

constexpr const char* kColumnWidthsName = "ListColumnWidths";

} // namespace

// Three widths of four bytes each, lowest byte first: 2C 01 00 00 is 300. Zero means that the user
// chose no width, so a failed read returns three zeros and FitListColumns uses its defaults.
std::array<int, 3> CMainFrame::ReadListColumnWidths() {
    std::array<int, 3> widths{};
    uint8_t bytes[12] = {};
    if (key.ReadBinary("", kColumnWidthsName, bytes, sizeof bytes) != kRegOk)
        return widths;
    for (size_t i = 0; i < widths.size(); ++i) {
        // The fourth byte is widened to unsigned first; as an int, a value of 128 or more shifted
        // by 24 would reach the sign bit.
        const uint32_t width = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                               static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
        // Widths of 10000 and above count as damaged data and fall back to the default. The test
        // on the unsigned value also catches what would be negative as an int.
        widths[i] = width < 10000 ? static_cast<int>(width) : 0;
    }
    return widths;
}

// The counterpart of ReadListColumnWidths, with the same byte order whatever the machine's own is:
// 300 is written as 2C 01 00 00, and a column without a chosen width as four zeros.
void CMainFrame::WriteListColumnWidths() {
    uint8_t bytes[12] = {};
    for (size_t i = 0; i < columnWidths.size(); ++i) {
        const auto width = static_cast<uint32_t>(std::max(0, columnWidths[i]));
        for (size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(width >> (8 * b));
    }
    key.WriteBinary("", kColumnWidthsName, bytes, sizeof bytes);
}

// With changesAnswered set, the question about unsaved changes is skipped. If the user cancels,
// the event is ignored and the window stays open with its devices and settings untouched. Closed
// is emitted last, when Shutdown is done.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!changesAnswered && !files.QuerySaveChanges()) {
        event->ignore();
        RunIdleUpdate();
        return;
    }
    Shutdown();
    event->accept();
    emit Closed();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        event->acceptProposedAction();
}

// The first entry alone decides: with several files dropped at once, the others are ignored. The
// test from dragEnterEvent is repeated because front() needs a list that is not empty.
void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.front().toLocalFile();
    // A MIDI file is imported into what is selected; anything else opens as a dump.
    if (path.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".midi"), Qt::CaseInsensitive)) {
        Import(path.toStdString());
        ScheduleIdleUpdate();
        return;
    }
    files.OpenDropped(path.toStdString());
    AfterFileCommand();
}

// Called after a file command without asking how it ended, so it also has to suit a cancelled one.
// The part pane forgets its part before RefreshViews shows the current node again.
void CMainFrame::AfterFileCommand() {
    partPane->Forget();
    RefreshViews();
    RebuildRecentMenu();
    RunIdleUpdate();
}

// The count last seen is kept, so one replacement stops the player once, and a refresh after an
// ordinary edit lets it play on.
void CMainFrame::RefreshViews() {
    // Another memory took the open one's place: what sounds is of the old one.
    if (session.Replacements() != shownReplacements) {
        shownReplacements = session.Replacements();
        if (transport->IsSounding())
            transport->Stop();
    }
    ShowNode(currentNode);
}

void CMainFrame::RebuildRecentMenu() {
    menus->RecentFilesMenu()->clear();
    const auto& entries = recentFiles.Entries();
    if (entries.empty()) {
        menus->RecentFilesMenu()->addAction(QStringLiteral("(empty)"))->setEnabled(false);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        QString path = QString::fromStdString(entries[i]);
        // A single ampersand in a menu text marks the shortcut letter; doubled, "A & B" shows as
        // it is written.
        path.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number goes in first and the path last, so a "%1" inside a path is not taken for a
        // placeholder. The ampersand before the number makes the digit the entry's shortcut key.
        QAction* action =
            menus->RecentFilesMenu()->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        action->setStatusTip(QStringLiteral("Open this document"));
        action->setToolTip(QString::fromStdString(entries[i]));
        // The entry remembers its position, not its path, so the menu has to be rebuilt whenever
        // the recent files change, as AfterFileCommand does.
        connect(action, &QAction::triggered, this, [this, i] {
            files.OpenRecent(i);
            AfterFileCommand();
        });
    }
}

// Commands

void CMainFrame::Dispatch(Command command) {
    // Commands that concern the whole window are handled here, whichever pane is active; the
    // others fall through to the active pane's own method. A key can bring a command whose action
    // is disabled, so several branches, or the methods they call, test IsCommandEnabled
    // themselves.
    switch (command) {
    case Command::FileNew:
        files.Init();
        AfterFileCommand();
        break;
    case Command::FileOpen:
        files.Open();
        AfterFileCommand();
        break;
    case Command::FileSave:
        files.Save();
        AfterFileCommand();
        break;
    case Command::FileSaveAs:
        files.SaveAs();
        AfterFileCommand();
        break;
    case Command::Receive:
        OnFileReceive();
        break;
    case Command::Send:
        OnFileSend();
        break;
    case Command::Import:
        OnImport();
        break;
    case Command::Export:
        OnExport();
        break;
    case Command::Exit:
        // With an opener, Exit means every window, not just this one.
        if (opener != nullptr)
            opener->CloseAll();
        else
            close();
        break;
    case Command::MidiFileDump:
        OnMidiFileDump();
        break;
    case Command::Options:
        OnOptions();
        break;
    case Command::About:
        OnAbout();
        break;
    case Command::Undo:
        if (session.Undo())
            RefreshViews();
        break;
    case Command::Redo:
        if (session.Redo())
            RefreshViews();
        break;
    case Command::Play:
        TogglePlay();
        break;
    case Command::Loop:
        ToggleLoop();
        break;
    case Command::MuteTrack:
    case Command::SoloTrack:
        ToggleListening(command);
        break;
    case Command::PartView:
        // The flag leads and the check mark is set from it, so the two agree whether the command
        // came from the menu or from a key.
        partView.shown = !partView.shown;
        Action(Command::PartView)->setChecked(partView.shown);
        UpdatePartView();
        break;
    // The marks are there to see beside the report.
    case Command::CompareWith:
        if (CompareWithChosenFile(compare, session, prompter)) {
            ApplyComparison();
            ShowComparisonReport(compare, prompter);
        }
        break;
    case Command::CompareSaved:
        if (IsCommandEnabled(command) && CompareWithSaved(compare, session, prompter)) {
            ApplyComparison();
            ShowComparisonReport(compare, prompter);
        }
        break;
    case Command::EndCompare:
        compare.Stop();
        ApplyComparison();
        break;
    case Command::TakeOther:
        OnTakeOther();
        break;
    case Command::FindInBackups:
        OpenFindInBackups();
        break;
    case Command::NewWindow:
        if (opener != nullptr)
            opener->OpenWindow(*this);
        break;
    default:
        if (activePane == Pane::Tree)
            RunTreeCommand(command);
        else
            RunListCommand(command);
        break;
    }
    ScheduleIdleUpdate();
}

// The number of clipboard items is part of the name for Paste alone; for other commands it stays
// 0. Which format is counted depends on the pane, and a null format means that nothing can be
// pasted at this place.
std::string CMainFrame::EditName(Command command) const {
    const bool inList = activePane == Pane::List;
    uint32_t pasted = 0;
    if (command == Command::Paste) {
        const NodeKind kind = currentNode.kind;
        const char* format = inList ? GetClipboardFormat(kind) : GetTreePasteFormat(kind);
        if (format != nullptr) {
            if (const auto block = clipboard.GetData(format))
                pasted = GetClipboardItemCount(*block);
        }
    }
    return GetEditName(command, currentNode, inList, SelectedRows(), pasted);
}

// The common path for edits from both panes. The selected rows are copied before the edit starts
// and stay alive until it ends, and the views are refreshed when the edit reports a change.
bool CMainFrame::ApplyEdit(const std::string& name,
                           const std::function<bool(const EditContext&)>& edit) {
    const std::vector<uint32_t> rows = SelectedRows();
    const bool changed = session.Edit(name, [&](CMmt8Document& document) {
        return edit(EditContext{document, currentNode, rows, prompter, clipboard});
    });
    if (changed)
        ShowNode(currentNode);
    return changed;
}

void CMainFrame::RunTreeCommand(Command command) {
    // While a name is edited, these work on its text.
    if (QLineEdit* editor = nameDelegate->Editor()) {
        // Commands without a meaning for the text field leave this switch and are handled as tree
        // commands below.
        switch (command) {
        case Command::Copy:
            editor->copy();
            return;
        case Command::Paste:
            editor->paste();
            return;
        case Command::Delete:
            editor->del();
            return;
        default:
            break;
        }
    }
    switch (command) {
    case Command::Rename:
        StartRename();
        break;
    case Command::Delete:
        ApplyEdit(EditName(command), DeleteTreeNode);
        break;
    case Command::Copy:
        // Copying leaves the document as it is, so it bypasses ApplyEdit and makes no undo step.
        CopyTreeNode(EditContext{session.Document(), currentNode, {}, prompter, clipboard});
        break;
    case Command::Paste:
        ApplyEdit(EditName(command), PasteOnTreeNode);
        break;
    default:
        break;
    }
}

// Edits that need nothing but the context come from the table and go through ApplyEdit, so a new
// one takes one more row. Copy and SelectAll do not change the document, and Delete is apart
// because it also returns the row to select.
void CMainFrame::RunListCommand(Command command) {
    using Edit = bool (*)(const EditContext&);
    static const std::pair<Command, Edit> kEdits[] = {
        {Command::Paste, PasteOnListRows},
        {Command::InsertStep, InsertStep},
        {Command::Increment,
         [](const EditContext& context) { return ChangeStepPart(context, +1); }},
        {Command::Decrement,
         [](const EditContext& context) { return ChangeStepPart(context, -1); }},
        {Command::Beats, SetPartBeatCount},
        {Command::Channel, SetTrackChannel},
        {Command::Tempo, SetSongTempo},
        {Command::Assign, AssignPartsToSong},
    };
    for (const auto& [edited, edit] : kEdits) {
        if (edited == command) {
            ApplyEdit(EditName(command), edit);
            return;
        }
    }
    if (command == Command::Copy) {
        const std::vector<uint32_t> rows = SelectedRows();
        CopyListRows(EditContext{session.Document(), currentNode, rows, prompter, clipboard});
    } else if (command == Command::SelectAll) {
        list->selectAll();
    } else if (command == Command::Delete) {
        // Filled inside the edit, as ApplyEdit itself returns no more than whether something
        // changed.
        ListDeleteResult result;
        ApplyEdit(EditName(command), [&](const EditContext& context) {
            result = DeleteListRows(context);
            return result.changed;
        });
        // By now ApplyEdit has shown the node again, so the row number refers to the list after
        // the deletion.
        if (result.changed && currentNode.kind == NodeKind::OneSong)
            SelectListRow(result.selectRow);
    }
}

// Opening a row can change the document, lead to another node, or both. A mere jump reports no
// change, so ApplyEdit refreshes nothing, and the jump is made from the result afterwards. Without
// a node to go to, the focus stays with the list.
void CMainFrame::OpenRow(int column) {
    OpenRowResult result;
    ApplyEdit(GetOpenRowEditName(currentNode, column, SelectedRows()),
              [&](const EditContext& context) {
                  result = OpenListRow(context, column);
                  return result.changed;
              });
    if (result.selectNode.kind != NodeKind::None)
        SelectNode(result.selectNode);
    else
        list->setFocus();
    ScheduleIdleUpdate();
}

void CMainFrame::StartRename() {
    // A current item need not be selected; the name is opened for editing when both hold.
    const QModelIndex current = tree->currentIndex();
    if (current.isValid() && tree->selectionModel()->isSelected(current))
        tree->edit(current);
}

// Called back by the tree model with the edited name; the return value tells it whether the name
// was taken.
bool CMainFrame::Rename(NodeKey node, const QString& text) {
    const std::string name = text.toStdString();
    const bool renamed =
        session.Edit(GetEditName(Command::Rename, node, false, {}),
                     [&](CMmt8Document& document) { return RenameNode(document, node, name); });
    // Put off to the event loop, so the model is not repainted from within its own call.
    if (renamed)
        QTimer::singleShot(0, this, [this] { ShowNode(currentNode); });
    return renamed;
}

// Panes

void CMainFrame::OnTreeSelection() {
    const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
    currentNode = selected.isEmpty() ? NodeKey{} : CTreeModel::KeyOf(selected.front());
    settings.currentNode = currentNode;
    ShowNode(currentNode);
    ScheduleIdleUpdate();
}

// The comparison is updated first, because the cells and titles drawn afterwards read it.
void CMainFrame::ShowNode(NodeKey node) {
    compare.Update(session.Document());
    treeModel->Repaint();
    const NodeKey shown = listModel->Node();
    // Read before the model is shown the new node, since a model reset clears the view's
    // selection.
    const std::optional<int> first = FirstSelectedRow();
    if (!listModel->ShowNode(node)) {
        UpdatePartView();
        return;
    }
    if (listModel->columnCount() > 0)
        FitListColumns();
    // The old row is selected again if it still exists and the change of node allows it: row 6 is
    // dropped when the new list has 5 rows.
    if (first && *first < listModel->rowCount() &&
        KeepsListRow(shown, node, static_cast<uint32_t>(*first)))
        SelectListRow(static_cast<uint32_t>(*first));
    UpdatePartView();
}

void CMainFrame::UpdatePartView() {
    const PartViewChoice choice =
        ChoosePartView(session.Document(), listModel->Node(), SelectedRows(), partView.shown);
    // isHidden tells whether the pane itself was hidden; isVisible would also be false as long as
    // the window has not been shown.
    const bool wasVisible = !partPane->isHidden();
    partPane->setVisible(choice.visible);
    if (!choice.visible) {
        splitKind.reset();
        return;
    }
    partPane->Show(session.Document(), session.State(), choice);
    PlacePartSplit(!wasVisible);
}

// The list gets its height when the view appears or the list shows another kind of node; in
// between the bar stays where the user put it.
void CMainFrame::PlacePartSplit(bool force) {
    // Leaves the bar alone when the kind of node is the same as at the last placing, so moving
    // from one song to another keeps the height the user sees.
    const NodeKind kind = listModel->Node().kind;
    if (!force && splitKind == kind)
        return;
    splitKind = kind;
    // The height of the eight rows of a part's tracks, or of as many of any other list.
    const int row =
        listModel->rowCount() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 4;
    // With a header of 24, rows of 20 and a frame of 1 pixel this makes 24 + 8 * 20 + 2 = 186.
    const int needed = list->header()->sizeHint().height() + static_cast<int>(kTrackCount) * row +
                       2 * list->frameWidth();
    const int height = GetPartSplitListHeight(listModel->Node(), partView.listHeight, needed);
    // The splitter can be lower than the wanted height, for instance before its first layout. At
    // 186 wanted and 100 present the total becomes 187, so the part view still gets a positive
    // share of 1.
    const int total = std::max(listSplitter->height(), height + 1);
    placingSplit = true;
    listSplitter->setSizes({height, std::max(1, total - height)});
    placingSplit = false;
}

// The edited part replaces the stored one as a whole, under the number the pane shows. If the pane
// shows no part, the signal is dropped.
void CMainFrame::OnPartEdited(const CMmt8Part& part, const QString& undoName) {
    const std::optional<uint32_t> number = partPane->ShownPart();
    if (!number)
        return;
    // The reference belongs to the sender; the copy holds the value still, whatever the edit does
    // to the original.
    const CMmt8Part edited = part;
    if (session.Edit(undoName.toStdString(), [&](CMmt8Document& document) {
            document.parts[*number] = edited;
            return true;
        }))
        ShowNode(currentNode);
    // The memory size and the undo names are shown at once; the other states wait for the idle
    // update.
    ShowStatusText();
    ShowUndoTexts();
    ScheduleIdleUpdate();
}

int CMainFrame::PartSplitPosition() const {
    const QList<int> sizes = listSplitter->sizes();
    return partPane->isHidden() || sizes.isEmpty() ? 0 : sizes.front();
}

// The widths the user gave columns 0 to 2, else the unit width's 1, 5 and 4; the last column
// fills the rest and keeps room for its numbers.
void CMainFrame::FitListColumns() {
    const int unit = list->fontMetrics().horizontalAdvance(QStringLiteral("XXXXX"));
    // With a unit of 40 the defaults are 40, 200 and 160. If the user gave column 1 a width of 90,
    // the three become 40, 90 and 160.
    std::vector<int> widths = {unit, 5 * unit, 4 * unit};
    for (size_t i = 0; i < widths.size(); ++i) {
        if (columnWidths[i] > 0)
            widths[i] = columnWidths[i];
    }
    // The last column keeps room for its title, so the sizes never slide out of view.
    const QFontMetrics metrics = list->header()->fontMetrics();
    const int lastColumn = listModel->columnCount() - 1;
    const QString last =
        listModel->headerData(lastColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    // At a unit of 40, a title 50 wide and characters 8 wide on average, the larger of 80 and 50 +
    // 16 = 66 is taken, so 80.
    const int lastMinimum =
        std::max(2 * unit, metrics.horizontalAdvance(last) + 2 * metrics.averageCharWidth());
    // While comparing, the column before the changes keeps room for its title.
    const QString beside = listModel->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString();
    const int besideWidth =
        lastColumn > 3 ? metrics.horizontalAdvance(beside) + 3 * metrics.averageCharWidth() : 0;
    // The free function of the same name divides what is left: from a viewport 600 wide with 70
    // set aside for column 3, it is given 530. The last column needs no width here, as the header
    // stretches it.
    widths = ::FitListColumns(widths, list->viewport()->width() - besideWidth, lastMinimum);
    fittingColumns = true;
    for (int i = 0; i < 3; ++i)
        list->header()->resizeSection(i, widths[static_cast<size_t>(i)]);
    if (besideWidth > 0)
        list->header()->resizeSection(3, besideWidth);
    fittingColumns = false;
}

// The selection model promises no order for its rows, so the smallest is searched for.
std::optional<int> CMainFrame::FirstSelectedRow() const {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    int first = rows.front().row();
    for (const QModelIndex& row : rows)
        first = std::min(first, row.row());
    return first;
}

std::vector<uint32_t> CMainFrame::SelectedRows() const {
    std::vector<uint32_t> rows;
    for (const QModelIndex& row : list->selectionModel()->selectedRows())
        rows.push_back(static_cast<uint32_t>(row.row()));
    // Selected rows can arrive in the order they were clicked; sorted, 5, 2, 9 become 2, 5, 9 for
    // the edits and the clipboard.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// No row, or one past the end, just clears the selection. Otherwise the row becomes the current
// one as well, so that the arrow keys go on from there.
void CMainFrame::SelectListRow(std::optional<uint32_t> row) {
    list->selectionModel()->clearSelection();
    if (!row || static_cast<int>(*row) >= listModel->rowCount())
        return;
    const QModelIndex index = listModel->index(static_cast<int>(*row), 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    list->scrollTo(index);
}

void CMainFrame::SelectRows(std::span<const uint32_t> rows) {
    list->selectionModel()->clearSelection();
    for (uint32_t row : rows) {
        if (static_cast<int>(row) < listModel->rowCount())
            list->selectionModel()->select(listModel->index(static_cast<int>(row), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The first given row becomes the current one. NoUpdate leaves the selection built above as it
    // is; the default would reduce it.
    if (!rows.empty() && static_cast<int>(rows.front()) < listModel->rowCount())
        list->selectionModel()->setCurrentIndex(listModel->index(static_cast<int>(rows.front()), 0),
                                                QItemSelectionModel::NoUpdate);
    ScheduleIdleUpdate();
}

// Changing the tree's current item raises selectionChanged, and OnTreeSelection then shows the
// node; nothing is shown directly here. A node that the tree does not have still moves the focus
// to the tree.
void CMainFrame::SelectNode(NodeKey node) {
    FocusPane(Pane::Tree);
    const QModelIndex index = treeModel->IndexOf(node);
    if (!index.isValid())
        return;
    if (index.parent().isValid())
        tree->expand(index.parent());
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
}

void CMainFrame::FocusPane(Pane pane) {
    // Set here without waiting for focusChanged, which does not come while the window is inactive
    // or the pane already has the focus.
    activePane = pane;
    MarkActivePane();
    if (pane == Pane::Tree) {
        tree->setFocus();
    } else {
        list->setFocus();
        // Entering a list without a selection picks the first row, so that list commands and keys
        // have something to act on.
        if (!list->selectionModel()->hasSelection() && listModel->rowCount() > 0)
            SelectListRow(0);
    }
    ScheduleIdleUpdate();
}

void CMainFrame::ShowContextMenu(Pane pane, const QPoint& globalPosition) {
    QMenu* menu = ContextMenu(pane);
    if (menu == nullptr)
        return;
    // The enable states depend on the active pane, so it is set before they are computed. They are
    // computed at once instead of being scheduled, because exec opens the menu right away.
    activePane = pane;
    MarkActivePane();
    RunIdleUpdate();
    menu->exec(globalPosition);
}

QMenu* CMainFrame::ContextMenu(Pane pane) const {
    const NodeKind kind = currentNode.kind;
    // Relies on the order of NodeKind: the kinds from Parts to OneSong have a menu, and those
    // outside the range have none.
    if (kind < NodeKind::Parts || kind > NodeKind::OneSong)
        return nullptr;
    return menus->ContextMenu(pane, kind);
}

// Idle update

void CMainFrame::ScheduleIdleUpdate() {
    // Merges requests: when SelectRows adds five rows, the selection signals ask again and again,
    // yet one update runs once control is back in the event loop.
    if (idlePending)
        return;
    idlePending = true;
    QTimer::singleShot(0, this, &CMainFrame::RunIdleUpdate);
}

EnableInputs CMainFrame::CurrentEnableInputs() const {
    EnableInputs in;
    in.pane = activePane;
    in.kind = currentNode.kind;
    // In the tree a shown node counts as the selection; in the list it takes selected rows.
    in.hasSelection = activePane == Pane::Tree ? currentNode.kind != NodeKind::None
                                               : list->selectionModel()->hasSelection();
    in.labelEditing = labelEditing;
    in.clipboardHasText = clipboard.HasText();
    in.clipboardKinds = GetClipboardKinds(clipboard);
    in.inputOpen = midiIn.IsOpen();
    in.outputOpen = midiOut.IsOpen();
    in.hasFile = !session.Path().empty();
    in.comparing = compare.IsActive();
    in.meantDiffers = !GetTakeTarget(compare, currentNode, activePane == Pane::List, SelectedRows())
                           .items.empty();
    return in;
}

void CMainFrame::RunIdleUpdate() {
    // Cleared first, so that a request made during this update leads to another one. Callers may
    // also run this directly while a request is pending; the later run then finds little to
    // change.
    idlePending = false;
    const EnableStates states = ComputeEnableStates(CurrentEnableInputs());
    menus->ApplyEnableStates(states);
    ShowUndoTexts();

    // Title, path and button texts are compared first and set when they differ, which spares the
    // window needless change events on frequent updates.
    const QString title = QString::fromStdString(session.GetWindowTitle());
    if (windowTitle() != title)
        setWindowTitle(title);
    const QString path = QString::fromStdString(session.Path());
    if (windowFilePath() != path)
        setWindowFilePath(path);
    if (settings.showToolBarButtonText != appliedButtonText)
        ApplyToolBarTexts();

    // A message belongs to the session state it was shown in: after an edit moves the state on,
    // the next update clears it.
    if (!status->Message().isEmpty() && session.State() != messageState)
        ShowMessage({});
    ShowStatusText();
    ShowPortStates();
    ShowTransportStates();
}

// Remembers the session state along with the text for that check in RunIdleUpdate; an empty text
// takes the message away.
void CMainFrame::ShowMessage(const QString& text) {
    messageState = session.State();
    status->ShowMessage(text);
    ShowStatusText();
}

void CMainFrame::ShowStatusText() {
    bool exceeds = false;
    const QString memory =
        QString::fromStdString(GetMemoryText(session.Document().GetImageSize(), &exceeds));
    status->SetMemory(memory, exceeds);
}

bool CMainFrame::event(QEvent* event) {
    // Another window may have changed the recent files.
    if (event->type() == QEvent::WindowActivate && opener != nullptr) {
        // Reread when there is an opener, since the windows then write the list as it changes; a
        // lone window holds the newest list itself.
        recentFiles.Read(key);
        RebuildRecentMenu();
    }
    if (event->type() == QEvent::StatusTip) {
        // Handled here and not passed on, as QMainWindow would show the tip through the status
        // bar's own showMessage.
        status->SetPrompt(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::MarkActivePane() {
    tree->ShowAsKeyboardPane(activePane == Pane::Tree);
    list->ShowAsKeyboardPane(activePane == Pane::List);
}

// The port panes name the open ports; without one they, and the tooltips of Receive and Send,
// say where to choose one.
void CMainFrame::ShowPortStates() {
    const struct {
        Command command;
        bool open;
        const std::string& port;
    } states[] = {{Command::Receive, midiIn.IsOpen(), settings.midiInDevice},
                  {Command::Send, midiOut.IsOpen(), settings.midiOutDevice}};
    for (int i = 0; i < 2; ++i) {
        const auto& state = states[i];
        const QString hint = QString::fromStdString(GetPortHint(i == 0, state.port, state.open));
        const QString port = QString::fromStdString(state.port);
        // A hint of the form "A: B" goes whole into the tooltip and as "A" onto the pane. Without
        // ": " the search gives -1, and left(-1) returns the whole hint.
        const QString text = state.open ? port : hint;
        // The pane is narrow: it says what is missing, and what does not fit ends in an
        // ellipsis; the tooltip has it all, with where to choose a port.
        const QString paneText =
            state.open ? port : hint.left(hint.lastIndexOf(QStringLiteral(": ")));
        // Panes 1 and 2 are the input and the output port, the same numbers that OpenOptions
        // receives on a double click.
        status->SetPort(i + 1, paneText, text);
        const QString tooltip = hint.isEmpty() ? CFrameMenus::Tooltip(state.command) : hint;
        Action(state.command)->setToolTip(tooltip);
    }
}

// Adds the step's name to the command's text: a step named "Rename" appends " Rename", and without
// a step the plain text remains. In RunIdleUpdate this follows ApplyEnableStates, so the session
// has the last word on whether Undo and Redo are enabled.
void CMainFrame::ShowUndoTexts() {
    const std::pair<Command, std::string> steps[] = {{Command::Undo, session.UndoName()},
                                                     {Command::Redo, session.RedoName()}};
    for (const auto& [command, name] : steps) {
        QAction* action = Action(command);
        QString text = QString::fromLatin1(GetCommandInfo(command).text);
        if (!name.empty())
            text += QLatin1Char(' ') + QString::fromStdString(name);
        if (action->text() != text)
            action->setText(text);
        action->setEnabled(command == Command::Undo ? session.CanUndo() : session.CanRedo());
    }
}

// A window that is not the device window just refreshes its states, so that several windows do not
// close and reopen the same ports.
void CMainFrame::CheckPorts() {
    if (!IsDeviceWindow()) {
        RunIdleUpdate();
        return;
    }
    // The input is asked first, and the output when the input reports no failure; one lost port is
    // enough for the watch.
    MidiResult failure = midiIn.GetPortFailure();
    if (failure == MidiResult::Ok)
        failure = midiOut.GetPortFailure();
    const std::string lost =
        failure != MidiResult::Ok ? CMidiDevice::GetErrorText(failure) : std::string();
    PortWatchAction action = portWatch.Tick(QApplication::activeModalWidget() != nullptr, lost);
    // Whatever plays lets go of the output before it is closed or opened again.
    if (action.closeDevices || action.reopenDevices)
        ReleaseOutput();
    if (action.closeDevices)
        CloseDevices(midiIn, midiOut);
    if (action.reopenDevices) {
        // While the system is away every try fails: nothing to show but the status text.
        OpenDevices(midiIn, midiOut, settings.GetMidiSettings());
        // A port without a name is not wanted, so it counts as reopened; a named one must really
        // be open. This answer replaces the first, so the status text shown below tells how the
        // attempt ended.
        action = portWatch.Reopened(settings.midiInDevice.empty() || midiIn.IsOpen(),
                                    settings.midiOutDevice.empty() || midiOut.IsOpen());
    }
    if (action.status)
        ShowMessage(QString::fromStdString(*action.status));
    RunIdleUpdate();
}

QString CMainFrame::StatusText(int pane) const {
    return status->Text(pane);
}

bool CMainFrame::IsWarningShown() const {
    return status->IsWarningShown();
}

QWidget* CMainFrame::StatusPane(int pane) const {
    return status->Pane(pane);
}

QString CMainFrame::StatusMessage() const {
    return status->Message();
}

int CMainFrame::SplitterPosition() const {
    const QList<int> sizes = splitter->sizes();
    return sizes.isEmpty() ? kDefaultSplitterPosition : sizes.front();
}

// Keys and input

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Refits the columns on each resize of the viewport once there are columns. The result is
    // false, so that the viewport still handles the event itself.
    if (event->type() == QEvent::Resize && watched == list->viewport() &&
        listModel->columnCount() > 0)
        FitListColumns();
    return false;
}

// The transfer, file, tool and help windows

CSelection CMainFrame::Selection() const {
    return CSelection{currentNode.kind, currentNode.index, activePane == Pane::List,
                      SelectedRows()};
}

// Computed afresh, because the state on the menu action can be out of date until the next idle
// update.
bool CMainFrame::IsCommandEnabled(Command command) const {
    return ComputeEnableStates(CurrentEnableInputs()).IsEnabled(command);
}

void CMainFrame::OnFileReceive() {
    if (!IsCommandEnabled(Command::Receive))
        return;
    // An empty text means that nothing stands in the way. The output counts as taken when this
    // window plays or when another one uses it.
    if (const std::string refusal =
            GetTransferRefusal(true, transport->IsSounding() || IsOutputTakenElsewhere());
        !refusal.empty()) {
        prompter.ShowError(refusal);
        return;
    }
    // Beside other windows, the changes may stay here and the device's memory go to a new one;
    // alone, the received memory replaces them as one undo step.
    const CFileCommands::SaveChoice choice =
        opener != nullptr ? files.QuerySaveChangesForFile() : CFileCommands::SaveChoice::Replace;
    if (choice == CFileCommands::SaveChoice::Stop)
        return;
    if (choice == CFileCommands::SaveChoice::NewWindow) {
        // Received into a document of its own, so the open one stays as it is, and a new window
        // opens after a successful transfer.
        CMmt8Document memory;
        if (ReceiveDump(this, midiIn, midiOut, memory, prompter))
            opener->OpenWindow(*this, WindowDocument{std::move(memory), "", "", true});
        return;
    }
    const bool received = session.Edit(EditName(Command::Receive), [&](CMmt8Document& document) {
        return ReceiveDump(this, midiIn, midiOut, document, prompter);
    });
    if (received)
        RefreshViews();
}

void CMainFrame::OnFileSend() {
    if (!IsCommandEnabled(Command::Send))
        return;
    if (const std::string refusal =
            GetTransferRefusal(false, transport->IsSounding() || IsOutputTakenElsewhere());
        !refusal.empty()) {
        prompter.ShowError(refusal);
        return;
    }
    // Without a result there is nothing to report and no check is offered.
    if (const auto sent = SendDump(this, midiIn, midiOut, session.Document(), prompter)) {
        ShowMessage(QString::fromStdString(*sent));
        // Checking needs the device's dump back.
        if (midiIn.IsOpen())
            OfferSendCheck(this, midiIn, midiOut, session.Document(), *sent, prompter);
    }
}

void CMainFrame::OnImport() {
    Import({});
}

// The menu passes an empty path and a drop passes the file's own. The selection is read before the
// edit begins and tells the import where its target is.
void CMainFrame::Import(const std::string& path) {
    if (!IsCommandEnabled(Command::Import))
        return;
    const CSelection selection = Selection();
    const bool imported = session.Edit(EditName(Command::Import), [&](CMmt8Document& document) {
        return RunImportCommand(this, document, selection, key, prompter, path);
    });
    if (imported)
        RefreshViews();
}

void CMainFrame::OnExport() {
    if (IsCommandEnabled(Command::Export))
        RunExportCommand(session.Document(), Selection(), prompter);
}

void CMainFrame::OnMidiFileDump() {
    RunMidiFileDump(prompter);
}

void CMainFrame::OnOptions() {
    OpenOptions(0);
}

// Pane 0 stands for the menu: the General page; status panes 1 and 2 open the MIDI page on
// their port list.
void CMainFrame::OpenOptions(int pane) {
    const OptionsTarget target{
        settings, midiIn, midiOut, prompter,
        [this](const std::string& text) { ShowMessage(QString::fromStdString(text)); }};
    // The dialog may close the output the player plays on.
    ReleaseOutput();
    const OptionsFocus focus = pane == 1   ? OptionsFocus::InputPorts
                               : pane == 2 ? OptionsFocus::OutputPorts
                                           : OptionsFocus::Default;
    RunOptions(this, target, pane == 0 ? OptionsPage::General : OptionsPage::Midi, focus);
    // Clears what the dialog reported on the status bar; the views and states are then refreshed,
    // because ports and settings may be different now.
    ShowMessage({});
    RefreshViews();
    RunIdleUpdate();
}

void CMainFrame::OnAbout() {
    RunAbout(this);
}

void CMainFrame::CheckUnaskedDump() {
    // The device window tells of a lost dump; the others keep count so as not to tell it again.
    if (!IsDeviceWindow()) {
        unaskedSeen = midiIn.GetUnaskedCount();
        return;
    }
    ListenForDumps();
    const uint32_t count = midiIn.GetUnaskedCount();
    // While another dialog is open the count is left as it is, so the question follows on a later
    // tick. Two dumps in the meantime, from 2 to 4, lead to one question.
    if (count == unaskedSeen || QApplication::activeModalWidget() != nullptr)
        return;
    // Stored before the question is asked, because the watch timer goes on ticking while it is
    // open.
    unaskedSeen = count;
    if (prompter.AskYesNo("The device sent a dump while Receive was not open; it was not "
                          "kept.\nOpen Receive now, then send the dump from the device again?",
                          "Orvane"))
        OnFileReceive();
}

QAction* CMainFrame::Action(Command command) const {
    return menus->Action(command);
}

QMenu* CMainFrame::RecentFilesMenu() const {
    return menus->RecentFilesMenu();
}
