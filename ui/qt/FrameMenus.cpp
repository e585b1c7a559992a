/*
 * Turns the command table into one QAction per command and places those same actions in the menu
 * bar and the toolbar, so a change of state shows in both. Context menus get actions of their own,
 * because their texts are shorter, and these are kept in a list beside their commands. A click or
 * shortcut on either kind ends in the dispatch function given to the constructor. Enable states
 * flow the other way: the window hands them in, and they are written to both sets. Items that
 * belong to a comparison are collected while the menus are built and then shown or hidden
 * together.
 */
#include "ui/qt/FrameMenus.h"

#include "model/Selection.h"
#include "ui/qt/CommandTable.h"
#include "ui/qt/dialogs/Icons.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// The toolbar buttons that may show their text beside the icon.
constexpr Command kTextButtons[] = {Command::FileNew, Command::FileOpen, Command::FileSave,
                                    Command::Receive, Command::Send,     Command::Import,
                                    Command::Export};

// Splits a prompt at its first line feed. "Save the file\nSave" gives "Save the file" for the
// status bar and "Save" for the tooltip. Without a line feed the whole text is the status prompt
// and the tooltip is empty, which callers test for.
QString PromptPart(const char* prompt, bool tooltip) {
    const QString text = QString::fromLatin1(prompt);
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return tooltip ? QString() : text;
    return tooltip ? text.mid(lineFeed + 1) : text.left(lineFeed);
}

// A theme name together with an own icon goes to ThemedIcon, one alone to its own loader, and
// neither gives a null icon.
QIcon CommandIcon(const CommandInfo& info) {
    if (info.themeIcon != nullptr && info.iconName != nullptr)
        return ThemedIcon(info.themeIcon, info.iconName);
    if (info.themeIcon != nullptr)
        return QIcon::fromTheme(QLatin1String(info.themeIcon));
    return info.iconName != nullptr ? OwnIcon(info.iconName) : QIcon();
}

} // namespace

// The order matters: menus and toolbar fetch their entries through Action(), which returns null
// until CreateActions has run, and the comparison items can be hidden only after CreateMenus has
// collected them.
CFrameMenus::CFrameMenus(QMainWindow& frame, Dispatch run, std::function<void()> onMenuShow)
    : window(frame), dispatch(std::move(run)) {
    CreateActions();
    CreateMenus(onMenuShow);
    CreateToolBar();
    ShowComparisonItems(false);
}

void CFrameMenus::CreateActions() {
    // The loop index is both the command's value and its slot in the array, so the commands must
    // run from 0 to kCommandCount - 1 without gaps.
    for (size_t i = 0; i < kCommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        const CommandInfo& info = GetCommandInfo(command);
        auto* action = new QAction(CommandIcon(info), QString::fromLatin1(info.text), &window);
        action->setShortcuts(info.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setStatusTip(PromptPart(info.prompt, false));
        const QString tooltip = PromptPart(info.prompt, true);
        // With no tooltip in the table, Qt derives both the tooltip and the icon text from the
        // menu text. The icon text is what a toolbar button shows beside its icon.
        if (!tooltip.isEmpty()) {
            action->setToolTip(tooltip);
            action->setIconText(tooltip);
        }
        // The lambda keeps a pointer to this object, which therefore must stay at its address for
        // as long as the window's actions can fire.
        QObject::connect(action, &QAction::triggered, &window,
                         [this, command] { dispatch(command); });
        // A shortcut works only for an action that belongs to a widget; adding it to the window
        // covers commands that stand in no menu or toolbar.
        window.addAction(action);
        actions[i] = action;
    }
}

void CFrameMenus::CreateMenus(const std::function<void()>& onMenuShow) {
    auto add = [this](QMenu* menu, std::initializer_list<Command> commands) {
        for (Command command : commands)
            menu->addAction(Action(command));
    };
    QMenu* fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
    add(fileMenu, {Command::FileNew, Command::FileOpen, Command::FileSave, Command::FileSaveAs});
    add(fileMenu, {Command::NewWindow});
    fileMenu->addSeparator();
    add(fileMenu, {Command::Receive, Command::Send});
    fileMenu->addSeparator();
    add(fileMenu, {Command::Import, Command::Export});
    fileMenu->addSeparator();
    add(fileMenu, {Command::CompareWith, Command::CompareSaved, Command::EndCompare});
    fileMenu->addSeparator();
    // Left empty here; it is filled through RecentFilesMenu(). Menus hide the tooltips of their
    // items unless told otherwise.
    recentMenu = fileMenu->addMenu(QStringLiteral("Recent &Files"));
    recentMenu->setToolTipsVisible(true);
    fileMenu->addSeparator();
    add(fileMenu, {Command::Exit});

    QMenu* editMenu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    add(editMenu, {Command::Undo, Command::Redo});
    editMenu->addSeparator();
    add(editMenu, {Command::Copy, Command::Paste});
    editMenu->addSeparator();
    add(editMenu, {Command::SelectAll});
    editMenu->addSeparator();
    add(editMenu, {Command::Assign, Command::Beats, Command::Channel, Command::Tempo});
    editMenu->addSeparator();
    add(editMenu, {Command::Increment, Command::Decrement});
    editMenu->addSeparator();
    add(editMenu, {Command::InsertStep, Command::Delete});
    editMenu->addSeparator();
    add(editMenu, {Command::Rename});
    // This assignment replaces the whole list, so it must come before the context menus below,
    // which append to it. Braced values are evaluated left to right: the separator enters the menu
    // here, and the item follows it on the next line.
    comparisonItems = {editMenu->addSeparator(), Action(Command::TakeOther)};
    editMenu->addAction(Action(Command::TakeOther));

    viewMenu = window.menuBar()->addMenu(QStringLiteral("&View"));
    add(viewMenu, {Command::PartView});
    // Qt flips the mark of a checkable action before it emits triggered, so the dispatch already
    // finds the new state.
    Action(Command::PartView)->setCheckable(true);

    QMenu* transportMenu = window.menuBar()->addMenu(QStringLiteral("T&ransport"));
    add(transportMenu, {Command::Play, Command::Loop});
    transportMenu->addSeparator();
    add(transportMenu, {Command::MuteTrack, Command::SoloTrack});

    QMenu* toolsMenu = window.menuBar()->addMenu(QStringLiteral("&Tools"));
    add(toolsMenu, {Command::MidiFileDump, Command::FindInBackups});
    toolsMenu->addSeparator();
    add(toolsMenu, {Command::Options});
    QMenu* helpMenu = window.menuBar()->addMenu(QStringLiteral("&Help"));
    add(helpMenu, {Command::About});

    // A menu shows the states of the moment it opens.
    for (QMenu* menu : {fileMenu, editMenu, transportMenu})
        QObject::connect(menu, &QMenu::aboutToShow, &window, onMenuShow);

    // The context menus: the same commands under the shorter texts of a popup; an item
    // without a text is a separator.
    using C = Command;
    using Items = std::vector<std::pair<Command, const char*>>;
    // The command is a mere filler: CreateContextMenu tests for the null text first and never uses
    // it.
    const Items::value_type separator = {C::Copy, nullptr};
    // The head is taken by value, so the shared lists stay as they are and can be joined again.
    const auto join = [](Items head, const Items& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Items copyPaste = {{C::Copy, "&Copy"}, {C::Paste, "&Paste"}, separator};
    const Items deleteItem = {{C::Delete, "&Delete"}, separator};
    const Items importExport = {{C::Import, "I&mport..."}, {C::Export, "E&xport..."}};
    const Items rename = {separator, {C::Rename, "&Rename"}};
    const Items takeOther = {separator, {C::TakeOther, "Ta&ke the other's"}};
    const Items rootTree = join(join(copyPaste, deleteItem), importExport);
    const Items nodeTree = join(join(rootTree, rename), takeOther);
    // The slots follow the order of NodeKind from Parts on, as ContextMenu() computes them. Slots
    // 1 and 3 add Rename and the comparison item to what slots 0 and 2 offer.
    treeMenus = {CreateContextMenu(rootTree), CreateContextMenu(nodeTree),
                 CreateContextMenu(rootTree), CreateContextMenu(nodeTree)};
    const Items listHead = join(copyPaste, {{C::SelectAll, "Select &all"}, separator});
    const Items listBody = join(join(deleteItem, importExport), {separator});
    listMenus = {
        CreateContextMenu(join(
            join(join(listHead, listBody), {{C::Assign, "A&ssign..."}, {C::Beats, "&Beats..."}}),
            takeOther)),
        CreateContextMenu(join(join(listHead, listBody), {{C::Channel, "C&hannel..."}})),
        CreateContextMenu(
            join(join(join(listHead, listBody), {{C::Tempo, "&Tempo..."}}), takeOther)),
        CreateContextMenu(join(join(listHead, {{C::Increment, "I&ncrement"},
                                               {C::Decrement, "D&ecrement"},
                                               separator,
                                               {C::InsertStep, "&Insert"}}),
                               join(deleteItem, importExport))),
    };
}

void CFrameMenus::ShowComparisonItems(bool shown) {
    for (QAction* item : comparisonItems)
        item->setVisible(shown);
}

QMenu* CFrameMenus::CreateContextMenu(const std::vector<std::pair<Command, const char*>>& items) {
    auto* menu = new QMenu(&window);
    for (const auto& [command, text] : items) {
        if (text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(Action(command)->icon(), QString::fromLatin1(text));
        if (command == Command::TakeOther) {
            // The new item is already in the list, so the entry before it is at size - 2. In the
            // nodeTree menu of 11 entries that is index 9, the separator, which is collected too
            // so that hiding the item leaves no stray line at the end.
            const QList<QAction*> shown = menu->actions();
            if (shown.size() > 1 && shown[shown.size() - 2]->isSeparator())
                comparisonItems.push_back(shown[shown.size() - 2]);
            comparisonItems.push_back(action);
        }
        action->setStatusTip(Action(command)->statusTip());
        QObject::connect(action, &QAction::triggered, &window,
                         [this, command = command] { dispatch(command); });
        // Remembered with its command, since ApplyEnableStates cannot reach this separate action
        // through the array.
        contextActions.emplace_back(command, action);
    }
    return menu;
}

void CFrameMenus::CreateToolBar() {
    toolBar = window.addToolBar(QStringLiteral("Toolbar"));
    // QMainWindow identifies toolbars by object name when it saves and restores its layout.
    toolBar->setObjectName(QStringLiteral("Toolbar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // Otherwise a right click would bring up the main window's own popup, where the toolbar can be
    // switched off.
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    const int icon = window.style()->pixelMetric(QStyle::PM_SmallIconSize);
    toolBar->setIconSize(QSize(icon, icon));
    using C = Command;
    const std::initializer_list<std::initializer_list<Command>> groups = {
        {C::FileNew},           {C::FileOpen, C::FileSave}, {C::Receive, C::Send},
        {C::Import, C::Export}, {C::Copy, C::Paste},        {C::Options, C::About}};
    bool first = true;
    for (const auto& group : groups) {
        if (!first)
            toolBar->addSeparator();
        first = false;
        for (Command command : group)
            toolBar->addAction(Action(command));
    }
}

void CFrameMenus::ShowButtonTexts(bool shown) {
    const Qt::ToolButtonStyle style = shown ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    // The style is set per button, not on the toolbar, so that Copy, Paste, Options and About keep
    // showing icons only.
    for (Command command : kTextButtons) {
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(Action(command))))
            button->setToolButtonStyle(style);
    }
}

QMenu* CFrameMenus::ContextMenu(Pane pane, NodeKind kind) const {
    // NodeKind::Parts maps to slot 0. The subtraction is unsigned, so a kind before Parts would
    // wrap to a huge index; callers must keep to the range.
    const size_t i = static_cast<size_t>(kind) - static_cast<size_t>(NodeKind::Parts);
    return (pane == Pane::Tree ? treeMenus : listMenus)[i];
}

void CFrameMenus::ApplyEnableStates(const EnableStates& states) {
    for (size_t i = 0; i < kCommandCount; ++i) {
        // A command without a rule keeps the enabled state its action was created with. The
        // context items below are set without this test.
        if (HasEnableRule(static_cast<Command>(i)))
            actions[i]->setEnabled(states.IsEnabled(static_cast<Command>(i)));
    }
    for (const auto& [command, action] : contextActions)
        action->setEnabled(states.IsEnabled(command));
}

QString CFrameMenus::Tooltip(Command command) {
    return PromptPart(GetCommandInfo(command).prompt, true);
}
