#include "app/main_window/orvel_program.hpp"

#include <QCoreApplication>
#include <utility>

#include "app/main_window/main_window.hpp"

namespace orvel::gui {

OrvelProgram::OrvelProgram() : session_(SessionKind::Desktop, {prompt_, pump_, clock_}) {
    const StartUpReport started = session_.StartUp();
    for (const std::string& notice : started.settled) prompt_.Message(notice);
    if (!started.storeOpened)
        prompt_.Message("The settings store cannot be opened: " + started.storeError +
                        "\rOrvel Guard runs with its initial settings and cannot keep changes.");
    connect(qApp, &QCoreApplication::aboutToQuit, this, &OrvelProgram::AtExit);
}

OrvelProgram::~OrvelProgram() = default;

std::unique_ptr<QWidget> OrvelProgram::MakeMainWindow() { return std::make_unique<TFrmMain>(); }

void OrvelProgram::AtExit() {
    if (std::exchange(exited_, true)) return;
    const ExitReport exit = session_.Exit();
    if (exit.failedSteps.empty()) return;
    std::string steps;
    for (const std::string& step : exit.failedSteps) steps += (steps.empty() ? "" : ", ") + step;
    prompt_.Message("Orvel Guard could not save everything before it ends.\rNot saved: " + steps +
                    ".");
}

}  // namespace orvel::gui
