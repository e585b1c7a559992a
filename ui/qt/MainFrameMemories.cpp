// The window's part in many memories: comparing with another, catching a dump the device sent
// unasked, finding parts in backups and handing a memory to another window.
#include "ui/qt/MainFrame.h"

#include "model/Selection.h"
#include "streams/DiskFile.h"
#include "ui/FrameRules.h"
#include "ui/qt/DumpBar.h"
#include "ui/qt/FrameMenus.h"
#include "ui/qt/ListModel.h"
#include "ui/qt/TransportControl.h"
#include "ui/qt/TreeModel.h"
#include "ui/qt/tools/BackupFindDlg.h"
#include "ui/tools/BackupFind.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

// Comparison

bool CMainFrame::CompareWith(const std::string& path) {
    // When the comparison can't be started, the views are left as they are and the caller gets
    // false.
    if (!StartComparison(compare, session.Document(), path, GetFileTitle(path), prompter))
        return false;
    ApplyComparison();
    return true;
}

// Hands the state of compare to both models and the menus, whether it is active or not. The
// selected rows are read first and selected again at the end, so that updating the list between
// the two doesn't lose them.
void CMainFrame::ApplyComparison() {
    const std::vector<uint32_t> rows = SelectedRows();
    treeModel->SetCompareState(&compare);
    listModel->SetCompareState(&compare);
    menus->ShowComparisonItems(compare.IsActive());
    if (listModel->columnCount() > 0)
        FitListColumns();
    SelectRows(rows);
    RefreshViews();
    ScheduleIdleUpdate();
}

// The target depends on the pane: the selected rows count only while the list is active. An empty
// target ends here, before an edit is begun.
void CMainFrame::OnTakeOther() {
    const bool inList = activePane == Pane::List;
    const TakeTarget target = GetTakeTarget(compare, currentNode, inList, SelectedRows());
    if (!IsCommandEnabled(Command::TakeOther) || target.items.empty())
        return;
    // TakeOthers reports whether it changed the document, and the views are refreshed only if the
    // edit went through.
    const bool taken = session.Edit(
        GetEditName(Command::TakeOther, currentNode, inList, target.items),
        [&](CMmt8Document& document) { return TakeOthers(document, compare, target); });
    if (taken)
        RefreshViews();
}

// Dumps the device sends unasked

void CMainFrame::CreateDumpBar() {
    // The bar only reports its buttons; the dump itself stays in caught, where these four handlers
    // find it.
    dumpBar = new CDumpBar({[this] { ReplaceWithCaught(); }, [this] { SaveCaught(); },
                            [this] { HideDumpBar(); }, [this] { OpenCaughtInNewWindow(); }},
                           this);
    dumpBarHolder = new QToolBar(QStringLiteral("Device dump"), this);
    dumpBarHolder->setObjectName(QStringLiteral("DeviceDump"));
    dumpBarHolder->setMovable(false);
    dumpBarHolder->setFloatable(false);
    // Keeps a right-click on the bar from opening the main window's own toolbar menu, which could
    // show or hide it behind the back of caught.
    dumpBarHolder->setContextMenuPolicy(Qt::PreventContextMenu);
    dumpBarHolder->addWidget(dumpBar);
    // The break gives the bar a row of its own below the other toolbars.
    addToolBarBreak();
    addToolBar(Qt::TopToolBarArea, dumpBarHolder);
    dumpBarHolder->hide();
}

// Also false while the window itself is hidden, as Qt counts a child of a hidden window as not
// visible.
bool CMainFrame::IsDumpBarShown() const {
    return dumpBarHolder->isVisible();
}

// The listener is told on each call whether a modal dialog is open, and hands over bytes only when
// there is a dump to offer.
void CMainFrame::ListenForDumps() {
    if (const auto bytes = listener.Tick(QApplication::activeModalWidget() != nullptr))
        OfferDump(*bytes);
}

// A new dump takes the place of one still on offer, so the bar and caught describe the same dump.
// A new window is offered only for an undamaged dump and only where an opener is set.
void CMainFrame::OfferDump(std::span<const uint8_t> bytes) {
    caught = CatchDump(bytes);
    dumpBar->Offer(caught.text, !caught.damaged);
    dumpBar->NewWindowButton()->setVisible(opener != nullptr && !caught.damaged);
    dumpBarHolder->show();
}

// Also forgets the dump, after which replacing and opening in a new window do nothing. Whatever is
// still needed from caught must be used or copied before this call.
void CMainFrame::HideDumpBar() {
    dumpBarHolder->hide();
    caught = CaughtDump{};
}

void CMainFrame::ReplaceWithCaught() {
    if (caught.damaged || caught.bytes.empty())
        return;
    // The whole document is exchanged inside one edit. The bar is hidden only afterwards, because
    // hiding it empties the caught.document read here.
    const bool replaced = session.Edit(kReplaceWithCaughtName, [&](CMmt8Document& document) {
        document = caught.document;
        return true;
    });
    HideDumpBar();
    if (replaced)
        RefreshViews();
    ScheduleIdleUpdate();
}

// Cancelling the dialog or failing to write leaves the bar and the dump in place, so that saving
// can be tried again. Only a successful write lets the dump go.
void CMainFrame::SaveCaught() {
    FileDialogRequest request = CFileCommands::DumpFileDialog();
    request.initialName = GetCaughtFileName(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString());
    const auto path = prompter.ChooseSaveFile(request);
    if (!path)
        return;
    // Kept as it arrived, as a backup is, damaged or not.
    std::string message;
    if (!SaveFileAtomically(*path, caught.bytes, message)) {
        prompter.ShowError(message);
        return;
    }
    HideDumpBar();
    ShowMessage(QString::fromStdString("Saved the device's memory as " + GetFileTitle(*path)));
}

// Find in Backups

void CMainFrame::OpenFindInBackups() {
    // Built at the first call and then reused, so the starting folder comes from the file open at
    // that time: /dumps/a.syx gives /dumps. The document and the meant part are asked for through
    // callbacks and so stay current.
    if (!findDialog) {
        // The open file's folder is where its backups most likely lie.
        const std::string& path = session.Path();
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        findDialog = new CBackupFindDlg(
            {prompter, [this]() -> const CMmt8Document& { return session.Document(); },
             [this] { return GetMeantPart(Selection(), session.Document()); },
             [this](const std::string& file, uint32_t part) { return OpenFoundPart(file, part); }},
            folder, this);
    }
    findDialog->show();
    findDialog->raise();
    findDialog->activateWindow();
}

CBackupFindDlg* CMainFrame::FindInBackups() const {
    return findDialog;
}

// Opening gives no result here, so success is read from the session's count of replacements: if it
// is 4 before and still 4 after, no document was taken and the selection stays as it was.
bool CMainFrame::OpenFoundPart(const std::string& path, uint32_t part) {
    const uint64_t before = session.Replacements();
    files.OpenDropped(path);
    AfterFileCommand();
    if (session.Replacements() == before)
        return false;
    // The part can be selected only now that the new document is in the views. The idle update
    // runs at once instead of being scheduled, so the window is up to date on return.
    SelectNode({NodeKind::OnePart, part});
    RunIdleUpdate();
    return true;
}

// Several windows

void CMainFrame::SetWindowOpener(IWindowOpener* aOpener) {
    opener = aOpener;
    if (opener == nullptr) {
        files.SetNewWindowSink({});
        return;
    }
    files.SetNewWindowSink([this](CMmt8Document document, const std::string& path,
                                  const std::string& title, bool modified) {
        opener->OpenWindow(*this, WindowDocument{std::move(document), path, title, modified});
    });
}

void CMainFrame::StartSharing() {
    ShowMessage({});
    RunIdleUpdate();
    // The window is the timer's parent, so the port checks end with the window.
    auto* portTimer = new QTimer(this);
    connect(portTimer, &QTimer::timeout, this, &CMainFrame::CheckPorts);
    portTimer->start(kPortWatchTickMs);
}

void CMainFrame::ShowDocument(WindowDocument document) {
    // Only the inner document is moved from; path, title and modified remain whole for the same
    // call.
    session.Replace(std::move(document.document), document.path, document.title, document.modified);
    AfterFileCommand();
}

// The flag holds just for this close(), which handles the close event before it returns. If the
// window stays open, the flag must be down again, or the next close would count as answered too.
bool CMainFrame::CloseAnswered() {
    changesAnswered = true;
    const bool closed = close();
    changesAnswered = false;
    return closed;
}

// Without an opener there is no other window to share with, so this one has the device.
bool CMainFrame::IsDeviceWindow() const {
    return opener == nullptr || opener->IsDeviceWindow(*this);
}

bool CMainFrame::IsOutputTakenElsewhere() const {
    return opener != nullptr && opener->IsOtherSounding(*this);
}

// With an opener the request goes to it, as another window may hold the output; alone, the window
// releases its own transport.
void CMainFrame::ReleaseOutput() {
    if (opener != nullptr)
        opener->ReleaseOutputs();
    else
        transport->Release();
}

void CMainFrame::OpenCaughtInNewWindow() {
    if (opener == nullptr || caught.damaged || caught.bytes.empty())
        return;
    // As a received memory: without a file, and modified until it is saved.
    WindowDocument document{caught.document, "", "", true};
    // Comes after the copy above, since hiding the bar empties caught.
    HideDumpBar();
    opener->OpenWindow(*this, std::move(document));
}
