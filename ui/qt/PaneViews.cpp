/*
 * Turns a pane's context menu request into one signal with a global position, and keeps hold of
 * the line edit during an in-place rename. createEditor and destroyEditor bracket an edit with
 * EditingChanged(true) and EditingChanged(false).
 */
#include "ui/qt/PaneViews.h"

#include "model/Mmt8Document.h"

#include <QContextMenuEvent>
#include <QLineEdit>

CPaneView::CPaneView(QWidget* parent) : QTreeView(parent) {}

void CPaneView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint position = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && selectionModel()->isSelected(current)) {
            position = viewport()->mapToGlobal(visualRect(current).bottomLeft());
        } else {
            // With no selected current item the menu opens 80 pixels left of and above the centre:
            // a 400 by 300 viewport gives (120, 70).
            const QSize size = viewport()->size();
            position =
                viewport()->mapToGlobal(QPoint(size.width() / 2 - 80, size.height() / 2 - 80));
        }
    }
    event->accept();
    emit ContextMenuAt(position);
}

QWidget* CNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QWidget* widget = QStyledItemDelegate::createEditor(parent, option, index);
    editor = qobject_cast<QLineEdit*>(widget);
    if (editor)
        editor->setMaxLength(static_cast<int>(kNameLength));
    emit EditingChanged(true);
    return widget;
}

void CNameDelegate::destroyEditor(QWidget* widget, const QModelIndex& index) const {
    // Destroying some other widget must not clear the pointer to the editor in use.
    if (widget == editor)
        editor = nullptr;
    QStyledItemDelegate::destroyEditor(widget, index);
    emit EditingChanged(false);
}
