// orvel as its start leaves it, for the main window's tests: a program over
// fresh folders and store, prompts answered by a scripted prompt, the end
// of the program recorded instead of quitting, the start-up actions run by
// the test.
#pragma once

#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window/main_window.hpp"
#include "app/main_window/orvel_program.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel::test {

inline SessionPaths FreshProgramPaths() {
    SessionPaths paths;
    paths.appPath = FreshFolder("app");
    paths.quarantineFolder = FreshFolder("docs") + "My Quarantined Email/";
    paths.storePath = FreshFolder("store") + "store.sqlite";
    paths.mailCopyFolder = FreshFolder("copies");
    return paths;
}

struct ProgramRig {
    ScriptedPrompt prompt;
    int ends = 0;
    // What the program asked the desktop to open (reports, excerpts, folders).
    std::vector<std::string> opened;
    std::unique_ptr<gui::OrvelProgram> program;

    explicit ProgramRig(std::function<void(Session&)> loaded = {}, bool tray = false,
                        SessionPaths paths = FreshProgramPaths()) {
        // The accounts are the test's own: no keyring is asked for passwords.
        qputenv("ORVEL_KEYRING", "off");
        gui::ProgramSetup setup;
        setup.prompt = &prompt;
        setup.paths = std::move(paths);
        setup.trayAvailable = tray;
        setup.end = [this] { ++ends; };
        setup.openFile = [this](const std::string& path) { opened.push_back(path); };
        setup.scheduleStartUpActions = false;
        setup.loaded = std::move(loaded);
        program = std::make_unique<gui::OrvelProgram>(std::move(setup));
        prompt.shown.clear();
    }

    gui::TFrmMain& window() { return program->window(); }
    QAction* action(gui::MenuCommand c) { return window().Action(c); }
    QString statusText(int panel) {
        return window()
            .findChild<QWidget*>(QStringLiteral("StatusPanel%1").arg(panel))
            ->findChildren<QLabel*>()
            .at(1)
            ->text();
    }
    int statusGlyph(int panel) {
        return window()
            .findChild<QWidget*>(QStringLiteral("StatusPanel%1").arg(panel))
            ->findChildren<QLabel*>()
            .at(0)
            ->property("glyph")
            .toInt();
    }
};

}  // namespace orvel::test
