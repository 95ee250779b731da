// orvel's life around its main window: the session started once the
// application runs (settings, lists, accounts, with the user told of what
// could not be read), and the exit's saving when the application ends.
#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

#include "app/bridge/qt_event_pump.hpp"
#include "app/bridge/qt_prompt.hpp"
#include "platform/clock.hpp"
#include "session/session.hpp"

namespace orvel::gui {

class OrvelProgram : public QObject {
    Q_OBJECT
  public:
    // Needs the running QApplication: the start may ask the user.
    OrvelProgram();
    ~OrvelProgram() override;

    Session& session() { return session_; }
    std::unique_ptr<QWidget> MakeMainWindow();

    // The exit's saving; a step that failed is told before the program ends,
    // so that no setting is lost without a word.
    void AtExit();

  private:
    QtPrompt prompt_;
    QtEventPump pump_;
    SystemClock clock_;
    Session session_;
    bool exited_ = false;
};

}  // namespace orvel::gui
