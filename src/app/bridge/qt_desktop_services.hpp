// What the desktop does for orvel: the clipboard, links opened in the
// user's browser or mail program, and the mail client.
#pragma once

#include <functional>

#include "cycle/desktop_views.hpp"

namespace orvel::gui {

// Opens a file or a folder with the user's program for it (a report or an
// excerpt with the mail program, the quarantine with the file manager).
void OpenLocalFile(const std::string& path);

class QtDesktopServices : public DesktopServices {
  public:
    void SetClipboard(const std::string& text) override;
    // Only ever called for a click or a command of the user.
    void OpenUrl(const std::string& url) override;
    // The account's e-mail client, as the starter set below starts it;
    // without one, the desktop's mail program opens.
    void StartEmailClient() override;
    void SetEmailClientStarter(std::function<void()> start) {
        startEmailClient_ = std::move(start);
    }
    // After "Clear MQE" while the Bouncing Center is shown: its list refilled
    // by the loader set below (the page reloads itself when turned to).
    void LoadBouncers() override {
        if (loadBouncers_) loadBouncers_();
    }
    void SetBouncersLoader(std::function<void()> load) { loadBouncers_ = std::move(load); }

  private:
    std::function<void()> startEmailClient_;
    std::function<void()> loadBouncers_;
};

}  // namespace orvel::gui
