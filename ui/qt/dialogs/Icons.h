#pragma once

#include <QIcon>

// The program's own icons, drawn for 16 to 24 pixels: ":/icons/<name>.svg".
QIcon OwnIcon(const char* name);

// The desktop theme's icon of that standard name where the theme has one, ours otherwise.
QIcon ThemedIcon(const char* themeName, const char* ownName);
