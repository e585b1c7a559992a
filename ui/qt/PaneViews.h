#pragma once

#include "ui/DropRules.h"

#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <QLineEdit>

#include <functional>
#include <optional>

class QMimeData;

// What the window does with rows dragged from and onto a list.
struct RowDragHandlers {
    // The selected rows as Copy puts them on the clipboard; nullptr for none. end follows
    // when the drag is over.
    std::function<QMimeData*()> begin;
    std::function<void()> end;
    // What a drop at the row (none: below the last row) would do; with drop, it is done.
    std::function<DropAction(const QMimeData& mime, std::optional<uint32_t> row, bool drop)> drop;
};

// The tree and the list of the two panes: both open their context menu by mouse at the pointer
// and by keyboard under the current item.
class CPaneView : public QTreeView {
    Q_OBJECT
public:
    explicit CPaneView(QWidget* parent = nullptr);

    // The pane that takes the keys draws its selection in the active colours; the other one
    // in the palette's inactive ones.
    void ShowAsKeyboardPane(bool keyboard);
    // Rows drag from the view and drops come to the handlers.
    void SetRowDrag(RowDragHandlers handlers);
    // Rows dragged over a node and held there a moment select it, so that they can be dropped
    // on the list it shows.
    void SetSelectOnDragHover(bool select);

signals:
    void ContextMenuAt(const QPoint& globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A double-click on a row of a multiple selection keeps the selection, as file managers
    // do, so that the command it runs takes every selected row.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<uint32_t> RowAt(const QPoint& position) const;
    // Marks where the drop would land: a frame around the row pasted on, a line where steps go.
    void ShowDropMark(DropAction action, std::optional<uint32_t> row);

    QItemSelection pressedSelection;
    quint64 pressedTime = 0;
    RowDragHandlers rowDrag;
    bool selectOnHover = false;
    QTimer hoverTimer;
    QPersistentModelIndex hovered;
    QRect dropMark;
    bool dropLine = false;
};

// Edits a part's or song's bare name in place; the field holds at most 14 characters.
class CNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The field while a name is edited, else nullptr.
    QLineEdit* Editor() const { return editor; }

signals:
    void EditingChanged(bool editing) const;

private:
    mutable QPointer<QLineEdit> editor;
};
