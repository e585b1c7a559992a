/*
 * Shows a part's events as an editable table. The model holds references to events and makes each
 * cell's text from the part when asked; the delegate edits the kind through a list; the view keeps
 * the current row and scroll across refreshes. A typed cell goes from the delegate through setData
 * to the owner's cell editor, and inserts and deletes leave as signals, so nothing here changes
 * the part. The references are pairs of track and index, so after events come or go SetPart has to
 * be called again.
 */
#include "ui/qt/partview/EventListView.h"

#include "ui/qt/partview/PartPainter.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

EventColumn ColumnOf(const QModelIndex& index) {
    return static_cast<EventColumn>(index.column());
}

// The kind is chosen from a list; every other cell is typed.
class CEventListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (ColumnOf(index) != EventColumn::Kind)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        for (uint32_t type : kEventKinds)
            box->addItem(GetEventKindName(type));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // On a box that is not editable this selects the item with the same text and changes
        // nothing if there is none, so the kind cell's text has to match GetEventKindName.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The kind travels as its name, like typed text, so the cell editor gets a string whatever
        // the column.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

// An unchanged row count announces a new layout, which lets a view keep its selection by position;
// otherwise the model resets and the view loses it. Retyping a cell in a list of 40 rows keeps the
// selection, while a 41st event resets the list.
void CEventListModel::SetPart(const CMmt8Part* newPart, uint8_t trackMask, const CGrid& newGrid,
                              bool fresh) {
    std::vector<CNoteRef> newRows =
        newPart ? GetEventRows(*newPart, trackMask) : std::vector<CNoteRef>();
    grid = newGrid;
    if (!fresh && newRows.size() == rows.size() && newPart != nullptr && part != nullptr) {
        // The part and its rows are swapped together between the two signals, so that a view never
        // reads old references against the new part.
        emit layoutAboutToBeChanged();
        part = newPart;
        rows = std::move(newRows);
        emit layoutChanged();
        if (!rows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, kEventColumnCount - 1));
        return;
    }
    beginResetModel();
    part = newPart;
    rows = std::move(newRows);
    endResetModel();
}

int CEventListModel::GetRow(CNoteRef ref) const {
    const auto at = std::find(rows.begin(), rows.end(), ref);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

// A table's cells have no children, so a valid parent has to report no rows.
int CEventListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int CEventListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kEventColumnCount;
}

// Null without a part, for a row out of range, or for a reference past the end of its track. data,
// flags and setData rely on this test before they index rows, which checks nothing itself.
const CMmt8Event* CEventListModel::EventAt(const QModelIndex& index) const {
    if (!part || !index.isValid() || index.row() >= rowCount())
        return nullptr;
    const CNoteRef ref = rows[static_cast<size_t>(index.row())];
    const auto& events = part->tracks[ref.track].events;
    return ref.index < events.size() ? &events[ref.index] : nullptr;
}

QVariant CEventListModel::data(const QModelIndex& index, int role) const {
    if (!EventAt(index))
        return {};
    const EventColumn column = ColumnOf(index);
    const CNoteRef ref = rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(GetEventCellText(*part, ref, column, grid));
    case Qt::TextAlignmentRole:
        if (column == EventColumn::Kind || column == EventColumn::Name)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        const std::string hint = GetEventCellHint(*part, ref, column);
        return hint.empty() ? QVariant() : QString::fromStdString(hint);
    }
    case Qt::DecorationRole:
        if (column == EventColumn::Track)
            return GetTrackColour(ref.track);
        return {};
    default:
        return {};
    }
}

QVariant CEventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kEventColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto column = static_cast<EventColumn>(section);
    if (role == Qt::DisplayRole)
        return QString(GetEventColumnTitle(column));
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(GetEventColumnHint(column, grid));
    return {};
}

Qt::ItemFlags CEventListModel::flags(const QModelIndex& index) const {
    const CMmt8Event* event = EventAt(index);
    if (!event)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Whether a cell can be typed into depends on the event as well as on the column.
    if (IsEventCellEditable(*event, ColumnOf(index)))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Returns the cell editor's verdict and emits no dataChanged: new text shows through the next
// SetPart. The reference is passed by value, so the editor may call SetPart, which replaces rows,
// while it runs.
bool CEventListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !EventAt(index) || !cellEditor)
        return false;
    return cellEditor(rows[static_cast<size_t>(index.row())], ColumnOf(index),
                      value.toString().toStdString());
}

CEventListView::CEventListView(QWidget* parent)
    : QTableView(parent), listModel(new CEventListModel(this)) {
    setModel(listModel);
    setItemDelegate(new CEventListDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Tab leaves the list for the next widget instead of walking through the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Widths for the longest text of each column, so that a long part needs no measuring.
    const QFontMetrics metrics = fontMetrics();
    // One text for each column, in the order of EventColumn. The loop below reads
    // kEventColumnCount of them, so a new column needs an entry here too.
    const char* const kWidest[] = {
        "000:00:00", "Track", "Pitch Bend", "Channel", "General Purpose Slider 1 (16)",
        "-0000",     "000:00"};
    for (int c = 0; c < kEventColumnCount; ++c) {
        const int title =
            metrics.horizontalAdvance(GetEventColumnTitle(static_cast<EventColumn>(c)));
        horizontalHeader()->resizeSection(
            c, std::max(title, metrics.horizontalAdvance(kWidest[c])) + 28);
    }
    // The columns keep their widths; a stretched last one would put lengths far from the rest.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
}

void CEventListView::SetPart(const CMmt8Part* part, uint8_t trackMask, const CGrid& grid,
                             bool samePart) {
    // Taken before the model changes, because a reset clears the view's current index. Afterwards
    // just the row and column numbers in it are used.
    const QModelIndex current = currentIndex();
    const int scroll = verticalScrollBar()->value();
    const int before = listModel->rowCount();
    listModel->SetPart(part, trackMask, grid, !samePart);
    const int rows = listModel->rowCount();
    if (!samePart) {
        // An equal count means the model kept its positions and nothing needs restoring. With the
        // last of 10 rows current, deleting it leaves 9, and min(9, 8) makes row 8 current, the
        // new last one.
        scrollToTop();
    } else if (rows != before && current.isValid() && rows > 0) {
        // After an insert, a delete or an undo the list stays where the user was.
        selectionModel()->setCurrentIndex(
            listModel->index(std::min(current.row(), rows - 1), current.column()),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Set last, since making a row current can itself scroll the view.
        verticalScrollBar()->setValue(scroll);
    }
}

std::vector<CNoteRef> CEventListView::SelectedRefs() const {
    std::vector<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        selected.push_back(index.row());
    // The selection model promises no order by position, so the rows are sorted before they become
    // references.
    std::sort(selected.begin(), selected.end());
    std::vector<CNoteRef> refs;
    for (int row : selected) {
        if (row < listModel->rowCount())
            refs.push_back(listModel->GetRef(row));
    }
    return refs;
}

std::optional<CNoteRef> CEventListView::CurrentRef() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() >= listModel->rowCount())
        return std::nullopt;
    return listModel->GetRef(current.row());
}

// Does nothing when the event is not listed, for instance because its track is not shown. The
// current column is kept, so that moving along by keyboard goes on in the same column.
void CEventListView::SetCurrentRef(CNoteRef ref) {
    const int row = listModel->GetRow(ref);
    if (row < 0)
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex at = listModel->index(row, column);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    scrollTo(at);
}

void CEventListView::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Page Up and Down switch the view's pages.
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    // During an edit, or with a modifier held, Insert and Del keep their usual meaning in the base
    // class.
    if (state() != EditingState && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Insert) {
            emit InsertRequested(-1);
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            emit DeleteRequested();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// The entries emit the same signals as the keys. A copy needs a current row and a delete needs
// selected rows, two different things in a list with extended selection, so each is enabled by its
// own test; inserting a new event of some kind needs neither.
void CEventListView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction("Insert Copy", this, [this] { emit InsertRequested(-1); });
    copy->setShortcut(QKeySequence(Qt::Key_Insert));
    copy->setEnabled(CurrentRef().has_value());
    for (uint32_t type : kEventKinds) {
        menu.addAction(QString("Insert %1").arg(GetEventKindName(type)), this,
                       [this, type] { emit InsertRequested(static_cast<int>(type)); });
    }
    menu.addSeparator();
    QAction* remove = menu.addAction("Delete", this, [this] { emit DeleteRequested(); });
    remove->setShortcut(QKeySequence::Delete);
    remove->setEnabled(!selectionModel()->selectedRows().isEmpty());
    menu.exec(event->globalPos());
}
