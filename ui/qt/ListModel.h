#pragma once

#include "model/Selection.h"

#include <QAbstractTableModel>

class CCompareState;
class CListeningState;
class CMmt8Document;

// The list of the current node's contents. Cells are computed from the document when drawn;
// the model keeps only the node it shows.
class CListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CListModel(const CMmt8Document& aDocument, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Rows drag, to be dropped on a list here or in another window.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shows the node: the same kind (but steps) only repaints, anything else rebuilds. True
    // when the rows were rebuilt.
    bool ShowNode(NodeKey key);
    NodeKey Node() const { return node; }
    NodeKind Kind() const;
    // The tracks' cells show it; nullptr for none.
    void SetListening(const CListeningState* state) { listening = state; }
    // While it is active the cells mark what differs from its memory; set again whenever it
    // starts or stops, as the columns change.
    void SetCompareState(const CCompareState* state);

private:
    bool IsComparing() const;
    int CountColumns() const;

    const CMmt8Document* document;
    NodeKey node;
    int rows = 0;
    const CListeningState* listening = nullptr;
    const CCompareState* compare = nullptr;
    int columns = 0;
};
