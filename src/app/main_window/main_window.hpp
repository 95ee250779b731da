// The main window of orvel: the menus, the toolbars, the left panel with
// the section header and the side bar, the ten pages and the status bar.
// It shows the check cycle (status, section header, navigation) and
// forwards the user's commands to it, each asking the command gate first.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "app/bridge/forwarding_viewer.hpp"
#include "app/bridge/qt_desktop_services.hpp"
#include "app/main_window/main_menu_table.hpp"
#include "cycle/command_gate.hpp"
#include "cycle/desktop_views.hpp"
#include "cycle/message_center.hpp"
#include "cycle/navigation_model.hpp"
#include "cycle/viewer_model.hpp"
#include "qtsupport/application.hpp"
#include "qtsupport/elided_label.hpp"

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orvel {
class CheckCycle;
class Session;
}  // namespace orvel

namespace orvel::gui {

class QtTrayView;

class TFrmMain : public QMainWindow, public StatusView, public Navigator {
    Q_OBJECT
  public:
    // `trayAvailable`: whether the desktop shows a tray (tests choose).
    explicit TFrmMain(QWidget* parent = nullptr);
    TFrmMain(Session* session, bool trayAvailable, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The views the check cycle talks to.
    CycleViews Views();
    // Binds the cycle the session built over Views(): commands, timer, texts.
    void BindCycle(CheckCycle& cycle);

    QtTrayView& tray() { return *tray_; }
    // The "View Message" page's model; null until a cycle is bound.
    ViewerModel* viewerModel() { return viewerModel_.get(); }
    NavigationModel& navigation() { return *navigation_; }
    // The action of a fixed menu item, and of the dynamic ones by caption.
    QAction* Action(MenuCommand command) const;
    QMenu* AccountPopup() const { return accountPopup_; }
    QMenu* TrayMenu() const { return trayMenu_; }
    QStackedWidget* Pages() const { return pages_; }
    // The "Message Center" page and the interactive window (null until a cycle is bound).
    class MessageCenterPage* MessageCenterView() const {
        return messageCenter_;
    }
    class TFRMinteract* InteractWindow() const {
        return interact_;
    }
    // How many commands into the cycle have not returned yet (a check
    // pumps events, so an Exit can arrive inside one).
    int RunDepth() const { return runDepth_; }

    // Any option changed (by menu, shortcut or an option page): the texts
    // and glyphs that show options follow.
    void OptionChanged();
    // Where the window stands now, into the options the exit saves.
    void KeepGeometry();

    // Goes to a page by its caption, as the side bar and the menus do.
    void GoToPage(const QString& caption);
    // Refills the account menus' captions (when no check runs).
    void RefreshAccountMenus();

    // How "Set up Wizard" starts OrvelWiz: beside this program unless a test
    // puts its own here. A text it returns is a failure, told to the user.
    std::function<std::string()> startSetupWizard;

    // StatusView
    void ShowProgress(ProgressKind kind, const std::string& text) override;
    void SetStatusPanel(int panel, const std::string& text) override;
    void ClearStatus() override;
    void SetSectionHeader(const std::string& text) override;
    void SetSectionImage(int image) override;
    void ShowTrayImageInSectionHeader() override;
    void RestoreCaption() override;
    void SetCurrentAccountCaption(const std::string& caption) override;
    void SetBusyCursor(bool busy) override;
    void SetCommandsEnabled(bool enabled) override;
    void ShowDeliveryMode(bool incremental) override;

    // Navigator
    void ShowMainWindow(bool toMessageCenter) override;
    void ShowOptionsPage() override;
    void ShowFirstSettingsPage() override;
    void ShowInteractiveWindow() override;
    void ArrangeToolbars() override;
    void ReleaseDeleteButton() override {}
    bool BouncingCenterShown() const override;

  signals:
    // "E&xit", the tray's "E&xit" and the close box.
    void exitRequested();
    // The last command into the cycle returned (RunDepth() is 0 again).
    void runReturned();
    void aboutRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    Session* session_ = nullptr;
    CheckCycle* cycle_ = nullptr;
    ForwardingViewer viewer_;  // the cycle's viewer port, bound to viewerModel_
    std::unique_ptr<ViewerModel> viewerModel_;
    class ViewerPage* viewerPage_ = nullptr;
    QtDesktopServices services_;
    ListView ownView_ = ListView::None;  // until a cycle is bound
    std::unique_ptr<NavigationModel> navigation_;
    std::unique_ptr<QtTrayView> tray_;
    std::map<MenuCommand, QAction*> actions_;
    QMenu* accountPopup_ = nullptr;
    QMenu* accountSubmenu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* trayCurrentAccount_ = nullptr;
    QWidget* buttonPanel_ = nullptr;  // PnlHigh
    QToolBar* toolBar1_ = nullptr;
    QToolBar* msgViewerBar_ = nullptr;
    QToolBar* viewerMarkersBar_ = nullptr;
    QToolBar* toolBar3_ = nullptr;
    QToolBar* delBounceBar_ = nullptr;
    QMenu* messageMenu_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    ElidedLabel* headerText_ = nullptr;
    QLabel* headerImage_ = nullptr;
    QTreeWidget* sideBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    class OptionsPage* optionsPage_ = nullptr;  // null in a frame without a session
    class AccountPage* accountPage_ = nullptr;
    class MessageCenterPage* messageCenter_ = nullptr;
    class TFRMinteract* interact_ = nullptr;  // a child of the window
    QLabel* panelText_[3] = {};
    QLabel* panelGlyph_[3] = {};
    QTimer checkTimer_;
    bool busyCursor_ = false;
    int runDepth_ = 0;

    bool GateAllows(Command command);
    // Runs a command into the cycle, counting it while it runs.
    void RunCycleCommand(Command command, const std::function<void()>& run);
    void BuildMenus();
    void BuildToolbars();
    void BuildLeftPanel();
    void BuildPages();
    // The pages with models of their own: their notices and menus reach the window.
    void BindPages();
    // The message center's lists, commands and interactive window, once the cycle is there.
    void BindMessageCenter();
    // The "View Message" page over the bound cycle's messages, in place of
    // its placeholder; and the viewer's two bars, which command it.
    void BindViewer(CheckCycle& cycle);
    void BindViewerBars();
    void ShowViewerBars();
    // The window's size, place and bars as the options keep them.
    void RestoreLayout();
    void BuildStatusBar();
    void BuildTrayMenu();
    void BuildAccountMenu(QMenu* menu);
    QAction* MakeAction(const MainMenuItem& item, QMenu* menu);
    void Trigger(MenuCommand command);
    void ApplyPageChange(const PageChange& change);
    // What turning to a page does beyond showing it (the address books reload).
    void RunPageFollowUp(const PageChange& change);
    // "Zarovovezu": the selected heavy template's name into its box.
    void CopyHeavyTemplateName();
    // The e-mail client menus, the add-client dialog, and the client the
    // desktop services start.
    void BindEmailClients();
    // ToolBar3 onto the "Bouncing Center" page, each button through the gate.
    void BindBouncingCenter();
    void ShowPage(Page page);
    void SetGlyph(int panel, int image);
    void ToggleTimerPause();
    void ToggleOption(const char* valueName);
    void StartSetupWizard();
};

// orvel's name and window icon (from its compiled-in resources).
ProgramIdentity OrvelIdentity();

}  // namespace orvel::gui
