#include "ui/qt/KeyRouter.h"

#include "ui/qt/FrameMenus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CKeyRouter::CKeyRouter(QWidget& treeView, QWidget& listView, const CFrameMenus& frameMenus,
                       Routes keyRoutes)
    : QObject(&treeView), tree(treeView), list(listView), menus(frameMenus),
      routes(std::move(keyRoutes)) {
    tree.installEventFilter(this);
    list.installEventFilter(this);
}

bool CKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only the first delivery, to the focus widget: a key a child passes on to its parent,
    // such as Enter from the name field, is not pressed again; keys the name field takes for
    // itself never come here.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget != QApplication::focusWidget() ||
        QApplication::activeModalWidget())
        return false;
    return Route(watched, static_cast<QKeyEvent*>(event));
}

bool CKeyRouter::Route(QObject* watched, QKeyEvent* event) {
    const int keyCode = event->key();
    const bool tab = keyCode == Qt::Key_Tab || keyCode == Qt::Key_Backtab;
    const bool enter = keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter;
    if (watched == &tree && (tab || enter)) {
        routes.focusPane(Pane::List);
        return true;
    }
    if (watched == &list && tab) {
        routes.focusPane(Pane::Tree);
        return true;
    }
    if (watched == &list && enter) {
        routes.openRow(0);
        return true;
    }
    // A key the shortcut map passed on reaches its command here: a disabled action's, as each
    // command checks its own conditions, and a keypad key, which X11 matches without its
    // keypad flag. "+" is a shifted key on most layouts; the tree keeps + and - for opening
    // and closing.
    QKeyCombination combination = event->keyCombination();
    const bool plusOrMinus = keyCode == Qt::Key_Plus || keyCode == Qt::Key_Minus;
    if (plusOrMinus && watched != &list)
        return false;
    if (keyCode == Qt::Key_Plus)
        combination = QKeyCombination(combination.keyboardModifiers() & ~Qt::ShiftModifier,
                                      combination.key());
    const QKeySequence pressed(combination);
    for (size_t i = 0; i < kCommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        for (const QKeySequence& sequence : menus.Action(command)->shortcuts()) {
            if (sequence == pressed) {
                routes.dispatch(command);
                return true;
            }
        }
    }
    return false;
}
