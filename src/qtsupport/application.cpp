/*
 * Starts a Qt window program. It first looks for a display in the process environment, then builds
 * QApplication and gives it the program's name, organization, version and icon. Finally it shows
 * the window the caller's factory returns and runs the event loop, whose result becomes the exit
 * code.
 */
#include "qtsupport/application.hpp"

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <cstdio>

namespace orvel::gui {

DisplayEnvironment DisplayEnvironment::FromProcess() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

// A variable holding only blanks counts as unset.
bool CanShowWindows(const DisplayEnvironment& env) {
    // A platform named by the user is Qt's to judge (offscreen, vnc, ...).
    return !env.qpaPlatform.trimmed().isEmpty() || !env.display.trimmed().isEmpty() ||
           !env.waylandDisplay.trimmed().isEmpty();
}

void ConfigureApplication(QApplication& app, const ProgramIdentity& identity) {
    QApplication::setApplicationName(identity.name);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationVersion(QStringLiteral(ORVEL_VERSION));
    if (!identity.iconPath.isEmpty()) app.setWindowIcon(QIcon(identity.iconPath));
}

int RunWindowProgram(int argc, char** argv, const ProgramIdentity& identity,
                     const std::function<std::unique_ptr<QWidget>()>& makeWindow) {
    // Checked before any QApplication exists, so a missing display ends with a readable message
    // and exit code 1.
    if (!CanShowWindows(DisplayEnvironment::FromProcess())) {
        std::fprintf(stderr,
                     "%s: no display to show windows on (neither DISPLAY nor WAYLAND_DISPLAY "
                     "is set; QT_QPA_PLATFORM=offscreen runs without one)\n",
                     qUtf8Printable(identity.name));
        return 1;
    }
    QApplication app(argc, argv);
    ConfigureApplication(app, identity);
    // Declared after app, so the window is destroyed before the application object.
    const std::unique_ptr<QWidget> window = makeWindow();
    // No window: the program had nothing to show (another instance runs).
    if (!window) return 0;
    window->show();
    return QApplication::exec();
}

}  // namespace orvel::gui
