// The desktop as the check cycle sees it: status panels, section header,
// tray, balloon, pages, viewer, clipboard, links, the e-mail client.
//
// orvel implements it with Qt; orvel-check prints the progress texts; the
// tests record every call. Every method does nothing by default, so an
// implementation overrides only what it shows.
#pragma once

#include <string>

#include "cycle/progress_kind.hpp"

namespace orvel {

class CycleDesktop {
  public:
    virtual ~CycleDesktop() = default;

    // A progress text (with its leading blank): the status panel it belongs
    // in is 1 for ProgressKind::Progress, 2 otherwise. The delivery window's
    // labels and queue are in the controller's model.
    virtual void ShowProgress(ProgressKind /*kind*/, const std::string& /*text*/) {}
    // The delivery mode's menu tick, radio group and status glyph.
    virtual void ShowDeliveryMode(bool /*incremental*/) {}

    // Main window.
    virtual void RestoreCaption() {}
    virtual void SetStatusPanel(int /*panel 1 or 2*/, const std::string& /*text*/) {}
    virtual void ClearStatus() {}  // status texts and progress
    virtual void SetSectionHeader(const std::string& /*text*/) {}
    virtual void SetSectionImage(int /*image, -1 none*/) {}
    // The section header shows the tray icon's current (animation) image.
    virtual void ShowTrayImageInSectionHeader() {}
    virtual void SetTrayAnimation(bool /*cycling*/) {}
    virtual void SetTrayImage(int /*image of the small set*/) {}
    virtual void SetTrayHint(const std::string& /*hint*/) {}
    // An empty text shows nothing.
    virtual void ShowBalloon(const std::string& /*title*/, const std::string& /*text*/,
                             int /*timeoutMs*/) {}
    // "Get Mail Now", "Delete Spam" and "Get Next Account".
    virtual void SetCommandsEnabled(bool /*enabled*/) {}
    virtual void SetBusyCursor(bool /*busy*/) {}
    virtual void SetCurrentAccountCaption(const std::string& /*caption*/) {}
    virtual void ShowOptionsPage() {}
    virtual void ShowFirstSettingsPage() {}
    virtual bool HiddenInTray() const { return false; }
    virtual void HideToTray() {}
    // Out of the tray and to the front; also to the "Message Center" page when asked.
    virtual void ShowMainWindow(bool /*toMessageCenter*/) {}
    // True when "View Message" shows a message (its From label is not the placeholder).
    virtual bool ViewerShowsMessage() const { return false; }
    virtual void ClearViewer() {}
    virtual void ViewerToFirst() {}
    virtual void ShowInteractiveWindow() {}
    virtual void ArrangeToolbars() {}
    virtual void ReleaseDeleteButton() {}
    // The delivery window's model (shown, caption, labels, bar, queue) changed.
    virtual void DeliveryWindowChanged() {}
    // Entries were added to or removed from the message-center lists (the
    // lists' own observers are told row by row).
    virtual void ListsChanged() {}

    // Services.
    virtual void SetClipboard(const std::string& /*text*/) {}
    virtual void OpenUrl(const std::string& /*url*/) {}
    virtual void StartEmailClient() {}
    virtual bool BouncingCenterShown() const { return false; }
    virtual void LoadBouncers() {}
};

}  // namespace orvel
