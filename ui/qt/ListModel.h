#pragma once

#include <QAbstractTableModel>

class CCompareState;
class CMmt8Document;

// The list of the current node's contents. Cells are computed from the document when drawn;
// the model keeps only the node it shows.
class CListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CListModel(const CMmt8Document& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows the node: the same kind (but steps) only repaints, anything else rebuilds. True
    // when the rows were rebuilt.
    bool ShowNode(uint32_t key);
    uint32_t Node() const { return node; }
    uint32_t Kind() const;
    // While it is active the cells mark what differs from its memory; set again whenever it
    // starts or stops, as the columns change.
    void SetCompareState(const CCompareState* state);

private:
    bool IsComparing() const;
    int CountColumns() const;

    const CMmt8Document* document;
    uint32_t node = 0;
    int rows = 0;
    const CCompareState* compare = nullptr;
    int columns = 0;
};
