/*
 * Answers the list view's questions about rows, columns, titles and cell texts for one node of the
 * document. Texts are built on each request, while the row and column counts are cached, so the
 * view learns of a new size through a model reset in ShowNode or SetCompareState. The document,
 * the listening state and the comparison are borrowed through pointers and have to outlive their
 * use here. An active comparison switches titles, cell texts and column count to their compared
 * forms together.
 */
#include "ui/qt/ListModel.h"

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "ui/CellTexts.h"
#include "ui/CompareState.h"

CListModel::CListModel(const CMmt8Document& aDocument, QObject* parent)
    : QAbstractTableModel(parent), document(&aDocument) {}

NodeKind CListModel::Kind() const {
    return node.kind;
}

int CListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows;
}

bool CListModel::IsComparing() const {
    return compare != nullptr && compare->IsActive();
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

int CListModel::CountColumns() const {
    if (Kind() == NodeKind::None)
        return 0;
    return IsComparing() ? GetComparedColumnCount(Kind(), *compare) : kListColumnCount;
}

// The columns are counted inside the reset and after the pointer is set, because CountColumns
// reads it; a null state brings the plain columns back.
void CListModel::SetCompareState(const CCompareState* state) {
    beginResetModel();
    compare = state;
    columns = CountColumns();
    endResetModel();
}

QVariant CListModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && role == Qt::ToolTipRole && Kind() == NodeKind::Parts) {
        const std::string players =
            GetPartPlayersText(*document, static_cast<uint32_t>(index.row()));
        return players.empty() ? QVariant() : QString::fromStdString(players);
    }
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const auto row = static_cast<uint32_t>(index.row());
    if (IsComparing())
        return QString::fromStdString(
            GetComparedCellText(*document, node, row, index.column(), *compare));
    return QString::fromLatin1(
        listening != nullptr ? GetListCellText(*document, node, row, index.column(), *listening)
                             : GetListCellText(*document, node, row, index.column()));
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::ToolTipRole && IsComparing() && section == kChangesColumn)
        return QString::fromStdString(GetChangesColumnTip(*compare));
    if (role == Qt::DisplayRole && IsComparing())
        return QString::fromLatin1(GetComparedColumnTitle(Kind(), section, *compare));
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(GetListColumnTitle(Kind(), section));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// With 8 rows of the same kind before and after, the key is swapped and the cells are repainted,
// which leaves the view's selection alone. 8 rows against 9 reset the model, and so does a song's
// list even at equal length.
bool CListModel::ShowNode(NodeKey key) {
    const int count = static_cast<int>(GetListRowCount(*document, key));
    if (key.kind == Kind() && Kind() != NodeKind::OneSong && count == rows) {
        node = key;
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::DisplayRole});
        return false;
    }
    beginResetModel();
    node = key;
    rows = count;
    columns = CountColumns();
    endResetModel();
    return true;
}

Qt::ItemFlags CListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}
