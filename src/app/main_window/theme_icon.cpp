#include "app/main_window/theme_icon.hpp"

#include <QFile>

// Our pictures live in a static library: they are initialised by name
// (outside any namespace) before the first look-up.
static void InitFallbackIcons() { Q_INIT_RESOURCE(icons); }

namespace orvel::gui {

namespace {
QString OwnFallback(const QString& standardName, const QString& fallbackPath) {
    const QString candidates[] = {fallbackPath,
                                  QStringLiteral(":/orvel/icons/%1.png").arg(standardName)};
    for (const QString& path : candidates) {
        if (!path.isEmpty() && QFile::exists(path)) return path;
    }
    return QStringLiteral(":/orvel/orvel.png");
}
}  // namespace

QIcon ThemeIcon(const QString& standardName, const QString& fallbackPath) {
    InitFallbackIcons();
    if (QIcon::hasThemeIcon(standardName)) return QIcon::fromTheme(standardName);
    return QIcon(OwnFallback(standardName, fallbackPath));
}

}  // namespace orvel::gui
