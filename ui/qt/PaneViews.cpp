#include "ui/qt/PaneViews.h"

#include "model/Mmt8Document.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>

CPaneView::CPaneView(QWidget* parent) : QTreeView(parent) {}

void CPaneView::ShowAsKeyboardPane(bool keyboard) {
    QPalette colours = QApplication::palette(this);
    if (!keyboard) {
        QColor highlight = colours.color(QPalette::Inactive, QPalette::Highlight);
        QColor text = colours.color(QPalette::Inactive, QPalette::HighlightedText);
        // A style whose inactive selection looks like the active one: a paler one of our own.
        if (highlight == colours.color(QPalette::Active, QPalette::Highlight)) {
            const QColor base = colours.color(QPalette::Active, QPalette::Base);
            highlight = QColor((highlight.red() + 2 * base.red()) / 3,
                               (highlight.green() + 2 * base.green()) / 3,
                               (highlight.blue() + 2 * base.blue()) / 3);
            text = colours.color(QPalette::Active, QPalette::Text);
        }
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            colours.setColor(group, QPalette::Highlight, highlight);
            colours.setColor(group, QPalette::HighlightedText, text);
        }
    }
    setPalette(colours);
}

void CPaneView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint position = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && selectionModel()->isSelected(current)) {
            position = viewport()->mapToGlobal(visualRect(current).bottomLeft());
        } else {
            const QSize size = viewport()->size();
            position =
                viewport()->mapToGlobal(QPoint(size.width() / 2 - 80, size.height() / 2 - 80));
        }
    }
    event->accept();
    emit ContextMenuAt(position);
}

void CPaneView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The second press of a double-click finds the selection the first click's release left.
    const bool second = pressedSelection.contains(index) &&
                        event->timestamp() - pressedTime <=
                            static_cast<quint64>(QApplication::doubleClickInterval());
    if (!second) {
        const bool plain = event->modifiers() == Qt::NoModifier;
        pressedSelection = plain && index.isValid() && selectionModel()->isSelected(index)
                               ? selectionModel()->selection()
                               : QItemSelection();
        pressedTime = event->timestamp();
    }
    QTreeView::mousePressEvent(event);
}

void CPaneView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && pressedSelection.contains(index)) {
        selectionModel()->select(pressedSelection, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    pressedSelection.clear();
    QTreeView::mouseDoubleClickEvent(event);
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
    if (widget == editor)
        editor = nullptr;
    QStyledItemDelegate::destroyEditor(widget, index);
    emit EditingChanged(false);
}
