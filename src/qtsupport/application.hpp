// How each of the three Qt programs starts: the application's names, its
// window icon, and what happens where no window can be shown.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace orvel::gui {

struct ProgramIdentity {
    QString name;      // the executable's name: "orvel", "OrvelUp", "OrvelWiz"
    QString iconPath;  // a resource path, or empty while the program has none
};

// Whether Qt can open windows with this environment: a platform chosen in
// QT_QPA_PLATFORM (offscreen for tests and screenshots), or an X11 or
// Wayland display. Without one Qt aborts with a core dump, so the programs
// ask first and say why they cannot start.
struct DisplayEnvironment {
    QString qpaPlatform;
    QString display;
    QString waylandDisplay;

    static DisplayEnvironment FromProcess();
};
bool CanShowWindows(const DisplayEnvironment& env);

// Names the application (settings, dialog captions) and sets the window icon.
void ConfigureApplication(QApplication& app, const ProgramIdentity& identity);

// The whole of a program's main(): checks for a display, sets up the
// application, shows the window `makeWindow` builds and runs the event loop.
// Returns the exit status (1 without a display, 0 when `makeWindow` gives
// no window).
int RunWindowProgram(int argc, char** argv, const ProgramIdentity& identity,
                     const std::function<std::unique_ptr<QWidget>()>& makeWindow);

}  // namespace orvel::gui
