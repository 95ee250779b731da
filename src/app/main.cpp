// orvel: the main program of Orvel Guard.
//
//   orvel [--page CAPTION]   CAPTION: a page to open at start, e.g. "Options"
#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "app/main_window/main_window.hpp"
#include "app/main_window/orvel_program.hpp"
#include "app/main_window/single_instance.hpp"
#include "app/main_window/splash_window.hpp"
#include "app/main_window/start_up_update_check.hpp"

int main(int argc, char** argv) {
    // Both are declared outside the factory lambda and captured by reference. They therefore live
    // until main returns, well past the factory call, and the guard's connection below stays
    // valid.
    std::unique_ptr<orvel::gui::SingleInstance> guard;
    std::unique_ptr<orvel::gui::OrvelProgram> program;
    return orvel::gui::RunWindowProgram(
        argc, argv, orvel::gui::OrvelIdentity(), [&]() -> std::unique_ptr<QWidget> {
            guard = std::make_unique<orvel::gui::SingleInstance>();
            // Another orvel of this user came forward: this one shows nothing.
            if (guard->RaiseRunningInstance()) return nullptr;
            guard->Listen();
            // A true answer from the first-start offer also ends the factory with no main window.
            if (orvel::gui::OfferSetupWizardAtFirstStart()) return nullptr;
            orvel::gui::SplashWindow splash;
            splash.show();
            // Runs pending events so the splash is painted before OrvelProgram is constructed; the
            // splash is destroyed when the factory returns.
            QCoreApplication::processEvents();
            program = std::make_unique<orvel::gui::OrvelProgram>();
            program->updateCheck = orvel::gui::StartUpUpdateCheck(program->session());
            // A later launch that reaches this instance's listener raises this program's window
            // instead of starting a second one.
            QObject::connect(guard.get(), &orvel::gui::SingleInstance::raiseRequested,
                             program.get(), &orvel::gui::OrvelProgram::RaiseWindow);
            const QStringList args = QCoreApplication::arguments();
            // --page needs an argument after it. For {orvel, --page, Options}, at is 1 and 2 < 3,
            // so the Options page opens. A trailing --page with nothing after it is ignored.
            if (const qsizetype at = args.indexOf(QStringLiteral("--page"));
                at >= 0 && at + 1 < args.size())
                program->window().GoToPage(args[at + 1]);
            return program->MakeMainWindow();
        });
}
