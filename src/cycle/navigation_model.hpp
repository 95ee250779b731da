// Where the user is in the main window, without a window: the page in view,
// the section header's text, the message-center list last chosen and the
// arrangement of the two message lists (whether an account was edited is the
// account form's, which a page change leaves alone). Going to
// a page returns what must follow it (a reload, the current message shown)
// and which toolbars show, so that every way of reaching a page (side bar,
// menus, tray) looks the same.
//
// The side bar, the pages and the two menus built at start are tables here:
// the window builds its controls from them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/observer_slot.hpp"
#include "cycle/message_center.hpp"
#include "cycle/viewer_port.hpp"

namespace orvel {

// The pages of PageControl1, in their order.
enum class Page {
    Options,
    MessageCenter,
    ViewMessage,
    ListCenter,
    BouncingCenter,
    WebUpdates,
    AddressBooks,
    AccountData,
    Zarovovezu,
    BouncingTemplates,
};
inline constexpr std::size_t kPageCount = 10;

// The page's caption: the name the side bar, the menus and the header use.
std::string_view PageCaption(Page page);
// The page with this caption (exact), or nothing.
std::optional<Page> PageNamed(std::string_view caption);

// The side-bar item that writes to us instead of turning to a page.
inline constexpr char kWriteUs[] = "Write us!";
// The section header before the user goes anywhere.
inline constexpr char kInitialHeader[] = "Message Sorter";

struct SideBarSection {
    std::string_view caption;
    std::vector<std::string_view> items;  // page captions, and kWriteUs
};
const std::vector<SideBarSection>& SideBarSections();

// A page of the options page set PGCSettings, with its sub-pages.
struct OptionsPageInfo {
    std::string_view caption;
    std::vector<std::string_view> subPages;
};
const std::vector<OptionsPageInfo>& OptionsPages();

// Which bars and menus show. ToolBar1 always shows.
struct Toolbars {
    bool toolBar1 = true;
    bool msgViewer = false;      // TLBRMsgviewer
    bool viewerMarkers = false;  // tlbrviewdelbnc, the viewer's markers bar
    bool toolBar3 = false;       // the Bouncing Center's
    bool delBounce = false;      // TBDelBounce, the message center's markers bar
    bool messageMenu = false;    // "M&essage"
    bool operator==(const Toolbars&) const = default;
};
// The bars of a page; the message center's markers bar also hides while
// the window is in the tray.
Toolbars ToolbarsFor(Page page, bool hiddenInTray);

// What the window does once a page is in view.
enum class PageFollowUp {
    None,
    ReloadAddressBooks,     // "Address Book(s)"
    ReloadBouncingCenter,   // "Bouncing Center"
    CopyHeavyTemplateName,  // "Zarovovezu": the selected heavy template's name into its box
    ShowCurrentMessage,     // "View Message" while a message is current
    WriteUs,                // "Write us!": the vendor's contact address to the mail program
};

struct PageChange {
    bool done = false;  // false: nothing happened (no item, unknown name)
    Page page = Page::MessageCenter;
    PageFollowUp followUp = PageFollowUp::None;
    Toolbars toolbars;
    std::optional<std::size_t> optionsPage;  // the options page to show, from "Sett&ings"
};

// An item of a menu built at start.
struct MenuItem {
    std::string caption;
    std::string shortcut;  // "Alt+M"; empty for none
    int imageIndex = -1;
};
// "&Operations": the pages "Message Center" to "Bouncing Center".
std::vector<MenuItem> OperationsMenu();
// "Sett&ings": one item per options page.
std::vector<MenuItem> SettingsMenu();

// The arrangements of the two message lists, by their buttons.
enum class Arrangement {
    OnlyFiltered,  // btngrn
    OnlySpam,      // btnRed
    SideBySide,    // btnvrt: "Unauthorized Mail (Spam)" on the left
    Stacked,       // btnhrz: "Unauthorized Mail (Spam)" on top
};
// The button's name, as the setting "Message Center Lay-out" stores it.
std::string_view ArrangementButton(Arrangement arrangement);
std::optional<Arrangement> ArrangementOfButton(std::string_view name);

enum class NavigationPart { Page, Header, ListView, Arrangement };

class NavigationObserver {
  public:
    virtual ~NavigationObserver() = default;
    virtual void NavigationChanged(NavigationPart part) = 0;
};

class NavigationModel {
  public:
    // `viewer` says whether a message is current; `currentView` is the
    // message center's current list view, which the marks commands read.
    NavigationModel(const ViewerPort& viewer, ListView& currentView,
                    Arrangement arrangement = Arrangement::SideBySide);

    void SetObserver(NavigationObserver* observer) { observer_.Set(observer); }

    Page CurrentPage() const { return page_; }
    const std::string& Header() const { return header_; }
    ListView CurrentListView() const { return currentView_; }
    Arrangement CurrentArrangement() const { return arrangement_; }

    // Goes to a page by name (side bar, tray, menu item).
    PageChange GoToPage(std::string_view name, bool hiddenInTray = false);
    // Turns to a page from within the program: no follow-up.
    PageChange TurnToPage(Page page, bool hiddenInTray = false);
    // An item of "&Operations" or "Sett&ings" chosen.
    PageChange ChooseOperation(std::size_t item, bool hiddenInTray = false);
    PageChange ChooseSettings(std::size_t item, bool hiddenInTray = false);
    // The bars of the page in view, e.g. when the window comes back from the tray.
    Toolbars RefreshToolbars(bool hiddenInTray) const { return ToolbarsFor(page_, hiddenInTray); }

    // The header of "Filtered Mail" or "Unauthorized Mail (Spam)" clicked.
    void ChooseListView(ListView view);
    void Arrange(Arrangement arrangement);

  private:
    const ViewerPort& viewer_;
    ListView& currentView_;
    Page page_ = Page::MessageCenter;
    std::string header_ = kInitialHeader;
    Arrangement arrangement_;
    ObserverSlot<NavigationObserver> observer_;

    void SetPage(Page page);
    void SetHeader(std::string_view text);
    void Notify(NavigationPart part);
};

}  // namespace orvel
