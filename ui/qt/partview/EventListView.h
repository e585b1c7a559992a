#pragma once

#include "ui/partview/EventList.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <string>
#include <vector>

// The event list's rows over a part the owner keeps: each cell's text is made from the part when
// the view asks for it. A typed cell goes to the cell editor, which keeps it or says why not.
class CEventListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using CellEditor = std::function<bool(CNoteRef, EventColumn, const std::string&)>;

    explicit CEventListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The part must stay until the next call. Rows that keep their count keep their places in
    // the view (an edit in place); any other change, or fresh, starts the rows anew.
    void SetPart(const CMmt8Part* part, uint8_t trackMask, const CGrid& grid, bool fresh = false);
    void SetCellEditor(CellEditor editor) { cellEditor = std::move(editor); }
    CNoteRef GetRef(int row) const { return rows.at(static_cast<size_t>(row)); }
    // The row of an event; -1 when it is not listed.
    int GetRow(CNoteRef ref) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    const CMmt8Event* EventAt(const QModelIndex& index) const;

    const CMmt8Part* part = nullptr;
    std::vector<CNoteRef> rows;
    CGrid grid;
    CellEditor cellEditor;
};

// The list itself: rows selected whole, cells typed over or double-clicked, a list of kinds for
// the kind, Insert and Del and a context menu for rows.
class CEventListView : public QTableView {
    Q_OBJECT

public:
    explicit CEventListView(QWidget* parent = nullptr);
    CEventListModel& Model() { return *listModel; }
    // Lists the part's events; the same part again keeps the current row and the scroll where
    // they were, also when rows came or went.
    void SetPart(const CMmt8Part* part, uint8_t trackMask, const CGrid& grid, bool samePart);
    // The rows selected, in their order.
    std::vector<CNoteRef> SelectedRefs() const;
    // The current row's event, if any.
    std::optional<CNoteRef> CurrentRef() const;
    void SetCurrentRef(CNoteRef ref);

signals:
    // kind: one of kEventKinds, or -1 for a copy of the current row.
    void InsertRequested(int kind);
    void DeleteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CEventListModel* listModel; // a child: the view reads it while it is destroyed
};
