/*
 * Searches a folder and those inside it for dumps with a part of a given name or the same music,
 * on a worker thread so that the window stays usable. Find starts the thread, which gathers its
 * results in a shared Progress under a lock and has Post queue TakeProgress; that moves them into
 * the list on the dialog's own thread. Cancel only raises the stop flag, while StopWorker also
 * waits for the thread. The enabled controls follow from Inputs, through UpdateStates, after each
 * change.
 */
#include "ui/qt/tools/BackupFindDlg.h"

#include "model/Mmt8Document.h"
#include "ui/Prompter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The order matches the header labels and the texts TakeProgress gives each row. The file column
// also carries the row's index into hits.
enum Column { kFileColumn, kPartColumn, kNameColumn, kDateColumn };
// The skipped files the summary's tooltip names, the first ones.
constexpr size_t kSkippedShown = 20;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CBackupFindDlg::CBackupFindDlg(Host aHost, const std::string& folder, QWidget* parent)
    : QDialog(parent), host(std::move(aHost)), folderField(new QLineEdit(Text(folder), this)),
      chooseButton(new QPushButton(QStringLiteral("C&hoose\u2026"), this)),
      nameChoice(new QRadioButton(QStringLiteral("Parts &named"), this)),
      nameField(new QLineEdit(this)), musicChoice(new QRadioButton(this)),
      findButton(new QPushButton(QStringLiteral("&Find"), this)),
      cancelButton(new QPushButton(QStringLiteral("Cance&l"), this)),
      hitList(new QTreeWidget(this)), summary(new QLabel(this)),
      openButton(new QPushButton(QStringLiteral("&Open"), this)) {
    setWindowTitle(QString::fromLatin1(kFindInBackupsTitle));
    setObjectName(QStringLiteral("Orvane_FindInBackups"));

    auto* folderLabel = new QLabel(QStringLiteral("Fol&der:"), this);
    folderLabel->setBuddy(folderField);
    folderField->setToolTip(QStringLiteral("The dumps (.syx files) in this folder and the "
                                           "folders inside it are searched"));
    nameField->setPlaceholderText(QStringLiteral("a part name or a piece of it, any case"));
    nameChoice->setChecked(true);
    auto* choices = new QButtonGroup(this);
    choices->addButton(nameChoice);
    choices->addButton(musicChoice);
    musicChoice->setToolTip(QStringLiteral("The same beats and events, whatever the name and "
                                           "the tracks' channels"));
    findButton->setDefault(true);
    // In a QDialog a push button with the focus takes over as default. With that off here and on
    // Close below, Enter in the fields still means Find.
    for (QPushButton* button : {chooseButton, cancelButton, openButton})
        button->setAutoDefault(false);

    hitList->setColumnCount(4);
    hitList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Part"),
                              QStringLiteral("Name"), QStringLiteral("Date")});
    hitList->setRootIsDecorated(false);
    hitList->setUniformRowHeights(true);
    hitList->setAllColumnsShowFocus(true);
    hitList->setSelectionMode(QAbstractItemView::SingleSelection);
    hitList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = hitList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
    // Sample texts measured in the list's font set the widths, so that the columns fit at any font
    // size.
    const QFontMetrics metrics = hitList->fontMetrics();
    const int padding = metrics.averageCharWidth() * 3;
    header->resizeSection(kPartColumn, metrics.horizontalAdvance(QStringLiteral("Part")) + padding);
    header->resizeSection(kNameColumn,
                          metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMMMMMM")) + padding);
    header->resizeSection(kDateColumn,
                          metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + padding);
    // A long path keeps its file name in sight.
    hitList->setTextElideMode(Qt::ElideMiddle);
    hitList->setMinimumWidth(metrics.averageCharWidth() * 72);
    hitList->setMinimumHeight(metrics.lineSpacing() * 8);
    summary->setWordWrap(true);

    auto* query = new QGridLayout;
    query->addWidget(folderLabel, 0, 0);
    query->addWidget(folderField, 0, 1);
    query->addWidget(chooseButton, 0, 2);
    query->addWidget(nameChoice, 1, 0);
    query->addWidget(nameField, 1, 1);
    query->addWidget(findButton, 1, 2);
    query->addWidget(musicChoice, 2, 0, 1, 2);
    query->addWidget(cancelButton, 2, 2);
    query->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttons->addButton(openButton, QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(query);
    layout->addWidget(hitList, 1);
    layout->addWidget(summary);
    layout->addWidget(buttons);

    connect(chooseButton, &QPushButton::clicked, this, &CBackupFindDlg::ChooseFolder);
    connect(findButton, &QPushButton::clicked, this, &CBackupFindDlg::Find);
    connect(cancelButton, &QPushButton::clicked, this, &CBackupFindDlg::Cancel);
    connect(openButton, &QPushButton::clicked, this, &CBackupFindDlg::OpenHit);
    connect(hitList, &QTreeWidget::itemActivated, this, &CBackupFindDlg::OpenHit);
    connect(hitList, &QTreeWidget::itemSelectionChanged, this, &CBackupFindDlg::UpdateStates);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBackupFindDlg::reject);
    for (QLineEdit* field : {folderField, nameField})
        connect(field, &QLineEdit::textChanged, this, &CBackupFindDlg::UpdateStates);
    // The two radio buttons exclude each other, so this one's toggling reports a change of either.
    connect(nameChoice, &QRadioButton::toggled, this, &CBackupFindDlg::UpdateStates);
    // Typing a name means finding by name.
    connect(nameField, &QLineEdit::textEdited, this, [this] { nameChoice->setChecked(true); });
    // Comes last because it reads the controls, names the music choice and sets the first enabled
    // states.
    ShowMeantPart();
    nameField->setFocus();
    resize(metrics.averageCharWidth() * 110, metrics.lineSpacing() * 30);
}

// The thread uses this dialog, so it must have ended before the members go. Destroying a
// std::thread that is still joinable would also end the program.
CBackupFindDlg::~CBackupFindDlg() {
    StopWorker();
}

bool CBackupFindDlg::event(QEvent* event) {
    // The user may have chosen another part in the main window meanwhile.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        ShowMeantPart();
    return QDialog::event(event);
}

void CBackupFindDlg::keyPressEvent(QKeyEvent* event) {
    // Enter on a hit opens it (the list tells), and must not search again as well.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && hitList->hasFocus())
        return;
    QDialog::keyPressEvent(event);
}

// Close and Esc come here. The search is only told to stop, so hiding the dialog does not wait for
// it.
void CBackupFindDlg::reject() {
    Cancel();
    QDialog::reject();
}

QString CBackupFindDlg::GetSummary() const {
    return summary->text();
}

// A snapshot of the controls and the search state, from which both the enabled states and the
// query are worked out.
BackupFindInputs CBackupFindDlg::Inputs() const {
    BackupFindInputs in;
    in.folder = folderField->text().toStdString();
    in.by = musicChoice->isChecked() ? BackupFindBy::Music : BackupFindBy::Name;
    in.nameText = nameField->text().toStdString();
    in.hasMusic = meantPart.has_value();
    in.searching = searching;
    in.hitChosen = !hitList->selectedItems().isEmpty();
    return in;
}

// Takes over the part now meant in the main window, an index into the document's parts. During a
// search the choice stays as it was when the search began.
void CBackupFindDlg::ShowMeantPart() {
    if (searching)
        return;
    meantPart = host.meantPart();
    // A name may hold an ampersand, which must not become a mnemonic.
    QString choice = Text(GetMusicChoiceText(host.document(), meantPart));
    choice.replace(QLatin1Char('&'), QLatin1String("&&"));
    // The mnemonic's ampersand is added after the doubling, or it would be doubled too: "A&B"
    // becomes "&A&&B", shown as "A&B" with A as its key.
    musicChoice->setText(QLatin1Char('&') + choice);
    // Without a part there is no music to compare, so the choice falls back to the name.
    if (!meantPart && musicChoice->isChecked())
        nameChoice->setChecked(true);
    UpdateStates();
}

void CBackupFindDlg::UpdateStates() {
    const BackupFindStates states = GetBackupFindStates(Inputs());
    // The casts give the list a single element type, since the fields and buttons are of different
    // classes.
    for (QWidget* control :
         {static_cast<QWidget*>(folderField), static_cast<QWidget*>(chooseButton),
          static_cast<QWidget*>(nameChoice), static_cast<QWidget*>(nameField)})
        control->setEnabled(states.canEditQuery);
    musicChoice->setEnabled(states.canChooseMusic);
    findButton->setEnabled(states.canFind);
    cancelButton->setEnabled(states.canCancel);
    openButton->setEnabled(states.canOpen);
}

void CBackupFindDlg::ChooseFolder() {
    const auto folder = host.prompter.ChooseFolder("Choose the Folder of Backups",
                                                   folderField->text().toStdString());
    // No folder means the choice was called off, and the field keeps its text.
    if (folder)
        folderField->setText(Text(*folder));
}

void CBackupFindDlg::Find() {
    // The document may have changed since the window was last activated, so the index is fetched
    // anew before it is used on the parts.
    ShowMeantPart();
    const BackupFindInputs in = Inputs();
    const CMmt8Part* music = meantPart ? &host.document().parts[*meantPart] : nullptr;
    const std::optional<CBackupQuery> query = GetBackupQuery(in, music);
    if (!query)
        return;
    // The old thread must be joined before stop is cleared below, or it would carry on, and before
    // worker is assigned, as assigning over a joinable std::thread ends the program.
    StopWorker();
    hits.clear();
    skipped.clear();
    hitList->clear();
    summary->setToolTip({});
    searchedFolder = folderField->text().trimmed().toStdString();
    searching = true;
    stop = false;
    // Each search has its own Progress, so that nothing an earlier one left behind gets into the
    // new list.
    progress = std::make_shared<Progress>();
    summary->setText(Text(GetBackupFindSummary({}, true, "")));
    UpdateStates();
    // The thread works on its own copies of the folder and the query and shares ownership of the
    // Progress. It touches no widget; the dialog serves it only for stop and Post.
    worker = std::thread([this, shared = progress, folder = searchedFolder, found = *query] {
        BackupSearchEvents events;
        events.found = [&](const BackupHit& hit) {
            const std::lock_guard<std::mutex> hold(shared->lock);
            shared->hits.push_back(hit);
            ++shared->counts.hits;
        };
        // Neither this nor the hit and folder callbacks post. What they store is fetched with the
        // next Post, at the latest the one after the search.
        events.skipped = [&](const std::string&, const std::string& message) {
            const std::lock_guard<std::mutex> hold(shared->lock);
            shared->skipped.push_back(message);
            ++shared->counts.unreadable;
        };
        events.folderProblem = [&](const std::string& message) {
            const std::lock_guard<std::mutex> hold(shared->lock);
            shared->problem = message;
        };
        events.searched = [&] {
            {
                const std::lock_guard<std::mutex> hold(shared->lock);
                ++shared->counts.files;
            }
            // Called with the lock released, because Post takes the same mutex and a std::mutex
            // cannot be locked twice by one thread.
            Post(*shared);
        };
        events.goOn = [&] { return !stop; };
        const std::string folders[] = {folder};
        const BackupSearchCounts counts = SearchBackups(folders, found, events);
        {
            const std::lock_guard<std::mutex> hold(shared->lock);
            // The search's own totals replace the running counts, under the same lock as done, so
            // that TakeProgress sees both together.
            shared->counts = counts;
            shared->done = true;
        }
        Post(*shared);
    });
}

// Keeps at most one TakeProgress pending per search: if three files are finished before the dialog
// gets to run, one call takes the results of all three. A skipped post loses nothing, since the
// pending call has yet to take the lock and will find the new data.
void CBackupFindDlg::Post(Progress& shared) {
    {
        const std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.posted)
            return;
        shared.posted = true;
    }
    // Queued, so that it runs on the dialog's thread, the only one that may touch widgets.
    QMetaObject::invokeMethod(this, &CBackupFindDlg::TakeProgress, Qt::QueuedConnection);
}

void CBackupFindDlg::TakeProgress() {
    if (!progress)
        return;
    std::vector<BackupHit> taken;
    std::vector<std::string> takenSkipped;
    BackupSearchCounts counts;
    std::string problem;
    bool done = false;
    {
        const std::lock_guard<std::mutex> hold(progress->lock);
        // Swapping keeps the lock short; the rows are built after it is released, without holding
        // up the search.
        taken.swap(progress->hits);
        takenSkipped.swap(progress->skipped);
        counts = progress->counts;
        problem = progress->problem;
        done = progress->done;
        // Cleared under the same lock as the taking, so that whatever is added afterwards posts
        // again.
        progress->posted = false;
    }
    QList<QTreeWidgetItem*> items;
    for (const BackupHit& hit : taken) {
        const BackupHitRow row = GetBackupHitRow(hit, searchedFolder);
        auto* item = new QTreeWidgetItem(
            QStringList{Text(row.file), Text(row.part), Text(row.name), Text(row.date)});
        item->setToolTip(kFileColumn, Text(hit.path));
        // The size before the push is the hit's index: with 5 hits present, the next row stores 5
        // and its hit lands in hits[5].
        item->setData(kFileColumn, Qt::UserRole, static_cast<qulonglong>(hits.size()));
        hits.push_back(hit);
        items.push_back(item);
    }
    hitList->addTopLevelItems(items);
    for (std::string& message : takenSkipped)
        skipped.push_back(std::move(message));
    if (done) {
        // Waits only for the thread's last steps. The lock must be free by now, because the final
        // Post still needs it.
        StopWorker();
        searching = false;
        // Selects the first hit so that Open has something to act on, but leaves a row the user
        // has already picked.
        if (!hits.empty() && hitList->currentItem() == nullptr)
            hitList->setCurrentItem(hitList->topLevelItem(0));
    }
    // Comes after searching is updated, so that the last call shows the finished text.
    summary->setText(Text(GetBackupFindSummary(counts, searching, problem)));
    QString tip;
    for (size_t i = 0; i < skipped.size() && i < kSkippedShown; ++i)
        tip += Text("Skipped: " + skipped[i]);
    if (skipped.size() > kSkippedShown)
        tip += QStringLiteral("\u2026");
    summary->setToolTip(tip.trimmed());
    UpdateStates();
}

// Does not wait. The controls stay in their searching state until the thread has ended and
// TakeProgress sees done.
void CBackupFindDlg::Cancel() {
    stop = true;
}

// Blocks until the thread has ended. May be called when no search ever ran or the thread is
// already joined, but not from the thread itself.
void CBackupFindDlg::StopWorker() {
    stop = true;
    if (worker.joinable())
        worker.join();
}

void CBackupFindDlg::OpenHit() {
    const QTreeWidgetItem* item = hitList->currentItem();
    // A tree can have a current item that is not selected, and only a selected one counts as
    // chosen.
    if (item == nullptr || hitList->selectedItems().isEmpty())
        return;
    const size_t index = item->data(kFileColumn, Qt::UserRole).toULongLong();
    if (index >= hits.size())
        return;
    // A copy, so that the hit stays valid even if a new search clears the list while the host is
    // opening it.
    const BackupHit hit = hits[index];
    host.open(hit.path, hit.part);
}
