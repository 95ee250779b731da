// Icons by their freedesktop standard names ("mail-send-receive",
// "edit-delete" ...), so the program wears the desktop's own icon theme;
// where the theme has no such icon (or there is no theme at all, as under a
// bare X server), a picture of our own stands in.
#pragma once

#include <QIcon>
#include <QString>

namespace orvel::gui {

// The theme's icon named `standardName`; else the picture at `fallbackPath`
// (a resource or a file); else our own ":/orvel/icons/<standardName>.png"
// when the program carries one; else the program's icon. Never a null icon.
QIcon ThemeIcon(const QString& standardName, const QString& fallbackPath = {});

}  // namespace orvel::gui
