#pragma once

#include <QItemSelection>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <QLineEdit>

// The tree and the list of the two panes: both open their context menu by mouse at the pointer
// and by keyboard under the current item.
class CPaneView : public QTreeView {
    Q_OBJECT
public:
    explicit CPaneView(QWidget* parent = nullptr);

    // The pane that takes the keys draws its selection in the active colours; the other one
    // in the palette's inactive ones.
    void ShowAsKeyboardPane(bool keyboard);

signals:
    void ContextMenuAt(const QPoint& globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A double-click on a row of a multiple selection keeps the selection, as file managers
    // do, so that the command it runs takes every selected row.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QItemSelection pressedSelection;
    quint64 pressedTime = 0;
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
