// The web-updates page: "Look up on server" lists what the update server
// offers in lbUPDATES, "Call Web Updater" starts OrvelUp. The listing's
// lines and the server are the core's; the page shows and forwards.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/event_pump.hpp"
#include "platform/prompt.hpp"

class QListWidget;
class QPushButton;

namespace orvel::store {
class SettingsStore;
}
namespace orvel::update {
class HttpClient;
}

namespace orvel::gui {

class WebUpdatesPage : public QWidget {
    Q_OBJECT
  public:
    // `startUpdater` starts OrvelUp; null: the one beside this program.
    WebUpdatesPage(store::SettingsStore* store, std::string programFolder, Prompt& prompt,
                   EventPump& pump, std::function<void()> startUpdater = {},
                   QWidget* parent = nullptr);
    ~WebUpdatesPage() override;

    QListWidget& lbUPDATES() { return *list_; }
    QPushButton& Button2() { return *lookUp_; }
    QPushButton& btnCallUpdater() { return *callUpdater_; }

    // "Look up on server".
    void Button2Click();

  private:
    store::SettingsStore* store_;
    std::string programFolder_;
    Prompt& prompt_;
    std::unique_ptr<update::HttpClient> http_;
    std::function<void()> startUpdater_;
    QListWidget* list_ = nullptr;
    QPushButton* lookUp_ = nullptr;
    QPushButton* callUpdater_ = nullptr;
};

}  // namespace orvel::gui
