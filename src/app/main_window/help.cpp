/*
 * Finds the HTML manual that ships with the program and hands it to the desktop. ManualLocations
 * lists the candidate paths, and FindManual takes the first one that is a readable file.
 * OpenHelpIndex reports failure through whyNot, giving either the paths it tried or the file that
 * no program would open.
 */
#include "app/main_window/help.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "platform/paths.hpp"

namespace orvel::gui {

namespace {
const QString kFrontPage = QStringLiteral("manual/index.html");
}

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

QStringList ManualLocations() {
    const QString appPath = QString::fromStdString(GetAppPath());
    // The installed layout sits at ../share/orvel/ from the executable folder. cleanPath removes
    // the "..", so the path reads plainly in the error text and compares equal to the
    // program-folder path when both are the same.
    const QString installed =
        QString::fromStdString(ExecutableFolder()) + QStringLiteral("../share/orvel/");
    QStringList locations{appPath + kFrontPage, QDir::cleanPath(installed + kFrontPage)};
    // When both candidates resolve to the same string, that path is tried and listed only once.
    locations.removeDuplicates();
    return locations;
}

QString FindManual(const QStringList& locations) {
    for (const QString& candidate : locations) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable()) return info.absoluteFilePath();
    }
    return {};
}

bool OpenHelpIndex(QString& whyNot, const UrlOpener& open, const QStringList& locations) {
    const QString manual = FindManual(locations);
    if (manual.isEmpty()) {
        whyNot = QStringLiteral("The manual of Orvel Guard was not found. Looked for:\n") +
                 locations.join(QLatin1Char('\n'));
        return false;
    }
    // fromLocalFile turns the absolute path into a file URL for the opener.
    const QUrl url = QUrl::fromLocalFile(manual);
    if (!open(url)) {
        whyNot = QStringLiteral(
                     "No program on this desktop would open the manual (%1). "
                     "Open it in a web browser yourself.")
                     .arg(manual);
        return false;
    }
    // whyNot is cleared on success, so a reason left over from an earlier failed call does not
    // linger.
    whyNot.clear();
    return true;
}

}  // namespace orvel::gui
