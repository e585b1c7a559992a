#pragma once

#include "model/Selection.h"

#include <QAbstractItemModel>

#include <functional>

class CCompareState;
class CMmt8Document;

// The two roots "Parts" and "Songs" with 100 children each; every index carries its node key,
// and the children's texts come from the document when they are drawn.
class CTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // A Rename stores an edited name and tells whether it was taken.
    using Rename = std::function<bool(NodeKey key, const QString& text)>;
    CTreeModel(const CMmt8Document& aDocument, Rename aRename, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static NodeKey KeyOf(const QModelIndex& index);
    QModelIndex IndexOf(NodeKey key) const;
    // The names may have changed: draw every child again.
    void Repaint();
    // While it is active the parts and songs that differ from its memory are marked.
    void SetCompareState(const CCompareState* state) { compare = state; }

private:
    const CMmt8Document* document;
    Rename rename;
    const CCompareState* compare = nullptr;
};
