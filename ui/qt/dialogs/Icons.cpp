#include "ui/qt/dialogs/Icons.h"

#include <QString>

// A static library's resources are kept only when something refers to them.
static void InitIconResources() {
    static const bool once = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)once;
}

QIcon OwnIcon(const char* name) {
    InitIconResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

QIcon ThemedIcon(const char* themeName, const char* ownName) {
    return QIcon::fromTheme(QLatin1String(themeName), OwnIcon(ownName));
}
