/*
 * Presents a document as a fixed two-level tree without storing anything per node: each index
 * carries its packed node key as internal id. KeyOf() unpacks that key, and the other methods work
 * out parents, row counts, texts and flags from it; IndexOf() goes the other way, from a key to an
 * index. An edit travels from setData() to the rename callback, while Repaint() makes the views
 * fetch the children's texts again after a change from elsewhere.
 */
#include "ui/qt/TreeModel.h"

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "ui/CellTexts.h"
#include "ui/CompareState.h"

namespace {

// The position here is the root's row. parent() and IndexOf() write the rows 0 and 1 out, so a
// different order must be made there too.
constexpr NodeKind kRootKinds[2] = {NodeKind::Parts, NodeKind::Songs};

} // namespace

CTreeModel::CTreeModel(const CMmt8Document& aDocument, Rename aRename, QObject* parent)
    : QAbstractItemModel(parent), document(&aDocument), rename(std::move(aRename)) {}

QModelIndex CTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, quintptr{PackNodeKey({kRootKinds[row]})});
    // rowCount() is 0 for a child, so the range check above lets only the two roots through as
    // parent, and what is not Parts is Songs.
    const NodeKind childKind =
        KeyOf(parent).kind == NodeKind::Parts ? NodeKind::OnePart : NodeKind::OneSong;
    // The row doubles as the item's number: row 5 under Songs gets the key {OneSong, 5}.
    return createIndex(row, 0, quintptr{PackNodeKey({childKind, static_cast<uint32_t>(row)})});
}

// Qt compares indexes by row, column and id, so the roots made here must have the same three
// values as those index() makes.
QModelIndex CTreeModel::parent(const QModelIndex& child) const {
    switch (KeyOf(child).kind) {
    case NodeKind::OnePart:
        return createIndex(0, 0, quintptr{PackNodeKey({NodeKind::Parts})});
    case NodeKind::OneSong:
        return createIndex(1, 0, quintptr{PackNodeKey({NodeKind::Songs})});
    default:
        return {};
    }
}

int CTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return 2;
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0)
        return 0;
    switch (KeyOf(parent).kind) {
    case NodeKind::Parts:
        return kPartCount;
    case NodeKind::Songs:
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
    // This must stand before the plain DisplayRole test, which would otherwise answer first and
    // leave the differences unmarked.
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
        const NodeKey key = KeyOf(index);
        const std::string tip = key.kind == NodeKind::OnePart
                                    ? GetPartPlayersText(*document, key.index)
                                    : GetSongLengthText(*document, key);
        if (!tip.empty())
            return QString::fromStdString(tip);
    }
    return {};
}

bool CTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !rename)
        return false;
    // The document is const here, so the callback does the storing. When it refuses, no signal
    // goes out and the view keeps the old text.
    if (!rename(KeyOf(index), value.toString()))
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags CTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // One test sets both flags, so a node with an editable name must stay a leaf.
    if (GetEditableName(*document, KeyOf(index)))
        flags |= Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
    return flags;
}

QVariant CTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Alesis MMT8");
    return {};
}

NodeKey CTreeModel::KeyOf(const QModelIndex& index) {
    return index.isValid() ? UnpackNodeKey(static_cast<uint32_t>(index.internalId())) : NodeKey{};
}

QModelIndex CTreeModel::IndexOf(NodeKey key) const {
    const uint32_t n = key.index;
    switch (key.kind) {
    case NodeKind::Parts:
        return n == 0 ? index(0, 0) : QModelIndex();
    case NodeKind::Songs:
        return n == 0 ? index(1, 0) : QModelIndex();
    case NodeKind::OnePart:
        // A number past the last row gives an invalid index, because index() checks the range; one
        // too large for int turns negative and is refused too.
        return index(static_cast<int>(n), 0, index(0, 0));
    case NodeKind::OneSong:
        return index(static_cast<int>(n), 0, index(1, 0));
    default:
        return {};
    }
}

void CTreeModel::Repaint() {
    for (int root = 0; root < 2; ++root) {
        const QModelIndex parent = index(root, 0);
        // One dataChanged covers a range under a single parent, hence a signal for each root.
        emit dataChanged(index(0, 0, parent), index(rowCount(parent) - 1, 0, parent),
                         {Qt::DisplayRole});
    }
}
