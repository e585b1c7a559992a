/*
 * Adds dragging, drop marks, a keyboard-dependent selection colour and its own context menu
 * position to Qt's tree view, and tracks the in-place name editor. A view knows nothing of the
 * document: a drag fetches its data from the begin handler, and moves and drops ask the drop
 * handler, whose answer decides both the mark and whether the event is accepted. A view with hover
 * selection instead lets a timer make the node under the drag current. The drag handlers have to
 * be set before rows can be dragged.
 */
#include "ui/qt/PaneViews.h"

#include "model/Mmt8Document.h"
#include "ui/qt/QtClipboard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// How long rows dragged over a tree node rest there before it opens.
constexpr int kHoverOpenMs = 600;

} // namespace

CPaneView::CPaneView(QWidget* parent) : QTreeView(parent) {
    hoverTimer.setSingleShot(true);
    hoverTimer.setInterval(kHoverOpenMs);
    connect(&hoverTimer, &QTimer::timeout, this, [this] {
        // The index is persistent and turns invalid if its node goes away while the timer runs.
        if (!hovered.isValid())
            return;
        if (model()->hasChildren(hovered))
            expand(hovered);
        setCurrentIndex(hovered);
    });
}

void CPaneView::SetRowDrag(RowDragHandlers handlers) {
    rowDrag = std::move(handlers);
    setDragEnabled(true);
    setAcceptDrops(true);
    // In an item view the drag events arrive at the viewport, so accepting them on the view alone
    // isn't enough.
    viewport()->setAcceptDrops(true);
}

void CPaneView::SetSelectOnDragHover(bool select) {
    selectOnHover = select;
    setAcceptDrops(select);
    viewport()->setAcceptDrops(select);
}

// Gives no row for the empty space below the last one. The number counts within the row's parent,
// which suits a flat list.
std::optional<uint32_t> CPaneView::RowAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return std::nullopt;
    return static_cast<uint32_t>(index.row());
}

void CPaneView::startDrag(Qt::DropActions) {
    if (!rowDrag.begin)
        return;
    QMimeData* mime = rowDrag.begin();
    if (mime == nullptr)
        return;
    // exec runs an event loop of its own, in which this view may be deleted; the guarded pointer
    // tells whether it still exists. exec returns only after the drop has been handled, so the end
    // handler can't clear the drag's origin too early.
    QPointer<CPaneView> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Always a copy: a drop elsewhere never takes the rows away from here.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (self && rowDrag.end)
        rowDrag.end();
}

void CPaneView::dragEnterEvent(QDragEnterEvent* event) {
    // Anything else (a dropped file) is the window's.
    if (!CQtClipboard::HoldsBlocks(*event->mimeData()) || (!rowDrag.drop && !selectOnHover)) {
        event->ignore();
        return;
    }
    // Taken, so that the moves come here; each move says whether a drop is possible there.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CPaneView::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint position = event->position().toPoint();
    // The base scrolls near the edges; what it decides about the drop is replaced below.
    QTreeView::dragMoveEvent(event);
    // Ignored until proven otherwise, so each early return below refuses the drop at this place.
    event->ignore();
    if (selectOnHover) {
        // Moving to another node starts the wait afresh: after 250 ms on one node, the next still
        // needs its full 600. Small moves within a node don't restart it, and the current node
        // needs no timer.
        const QModelIndex index = indexAt(position);
        if (index != hovered) {
            hovered = index;
            hoverTimer.stop();
        }
        if (hovered.isValid() && currentIndex() != hovered && !hoverTimer.isActive())
            hoverTimer.start();
        return;
    }
    if (!rowDrag.drop)
        return;
    const std::optional<uint32_t> row = RowAt(position);
    // The last argument is false: this only asks what a drop would do and changes nothing.
    const DropAction action = rowDrag.drop(*event->mimeData(), row, false);
    ShowDropMark(action, row);
    if (action != DropAction::Refuse) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

// Stops the waiting too, or a node would still open after the drag has left the view.
void CPaneView::dragLeaveEvent(QDragLeaveEvent* event) {
    hoverTimer.stop();
    hovered = QPersistentModelIndex();
    ShowDropMark(DropAction::Refuse, std::nullopt);
    QTreeView::dragLeaveEvent(event);
}

void CPaneView::dropEvent(QDropEvent* event) {
    hoverTimer.stop();
    // The mark goes before the handler runs, since a drop can change the rows it was measured
    // against.
    ShowDropMark(DropAction::Refuse, std::nullopt);
    if (!rowDrag.drop) {
        event->ignore();
        return;
    }
    const std::optional<uint32_t> row = RowAt(event->position().toPoint());
    if (rowDrag.drop(*event->mimeData(), row, true) == DropAction::Refuse) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Refuse leaves the mark empty, which removes it. Without a row a line is drawn under the last
// one: a row with top 40 and height 20 has its bottom at 59, so the line covers 58 and 59.
// Inserting before that row covers 39 and 40. An empty list gets its line at the top edge.
void CPaneView::ShowDropMark(DropAction action, std::optional<uint32_t> row) {
    QRect mark;
    bool line = action == DropAction::InsertSteps || !row;
    if (action != DropAction::Refuse && model() != nullptr) {
        const int rows = model()->rowCount(rootIndex());
        const int shown = row ? static_cast<int>(*row) : rows - 1;
        const QRect rect = shown >= 0 && shown < rows
                               ? visualRect(model()->index(shown, 0, rootIndex()))
                               : QRect();
        const int width = viewport()->width();
        if (!line)
            mark = QRect(0, rect.top(), width, rect.height());
        else if (rect.isNull())
            mark = QRect(0, 0, width, 2);
        else
            mark = QRect(0, row ? rect.top() - 1 : rect.bottom() - 1, width, 2);
    }
    // Drag moves come in quick succession, so the view is repainted only when the mark really
    // changes.
    if (mark == dropMark && line == dropLine)
        return;
    dropMark = mark;
    dropLine = line;
    viewport()->update();
}

void CPaneView::paintEvent(QPaintEvent* event) {
    // The rows are painted first, so that the mark lies on top of them.
    QTreeView::paintEvent(event);
    if (dropMark.isNull())
        return;
    QPainter painter(viewport());
    // The style's own selection colour: the pane without the keys draws a paler one.
    const QColor colour = QApplication::palette(this).color(QPalette::Active, QPalette::Highlight);
    if (dropLine) {
        painter.fillRect(dropMark, colour);
    } else {
        painter.setPen(QPen(colour, 2));
        // The pen is 2 wide and centred on the outline; drawing 1 inside keeps the frame within
        // its row.
        painter.drawRect(dropMark.adjusted(1, 1, -1, -1));
    }
}

void CPaneView::ShowAsKeyboardPane(bool keyboard) {
    // Starts from the application's palette each time, so earlier changes don't add up and the
    // active colours come back by themselves.
    QPalette colours = QApplication::palette(this);
    if (!keyboard) {
        QColor highlight = colours.color(QPalette::Inactive, QPalette::Highlight);
        QColor text = colours.color(QPalette::Inactive, QPalette::HighlightedText);
        // A style whose inactive selection looks like the active one: a paler one of our own.
        if (highlight == colours.color(QPalette::Active, QPalette::Highlight)) {
            const QColor base = colours.color(QPalette::Active, QPalette::Base);
            // One part highlight to two parts background: a red of 48 on 255 becomes (48 + 510) /
            // 3 = 186.
            highlight = QColor((highlight.red() + 2 * base.red()) / 3,
                               (highlight.green() + 2 * base.green()) / 3,
                               (highlight.blue() + 2 * base.blue()) / 3);
            text = colours.color(QPalette::Active, QPalette::Text);
        }
        // Both groups get the quiet colours, so the pane looks the same whether or not its window
        // is active.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            colours.setColor(group, QPalette::Highlight, highlight);
            colours.setColor(group, QPalette::HighlightedText, text);
        }
    }
    setPalette(colours);
}

void CPaneView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint position = event->globalPos();
    // From the keyboard the pointer may be anywhere, so the menu opens under the current row if it
    // is selected. Otherwise it opens 80 pixels left of and above the middle: at (120, 70) in a
    // 400 by 300 view.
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
    // Remembers the selection before the base class reduces it to the pressed row. Only a press
    // without modifiers on an already selected row counts; any other first press clears the
    // memory.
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
        // Restored before the base class announces the double-click, so whoever reacts finds all
        // rows selected. NoUpdate moves the current row without touching that selection.
        selectionModel()->select(pressedSelection, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    pressedSelection.clear();
    QTreeView::mouseDoubleClickEvent(event);
}

QWidget* CNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QWidget* widget = QStyledItemDelegate::createEditor(parent, option, index);
    // The member is null if the base made something other than a line edit; the length limit is
    // then skipped, but the start of editing is still announced.
    editor = qobject_cast<QLineEdit*>(widget);
    if (editor)
        editor->setMaxLength(static_cast<int>(kNameLength));
    emit EditingChanged(true);
    return widget;
}

void CNameDelegate::destroyEditor(QWidget* widget, const QModelIndex& index) const {
    // Only the editor being tracked is forgotten, so closing an older one doesn't lose a newer
    // one.
    if (widget == editor)
        editor = nullptr;
    QStyledItemDelegate::destroyEditor(widget, index);
    emit EditingChanged(false);
}
