// What the desktop does for orvel: the clipboard, links opened in the
// user's browser or mail program, and the mail client.
#pragma once

#include "cycle/desktop_views.hpp"

namespace orvel::gui {

class QtDesktopServices : public DesktopServices {
  public:
    void SetClipboard(const std::string& text) override;
    // Only ever called for a click or a command of the user.
    void OpenUrl(const std::string& url) override;
    // The mail client list is not kept yet: the desktop's mail program opens.
    void StartEmailClient() override;
    // The Bouncing Center reloads itself when it is turned to.
    void LoadBouncers() override {}
};

}  // namespace orvel::gui
