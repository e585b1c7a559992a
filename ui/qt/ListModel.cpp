#include "ui/qt/ListModel.h"

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "ui/CellTexts.h"

CListModel::CListModel(const CMmt8Document& aDocument, QObject* parent)
    : QAbstractTableModel(parent), document(&aDocument) {}

NodeKind CListModel::Kind() const {
    return node.kind;
}

int CListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows;
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || Kind() == NodeKind::None ? 0 : kListColumnCount;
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
    return QString::fromLatin1(
        listening != nullptr ? GetListCellText(*document, node, row, index.column(), *listening)
                             : GetListCellText(*document, node, row, index.column()));
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(GetListColumnTitle(Kind(), section));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool CListModel::ShowNode(NodeKey key) {
    const int count = static_cast<int>(GetListRowCount(*document, key));
    if (key.kind == Kind() && Kind() != NodeKind::OneSong && count == rows) {
        node = key;
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, kListColumnCount - 1), {Qt::DisplayRole});
        return false;
    }
    beginResetModel();
    node = key;
    rows = count;
    endResetModel();
    return true;
}
