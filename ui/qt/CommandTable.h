#pragma once

#include "ui/Commands.h"

#include <QKeySequence>
#include <QList>

// One command as the menus and the toolbar show it.
struct CommandInfo {
    Command command;
    const char* text;      // menu item, with its mnemonic
    const char* prompt;    // status prompt, a line feed, then the tooltip
    const char* iconName;  // own icon, or nullptr
    const char* themeIcon; // the desktop theme's standard name, or nullptr
    QList<QKeySequence> keys;
};

const CommandInfo& GetCommandInfo(Command command);
