/*
 * Carries the core's desktop requests to Qt: text to the system clipboard, URLs and local paths to
 * QDesktopServices, and the mail client to a starter the window sets.
 */
#include "app/bridge/qt_desktop_services.hpp"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace orvel::gui {

void QtDesktopServices::SetClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtDesktopServices::OpenUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void OpenLocalFile(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void QtDesktopServices::StartEmailClient() {
    // Without a starter, an empty mailto: link opens the desktop's mail program.
    if (startEmailClient_)
        startEmailClient_();
    else
        QDesktopServices::openUrl(QUrl("mailto:"));
}

}  // namespace orvel::gui
