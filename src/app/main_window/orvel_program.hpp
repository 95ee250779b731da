// orvel's life around its main window: the session started once the
// application runs (settings, lists, accounts, with the user told of what
// could not be read), the window and the check cycle bound to it, the
// start-up actions, and the ways out: Exit (the menu, the tray, the close
// box) and the end of the desktop session.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/bridge/qt_event_pump.hpp"
#include "app/bridge/qt_prompt.hpp"
#include "bounce/bounce_queue.hpp"
#include "cycle/cycle_ports.hpp"
#include "platform/clock.hpp"
#include "session/session.hpp"

class QSessionManager;

namespace orvel::gui {

class TFrmMain;

// What a caller may choose instead of the desktop's own.
struct ProgramSetup {
    Prompt* prompt = nullptr;            // null: Qt's dialogs
    std::optional<SessionPaths> paths;   // none: the user's folders and store
    std::optional<bool> trayAvailable;   // none: asked of the desktop
    std::function<void()> end;           // how the program ends; null: the application quits
    bool scheduleStartUpActions = true;  // false: the caller runs StartUpActions()
    StartUpParts parts;
    // Runs once the stored state is loaded, before the window is built on it.
    std::function<void(Session&)> loaded;
    // Opens a report or an excerpt; null: the desktop's program for the file.
    FileOpener openFile;
};

// The bounce queue's sender, made once the cycle (whose delivery window
// shows its runs) exists. Nothing is sent when the desktop session ends:
// the network may already be going.
class ProgramBounce : public BouncePort {
  public:
    void Bind(std::unique_ptr<BounceQueue> queue) { queue_ = std::move(queue); }
    void Silence() { silenced_ = true; }
    bool silenced() const { return silenced_; }

    void DispatchBouncers() override {
        if (Sending()) queue_->DispatchBouncers();
    }
    bool SendQueue() override { return !Sending() || queue_->SendQueue(); }
    void CloseConnection() override {
        if (queue_) queue_->CloseConnection();
    }
    // A bouncer of the Bouncing Center, for the next sending run.
    bool Add(std::optional<Bouncer> bouncer) { return queue_ && queue_->Add(std::move(bouncer)); }
    StringList TakeReportRows() override {
        return queue_ ? queue_->TakeReportRows() : StringList{};
    }

  private:
    std::unique_ptr<BounceQueue> queue_;
    bool silenced_ = false;

    bool Sending() const { return queue_ && !silenced_; }
};

// The first start on a store nobody has set up: offers to run OrvelWiz
// instead. True when the wizard started; orvel then ends before loading
// anything, so its exit cannot overwrite what the wizard saves.
bool OfferSetupWizardAtFirstStart();

class OrvelProgram : public QObject {
    Q_OBJECT
  public:
    // Needs the running QApplication: the start may ask the user.
    explicit OrvelProgram(ProgramSetup setup = {});
    ~OrvelProgram() override;

    Session& session() { return session_; }
    TFrmMain& window() { return *window_; }
    // Hands the main window to whoever shows it (once).
    std::unique_ptr<QWidget> MakeMainWindow();

    // 125 ms after the window shows: the tray, the tip of the day, the
    // update check, the quarantine count, the check timer.
    void StartUpActions();
    // The update check at start; it does nothing until the check exists.
    std::function<void()> updateCheck = [] {};

    // "E&xit", the tray's "E&xit" and the close box. While a check or a
    // deletion runs the first Exit brings the delivery window forward; a
    // second one cancels the run and the program ends once it has returned.
    void Exit1Click();
    // The desktop session ends: never refused; the run is cancelled, the
    // settings saved (nothing sent), and the program ends.
    void SessionEnds();
    // The exit's saving; a step that failed is told before the program ends,
    // so that no setting is lost without a word.
    void AtExit();
    bool Ended() const { return ended_; }

    // A later start asked for the window.
    void RaiseWindow();

  private:
    std::unique_ptr<QtPrompt> qtPrompt_;
    Prompt& prompt_;
    QtEventPump pump_;
    SystemClock clock_;
    ProgramBounce bounce_;
    Session session_;
    std::function<void()> end_;
    FileOpener openFile_;
    std::unique_ptr<TFrmMain> ownedWindow_;
    QPointer<TFrmMain> window_;
    // The delivery window, made beside the cycle; a child of the main window,
    // it goes with it, before the session's cycle does.
    QPointer<QWidget> deliveryWindow_;
    bool exitRequested_ = false;  // a first Exit came while a run was going
    bool exitWhenIdle_ = false;   // the program ends once the run returns
    bool ended_ = false;

    bool Running();
    void Finish();
};

}  // namespace orvel::gui
