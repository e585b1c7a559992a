#pragma once

#include "ui/Commands.h"

#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The window's menus, toolbar and context menus, built from the command table: one action a
// command, each running it through the dispatch the window gives.
class CFrameMenus {
public:
    using Dispatch = std::function<void(Command)>;
    // onMenuShow runs as the File or Edit menu opens, so that it shows the states of the moment.
    CFrameMenus(QMainWindow& window, Dispatch dispatch, std::function<void()> onMenuShow);

    QAction* Action(Command command) const { return actions[static_cast<size_t>(command)]; }
    QMenu* RecentFilesMenu() const { return recentMenu; }
    // The View menu: Part View, then what the window adds for the view's bars and grid.
    QMenu* ViewMenu() const { return viewMenu; }
    // The context menu of a pane for a node kind from NodeKind::Parts to NodeKind::OneSong.
    QMenu* ContextMenu(Pane pane, NodeKind kind) const;

    // Every action and context menu item as the enable rules say.
    void ApplyEnableStates(const EnableStates& states);
    void ShowButtonTexts(bool shown);
    // The command's tooltip as the table gives it; empty where the status prompt says it all.
    static QString Tooltip(Command command);
    // "Take the other's" and its separators show only while a comparison runs.
    void ShowComparisonItems(bool shown);

private:
    QMenu* CreateContextMenu(const std::vector<std::pair<Command, const char*>>& items);
    void CreateActions();
    void CreateMenus(const std::function<void()>& onMenuShow);
    void CreateToolBar();

    QMainWindow& window;
    Dispatch dispatch;
    std::array<QAction*, kCommandCount> actions{};
    // Context menu items: the same commands under other texts.
    std::vector<std::pair<Command, QAction*>> contextActions;
    QMenu* recentMenu = nullptr;
    QMenu* viewMenu = nullptr;
    std::array<QMenu*, 4> treeMenus{};
    std::array<QMenu*, 4> listMenus{};
    QToolBar* toolBar = nullptr;
    std::vector<QAction*> comparisonItems;
};
