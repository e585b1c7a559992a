#pragma once

#include "ui/Commands.h"

#include <QObject>

#include <functional>

class CFrameMenus;
class QKeyEvent;
class QWidget;

// What the keys of the two panes do beyond Qt's shortcut map: Tab and Enter move between the
// panes and open a row, and a key the map passed on still reaches its command.
class CKeyRouter : public QObject {
    Q_OBJECT
public:
    struct Routes {
        std::function<void(Pane)> focusPane;
        std::function<void(int column)> openRow;
        std::function<void(Command)> dispatch;
    };
    CKeyRouter(QWidget& tree, QWidget& list, const CFrameMenus& menus, Routes routes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Route(QObject* watched, QKeyEvent* event);

    QWidget& tree;
    QWidget& list;
    const CFrameMenus& menus;
    Routes routes;
};
