// The desktop as the check cycle sees it, cut by what each window shows: the
// main window's status and section header, the tray icon, the navigation
// between windows and pages, the viewer, and the services of the desktop.
//
// Every method is pure: a window that implements a view must say what each
// call does, even if that is nothing. orvel implements them with Qt, the
// command line with NullViews (null_views.hpp), the tests with recorders.
#pragma once

#include <string>

#include "cycle/progress_kind.hpp"
#include "cycle/viewer_port.hpp"

namespace orvel {

// The main window's status bar, section header, caption, cursor and commands.
class StatusView {
  public:
    virtual ~StatusView() = default;
    // A progress text (with its leading blank): the status panel it belongs
    // in is 1 for ProgressKind::Progress, 2 otherwise. The delivery window
    // has its own model (delivery_window.hpp).
    virtual void ShowProgress(ProgressKind kind, const std::string& text) = 0;
    virtual void SetStatusPanel(int panel /*1 or 2*/, const std::string& text) = 0;
    // The status texts and the progress emptied.
    virtual void ClearStatus() = 0;
    virtual void SetSectionHeader(const std::string& text) = 0;
    virtual void SetSectionImage(int image /*-1 none*/) = 0;
    // The section header shows the tray icon's current (animation) image.
    virtual void ShowTrayImageInSectionHeader() = 0;
    virtual void RestoreCaption() = 0;
    virtual void SetCurrentAccountCaption(const std::string& caption) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // "Get Mail Now", "Delete Spam" and "Get Next Account".
    virtual void SetCommandsEnabled(bool enabled) = 0;
    // The delivery mode's menu tick, radio group and status glyph.
    virtual void ShowDeliveryMode(bool incremental) = 0;
};

// The tray icon, its balloon, and the main window hidden in the tray.
class TrayView {
  public:
    virtual ~TrayView() = default;
    virtual void SetTrayAnimation(bool cycling) = 0;
    virtual void SetTrayImage(int image /*of the small set*/) = 0;
    virtual void SetTrayHint(const std::string& hint) = 0;
    // An empty text shows nothing.
    virtual void ShowBalloon(const std::string& title, const std::string& text, int timeoutMs) = 0;
    virtual bool HiddenInTray() const = 0;
    virtual void HideToTray() = 0;
};

// Which window and page the user is taken to.
class Navigator {
  public:
    virtual ~Navigator() = default;
    // Out of the tray and to the front; also to the "Message Center" page when asked.
    virtual void ShowMainWindow(bool toMessageCenter) = 0;
    virtual void ShowOptionsPage() = 0;
    virtual void ShowFirstSettingsPage() = 0;
    virtual void ShowInteractiveWindow() = 0;
    virtual void ArrangeToolbars() = 0;
    virtual void ReleaseDeleteButton() = 0;
    virtual bool BouncingCenterShown() const = 0;
};

// What the desktop does for the program: clipboard, links, the e-mail
// client, the Bouncing Center's list.
class DesktopServices {
  public:
    virtual ~DesktopServices() = default;
    virtual void SetClipboard(const std::string& text) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void StartEmailClient() = 0;
    // The Bouncing Center reads the quarantine folder again.
    virtual void LoadBouncers() = 0;
};

// The views one cycle talks to; one object may implement several.
struct CycleViews {
    StatusView& status;
    TrayView& tray;
    Navigator& navigator;
    ViewerPort& viewer;
    DesktopServices& services;
};

}  // namespace orvel
