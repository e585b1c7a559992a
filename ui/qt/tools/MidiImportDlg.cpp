/*
 * Lets the user pick a MIDI file, tick its tracks and set the options of one import job. Run goes
 * through Start, which sets the boxes from the settings and gets a file loaded, and only then
 * shows the window. The rows object, built over the job, holds the ticks and device track texts;
 * the list is a view of it, refilled after a load and retexted after a tick. The filling flag
 * keeps the list's own change signals from being taken for the user's. The settings are written in
 * accept alone, which also copies the whole set of options into the job.
 */
#include "ui/qt/tools/MidiImportDlg.h"

#include "midifile/MidiFileDump.h"
#include "settings/AppSettings.h"
#include "ui/Prompter.h"
#include "ui/tools/FileFilters.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { TickColumn, TrackColumn, DeviceTrackColumn, EventsColumn };

// The six options in check-box order, with their texts.
struct OptionBox {
    const char* text;
    bool ImportOptions::*field;
};
// The options array of the dialog runs in this same order, so moving an entry means adjusting
// kSysexBox and kExplodeBox as well.
constexpr OptionBox kOptionBoxes[6] = {
    {"Import &aftertouch events", &ImportOptions::importAftertouch},
    {"Import syse&x events", &ImportOptions::importSysex},
    {"Import &markers as parts", &ImportOptions::markersAsParts},
    {"Set &first event time to zero", &ImportOptions::startAtZero},
    {"Ignore set track &channel events", &ImportOptions::ignoreChannelPrefix},
    {"&Explode Type0 Midi files", &ImportOptions::explodeType0},
};
constexpr size_t kSysexBox = 1;
constexpr size_t kExplodeBox = 5;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CMidiImportDlg::CMidiImportDlg(CMidiImport& aJob, CRegistryKey& aKey, IPrompter& aPrompter,
                               QWidget* parent)
    : QDialog(parent), job(aJob), key(aKey), prompter(aPrompter), rows(aJob),
      pathEdit(new QLineEdit(this)), list(new QTreeWidget(this)) {
    setWindowTitle("MIDI File Import");
    auto* label = new QLabel("&Standard MIDI File to import tracks from:", this);
    label->setBuddy(pathEdit);
    auto* browse = new QPushButton("...", this);
    // Push buttons in a dialog are auto-default in Qt; with that off, Enter goes to OK even while
    // this button has the focus.
    browse->setAutoDefault(false);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 16);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });

    const int w = list->fontMetrics().horizontalAdvance("XXX");
    list->setColumnCount(4);
    list->setHeaderLabels({"  ", "MIDI Track", "MMT8 Track", "MIDI Events"});
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsMovable(false);
    list->setColumnWidth(TickColumn, w + 16);
    list->setColumnWidth(TrackColumn, 8 * w);
    list->setColumnWidth(DeviceTrackColumn, 4 * w);
    list->setMinimumSize(18 * w + 24, 8 * list->fontMetrics().lineSpacing());
    connect(list, &QTreeWidget::itemChanged, this, &CMidiImportDlg::OnItemChanged);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &CMidiImportDlg::OnItemDoubleClicked);

    auto* group = new QGroupBox("Import options", this);
    auto* grid = new QGridLayout(group);
    for (size_t i = 0; i < options.size(); ++i) {
        options[i] = new QCheckBox(kOptionBoxes[i].text, group);
        // Fills each column with three boxes before starting the next: box 4 lands in row 1 of
        // column 1.
        grid->addWidget(options[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
    }
    // The clicked signal comes from the user only, so the setChecked calls in Start do not set off
    // a reload.
    connect(options[kExplodeBox], &QCheckBox::clicked, this, &CMidiImportDlg::OnExplodeClicked);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMidiImportDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(pathEdit);
    fileRow->addWidget(browse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(fileRow);
    layout->addWidget(list, 1);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

bool CMidiImportDlg::Start(const std::string& path) {
    ImportOptions stored;
    ReadImportOptions(key, stored);
    // The boxes must be set before either way of loading below, because LoadFile takes two of the
    // options from them.
    for (size_t i = 0; i < options.size(); ++i)
        options[i]->setChecked(stored.*kOptionBoxes[i].field);
    if (path.empty())
        return Browse();
    pathEdit->setText(Text(path));
    LoadFile(path);
    return true;
}

int CMidiImportDlg::Run(const std::string& path) {
    if (!Start(path))
        return QDialog::Rejected;
    return exec();
}

bool CMidiImportDlg::Browse() {
    const auto path = prompter.ChooseOpenFile(
        {{kMidiFilesFilter, kAllFilesFilter}, "mid", pathEdit->text().toStdString()});
    // Cancelling leaves the path, the list and the job as they were.
    if (!path)
        return false;
    pathEdit->setText(Text(*path));
    LoadFile(*path);
    return true;
}

void CMidiImportDlg::LoadFile(const std::string& path) {
    std::string message;
    // The reading takes the options as the boxes show them now.
    job.explodeType0 = options[kExplodeBox]->isChecked();
    // These two options reach the job before OK because the load depends on them; accept later
    // sets them again together with the others.
    job.importSysex = options[kSysexBox]->isChecked();
    const bool loaded = rows.Load(path, message);
    // Done after a failed load too, so that the list matches what rows holds by the time the
    // message appears.
    FillRows();
    if (!loaded)
        prompter.ShowError(message);
}

void CMidiImportDlg::FillRows() {
    // Setting a tick or a text emits itemChanged; without the flag OnItemChanged would write ticks
    // back into rows while the list is half built.
    filling = true;
    list->clear();
    // Items are added in row order and the list is not sorted, so an item's place in the list is
    // its index in rows. Both item handlers rely on that.
    for (size_t row = 0; row < rows.GetCount(); ++row) {
        auto* item = new QTreeWidgetItem(list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(TickColumn, rows.IsTicked(row) ? Qt::Checked : Qt::Unchecked);
        item->setText(TrackColumn, Text(rows.GetTrackName(row)));
        item->setText(EventsColumn, Text(rows.GetEventCountText(row)));
    }
    filling = false;
    // ShowAssignment clears the flag itself when it ends, so it has to come after the last guarded
    // change here.
    ShowAssignment();
}

void CMidiImportDlg::ShowAssignment() {
    filling = true;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->topLevelItem(row)->setText(DeviceTrackColumn,
                                         Text(rows.GetDeviceTrackText(static_cast<size_t>(row))));
    filling = false;
}

void CMidiImportDlg::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (filling || column != TickColumn)
        return;
    const int row = list->indexOfTopLevelItem(item);
    // The index is -1 for an item that is not at the top level of the list, and the cast below
    // would turn that into a huge row number.
    if (row < 0)
        return;
    rows.SetTicked(static_cast<size_t>(row), item->checkState(TickColumn) == Qt::Checked);
    // The texts are asked for again for all rows, not just for the one that was ticked.
    ShowAssignment();
}

void CMidiImportDlg::OnItemDoubleClicked(QTreeWidgetItem* item, int column) {
    const int row = list->indexOfTopLevelItem(item);
    if (row < 0 || column == TickColumn)
        return;
    prompter.ShowText("MIDI Track Dump",
                      BuildMidiTrackDump(rows.GetTrack(static_cast<size_t>(row))).GetText());
}

void CMidiImportDlg::OnExplodeClicked() {
    // For a file whose rows do not depend on the option nothing is read again, so the user's ticks
    // stay. Otherwise the load builds the rows anew.
    if (!rows.DependsOnExplode())
        return;
    const std::string path = pathEdit->text().toStdString();
    if (!path.empty())
        LoadFile(path);
}

ImportOptions CMidiImportDlg::ReadBoxes() const {
    ImportOptions chosen;
    for (size_t i = 0; i < options.size(); ++i)
        chosen.*kOptionBoxes[i].field = options[i]->isChecked();
    return chosen;
}

void CMidiImportDlg::accept() {
    const ImportOptions chosen = ReadBoxes();
    WriteImportOptions(key, chosen);
    // The job is itself an ImportOptions; the cast assigns that part alone and leaves its targets
    // and the loaded file in place. It has to be done before the dialog closes, as the caller
    // imports right after that.
    static_cast<ImportOptions&>(job) = chosen;
    QDialog::accept();
}
