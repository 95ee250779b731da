// Views that show nothing: the desktop of a program without windows
// (orvel-check). A caller overrides what it does show, e.g. the progress
// texts on a terminal.
#pragma once

#include <string>

#include "cycle/desktop_views.hpp"

namespace orvel {

class NullViews : public StatusView,
                  public TrayView,
                  public Navigator,
                  public ViewerPort,
                  public DesktopServices {
  public:
    // All five views in this one object.
    CycleViews Views() { return {*this, *this, *this, *this, *this}; }

    void ShowProgress(ProgressKind, const std::string&) override {}
    void SetStatusPanel(int, const std::string&) override {}
    void ClearStatus() override {}
    void SetSectionHeader(const std::string&) override {}
    void SetSectionImage(int) override {}
    void ShowTrayImageInSectionHeader() override {}
    void RestoreCaption() override {}
    void SetCurrentAccountCaption(const std::string&) override {}
    void SetBusyCursor(bool) override {}
    void SetCommandsEnabled(bool) override {}
    void ShowDeliveryMode(bool) override {}

    void SetTrayAnimation(bool) override {}
    void SetTrayImage(int) override {}
    void SetTrayHint(const std::string&) override {}
    void ShowBalloon(const std::string&, const std::string&, int) override {}
    // Nothing is on screen: windows are never brought up to show a run.
    bool HiddenInTray() const override { return true; }
    void HideToTray() override {}

    void ShowMainWindow(bool) override {}
    void ShowOptionsPage() override {}
    void ShowFirstSettingsPage() override {}
    void ShowInteractiveWindow() override {}
    void ArrangeToolbars() override {}
    void ReleaseDeleteButton() override {}
    bool BouncingCenterShown() const override { return false; }

    void Clear() override {}
    void ToFirst() override {}
    bool ShowsMessage() const override { return false; }

    void SetClipboard(const std::string&) override {}
    void OpenUrl(const std::string&) override {}
    void StartEmailClient() override {}
    void LoadBouncers() override {}
};

}  // namespace orvel
