/*
 * Builds the program around its session and main window and decides how it ends. The constructor
 * starts the session and shows the user each start-up notice and any store failure. It then builds
 * the window and starts the check cycle over the window's views. Next it binds the bounce queue to
 * the cycle's delivery and connects the window's exit, run-returned and about signals and the
 * application's quit and session-end signals. Every way out goes through Running(): when idle,
 * Finish saves through AtExit and calls end_; while a run goes, the run is cancelled and
 * exitWhenIdle_ lets runReturned finish later. ended_, set first thing in AtExit, turns every
 * later exit path into a no-op.
 */
#include "app/main_window/orvel_program.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "app/bridge/qt_desktop_services.hpp"
#include "app/bridge/qt_tray_view.hpp"
#include "app/dialogs/delivery_window.hpp"
#include "app/main_window/about_box.hpp"
#include "app/main_window/main_window.hpp"
#include "app/main_window/tip_of_the_day.hpp"
#include "config/option_values.hpp"
#include "contacts/program_start.hpp"
#include "cycle/check_cycle.hpp"
#include "setup/first_start.hpp"

namespace orvel::gui {

namespace {
constexpr int kStartUpDelayMs = 125;

// A Qt prompt is made and owned only when the caller gave none; the constructor binds prompt_ to
// it, which works because qtPrompt_ is declared, and so initialised, before prompt_.
std::unique_ptr<QtPrompt> QtPromptUnless(Prompt* given) {
    return given ? nullptr : std::make_unique<QtPrompt>();
}
}  // namespace

bool OfferSetupWizardAtFirstStart() {
    QtPrompt prompt;
    return setup::OfferSetupWizard(prompt, SessionPaths::User().storePath,
                                   [] { return StartSiblingProgram("OrvelWiz"); });
}

OrvelProgram::OrvelProgram(ProgramSetup setup)
    : qtPrompt_(QtPromptUnless(setup.prompt)),
      prompt_(setup.prompt ? *setup.prompt : *qtPrompt_),
      session_(SessionKind::Desktop, {prompt_, pump_, clock_},
               setup.paths ? *setup.paths : SessionPaths::User()),
      end_(setup.end ? std::move(setup.end) : [] { QCoreApplication::quit(); }),
      openFile_(setup.openFile ? std::move(setup.openFile) : FileOpener(OpenLocalFile)) {
    // The notices of what the start settled come first, each in its own message, and the store
    // failure after them.
    const StartUpReport started = session_.StartUp(setup.parts);
    for (const std::string& notice : started.settled) prompt_.Message(notice);
    if (!started.storeOpened)
        prompt_.Message("The settings store cannot be opened: " + started.storeError +
                        "\rOrvel Guard runs with its initial settings and cannot keep changes.");

    if (setup.loaded) setup.loaded(session_);
    // While the desktop session ends nobody reads a report: it is only written.
    session_.SetFileOpener([this](const std::string& path) {
        // Once SessionEnds has silenced the bounce port, reports are still written but no longer
        // opened.
        if (!bounce_.silenced()) openFile_(path);
    });
    // The caller's tray choice wins; without one the desktop is asked.
    ownedWindow_ = std::make_unique<TFrmMain>(
        &session_, setup.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable()));
    // window_ is a QPointer, so it stays valid after MakeMainWindow hands ownership away and turns
    // null if the window is destroyed; the window_ checks below rely on that.
    window_ = ownedWindow_.get();
    // The cycle has to exist before the bounce queue, which takes the cycle's delivery and reads
    // its message center.
    CheckCycle& cycle = session_.StartCycle(window_->Views(), bounce_);
    BounceSources sources;
    // The lambda reads the cycle's center each time the queue asks, not once here.
    sources.messages = [&cycle] { return GlobalMessages(cycle.center()); };
    sources.templates = &session_.templates();
    sources.status = &window_->Views().status;
    bounce_.Bind(std::make_unique<BounceQueue>(session_.options(), SmtpSettings{},
                                               std::move(sources), cycle.deliveryForBouncing(),
                                               prompt_, pump_));
    session_.SetBouncerQueue(
        [this](std::optional<Bouncer> b) { return bounce_.Add(std::move(b)); });
    window_->BindCycle(cycle);
    // As a child of the main window, the delivery window is deleted with it; the QPointer then
    // reads null.
    deliveryWindow_ = new TFrmWait(cycle, window_);

    connect(window_, &TFrmMain::exitRequested, this, &OrvelProgram::Exit1Click);
    // Only a second Exit or a session end during a run sets exitWhenIdle_, so an ordinary run
    // returning does nothing here.
    connect(window_, &TFrmMain::runReturned, this, [this] {
        if (exitWhenIdle_) Finish();
    });
    connect(window_, &TFrmMain::aboutRequested, this, [this] {
        TAboutBox about(window_);
        about.exec();
    });
    // A quit that did not come through Exit still saves; when Finish already ran AtExit, this call
    // returns at once.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &OrvelProgram::AtExit);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { SessionEnds(); });
    // Tests pass false and call StartUpActions themselves.
    if (setup.scheduleStartUpActions)
        QTimer::singleShot(kStartUpDelayMs, this, &OrvelProgram::StartUpActions);
}

// bounce_ is declared before session_, so session_ is destroyed first; without this unbinding the
// queue would outlive the cycle it reads.
OrvelProgram::~OrvelProgram() {
    // The queue reads the cycle's delivery window, which goes with the session.
    bounce_.Bind(nullptr);
}

// The second call returns null, while window_ still points at the window.
std::unique_ptr<QWidget> OrvelProgram::MakeMainWindow() { return std::move(ownedWindow_); }

void OrvelProgram::RaiseWindow() {
    if (window_) window_->ShowMainWindow(false);
}

void OrvelProgram::StartUpActions() {
    // An exit that came before the delayed timer fired leaves nothing to start.
    if (!window_ || ended_) return;
    config::Options& options = session_.options();
    // Without a tray the window stays on screen: hidden, nobody could reach it.
    if (options.settings.minimize_to_tray_on_start) window_->tray().HideToTray();
    if (options.settings.show_tip) {
        // Beside the window, not modal: the start goes on whatever the user does.
        auto* tip = new TipOfTheDay(options.settings.current_daily_tip, true, window_);
        // The tip's answer goes back into the options, so the next start shows the next tip, or
        // none.
        connect(tip, &TipOfTheDay::answered, this, [this](int nextTip, bool showAtStart) {
            config::Options& o = session_.options();
            config::SetOptionFlag(o, "Show Tip", showAtStart);
            config::SetOptionNumber(o, "Current Daily Tip", nextTip);
        });
        tip->show();
    }
    // Whatever updateCheck throws is swallowed, so the session's own start-up actions still run.
    try {
        updateCheck();
    } catch (...) {
        // The update check is worth no message at start.
    }
    session_.StartUpActions();
}

bool OrvelProgram::Running() {
    CheckCycle* cycle = session_.cycle();
    // True while a command into the cycle has not returned, or while the cycle checks or deletes;
    // for example, RunDepth 0 with a deletion going still counts as running.
    return (window_ && window_->RunDepth() > 0) || (cycle && (cycle->busy() || cycle->deleting()));
}

void OrvelProgram::Exit1Click() {
    if (ended_) return;
    if (!Running()) return Finish();
    CheckCycle* cycle = session_.cycle();
    // std::exchange returns the old value: the first Exit during a run only sets the flag and
    // shows the delivery window, and a second one goes on to cancel.
    if (!std::exchange(exitRequested_, true)) {
        if (cycle) cycle->ShowDelivery();
        return;
    }
    // Nothing is saved or freed from in here: this runs inside the run's
    // network exchange. The run is told to stop; once it has returned to
    // the window, the exit goes on (runReturned).
    exitWhenIdle_ = true;
    if (cycle) cycle->CancelAllClick();
}

void OrvelProgram::SessionEnds() {
    if (ended_) return;
    // Silenced first, so that nothing is sent and no report is opened for the rest of the end,
    // even if the run is still going.
    bounce_.Silence();
    if (!Running()) return Finish();
    exitWhenIdle_ = true;
    if (CheckCycle* cycle = session_.cycle()) cycle->CancelAllClick();
}

void OrvelProgram::Finish() {
    // Checked here, and not only in AtExit, so that end_ is never called twice.
    if (ended_) return;
    AtExit();
    end_();
}

void OrvelProgram::AtExit() {
    // Runs once, whether it is reached from Finish or from aboutToQuit.
    if (std::exchange(ended_, true)) return;
    // The timer stops before saving so that no check starts during the exit.
    if (CheckCycle* cycle = session_.cycle()) cycle->SetTimerEnabled(false);
    if (window_) window_->KeepGeometry();
    const ExitReport exit = session_.Exit();
    if (exit.failedSteps.empty()) return;
    std::string steps;
    // The failed steps are joined with commas: {"options", "lists"} gives "options, lists".
    for (const std::string& step : exit.failedSteps) steps += (steps.empty() ? "" : ", ") + step;
    std::string text =
        "Orvel Guard could not save everything before it ends.\rNot saved: " + steps + ".";
    for (const std::string& why : exit.reportErrors) text += "\r" + why;
    // While the desktop session ends a dialog could hold up the logout.
    if (bounce_.silenced())
        std::fprintf(stderr, "orvel: %s\n", text.c_str());
    else
        prompt_.Message(text);
}

}  // namespace orvel::gui
