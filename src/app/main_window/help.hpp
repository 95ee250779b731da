// "&Help Index": the HTML manual that comes with the program, opened in the
// desktop's browser.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace orvel::gui {

// Hands a URL to whatever shows it; true when the desktop took it.
using UrlOpener = std::function<bool(const QUrl&)>;

// Asks the desktop (QDesktopServices, that is xdg-open) to show the URL.
bool OpenWithDesktop(const QUrl& url);

// Where the manual may be, in the order they are tried: the program folder
// (a build tree, a portable copy, ORVEL_HOME), then the data folder of the
// installation the running program belongs to (<prefix>/share/orvel).
QStringList ManualLocations();

// The first of `locations` that is a readable file, or empty.
QString FindManual(const QStringList& locations);

// Opens the manual's front page. False, with `whyNot` saying what happened,
// when no manual is found or nothing on the desktop can show it.
bool OpenHelpIndex(QString& whyNot, const UrlOpener& open = OpenWithDesktop,
                   const QStringList& locations = ManualLocations());

}  // namespace orvel::gui
