#include "ui/qt/TreeModel.h"

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "ui/CellTexts.h"
#include "ui/CompareState.h"

namespace {

constexpr uint32_t kRootKinds[2] = {kAllParts, kAllSongs};

} // namespace

CTreeModel::CTreeModel(const CMmt8Document& document, Rename rename, QObject* parent)
    : QAbstractItemModel(parent), document(&document), rename(std::move(rename)) {}

QModelIndex CTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, quintptr{kRootKinds[row]});
    const uint32_t childKind = GetNodeKind(KeyOf(parent)) == kAllParts ? kOnePart : kOneSong;
    return createIndex(row, 0, quintptr{MakeNodeKey(childKind, static_cast<uint32_t>(row))});
}

QModelIndex CTreeModel::parent(const QModelIndex& child) const {
    switch (GetNodeKind(KeyOf(child))) {
    case kOnePart:
        return createIndex(0, 0, quintptr{kAllParts});
    case kOneSong:
        return createIndex(1, 0, quintptr{kAllSongs});
    default:
        return {};
    }
}

int CTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return 2;
    if (parent.column() != 0)
        return 0;
    switch (GetNodeKind(KeyOf(parent))) {
    case kAllParts:
        return kPartCount;
    case kAllSongs:
        return kSongCount;
    default:
        return 0;
    }
}

int CTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole && compare != nullptr && compare->IsActive())
        return QString::fromStdString(GetComparedTreeText(*document, KeyOf(index), *compare));
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(GetTreeNodeText(*document, KeyOf(index)));
    if (role == Qt::EditRole) {
        if (auto name = GetEditableName(*document, KeyOf(index)))
            return QString::fromLatin1(*name);
    }
    if (role == Qt::ToolTipRole) {
        // A song's length in beats; the songs that play a part.
        const uint32_t key = KeyOf(index);
        const std::string tip = GetNodeKind(key) == kOnePart
                                    ? GetPartPlayersText(*document, GetNodeIndex(key))
                                    : GetSongLengthText(*document, key);
        if (!tip.empty())
            return QString::fromStdString(tip);
    }
    return {};
}

bool CTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !rename)
        return false;
    if (!rename(KeyOf(index), value.toString()))
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags CTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (GetEditableName(*document, KeyOf(index)))
        flags |= Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
    return flags;
}

QVariant CTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Alesis MMT8");
    return {};
}

uint32_t CTreeModel::KeyOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<uint32_t>(index.internalId()) : kNoNode;
}

QModelIndex CTreeModel::IndexOf(uint32_t key) const {
    const uint32_t n = GetNodeIndex(key);
    switch (GetNodeKind(key)) {
    case kAllParts:
        return n == 0 ? index(0, 0) : QModelIndex();
    case kAllSongs:
        return n == 0 ? index(1, 0) : QModelIndex();
    case kOnePart:
        return index(static_cast<int>(n), 0, index(0, 0));
    case kOneSong:
        return index(static_cast<int>(n), 0, index(1, 0));
    default:
        return {};
    }
}

void CTreeModel::Repaint() {
    for (int root = 0; root < 2; ++root) {
        const QModelIndex parent = index(root, 0);
        emit dataChanged(index(0, 0, parent), index(rowCount(parent) - 1, 0, parent),
                         {Qt::DisplayRole});
    }
}
