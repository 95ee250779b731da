/*
 * Holds the tables behind the side bar, the options pages and the two start-up menus, together
 * with a model of where the user is. Every way to a page ends in GoToPage or TurnToPage. These
 * update the header and the page through SetHeader and SetPage, each of which notifies the
 * observer only on a real change. They then return a PageChange that names the follow-up and
 * carries the bars from ToolbarsFor. Side-bar and menu captions are looked up with PageNamed, so
 * each must match kPageCaptions exactly or the change comes back not done.
 */
#include "cycle/navigation_model.hpp"

namespace orvel {

namespace {

// Indexed by the Page value, so the order must follow the enum; PageNamed turns an index back into
// a Page the same way.
constexpr std::array<std::string_view, kPageCount> kPageCaptions = {
    "Options",       "Message Center",  "View Message", "List Center", "Bouncing Center",
    "Orvel Updates", "Address Book(s)", "Account Data", "Zarovovezu",  "Bouncing Templates",
};

// ArrangementButton and ArrangementOfButton both scan this table; an arrangement without a row has
// no button name.
constexpr std::array<std::pair<Arrangement, std::string_view>, 4> kArrangementButtons = {{
    {Arrangement::OnlyFiltered, "btngrn"},
    {Arrangement::OnlySpam, "btnRed"},
    {Arrangement::SideBySide, "btnvrt"},
    {Arrangement::Stacked, "btnhrz"},
}};

// The pages of "&Operations", in order.
constexpr std::array<Page, 4> kOperationPages = {Page::MessageCenter, Page::ViewMessage,
                                                 Page::ListCenter, Page::BouncingCenter};

// Example: "Timer" gives "Alt+T"; an empty caption gives no shortcut.
std::string AltShortcut(std::string_view caption) {
    return caption.empty() ? std::string() : "Alt+" + std::string(1, UpperAZ(caption.front()));
}

std::string WithoutAmpersands(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

}  // namespace

// The enum value is the array index.
std::string_view PageCaption(Page page) { return kPageCaptions[static_cast<std::size_t>(page)]; }

std::optional<Page> PageNamed(std::string_view caption) {
    for (std::size_t i = 0; i < kPageCaptions.size(); ++i)
        if (kPageCaptions[i] == caption) return static_cast<Page>(i);
    return std::nullopt;
}

const std::vector<SideBarSection>& SideBarSections() {
    // GoToPage looks these items up through PageNamed, so each must equal a caption of
    // kPageCaptions or be kWriteUs. The last section takes its page caption from that table, so
    // the two stay in step.
    static const std::vector<SideBarSection> sections = {
        {"Receive", {"Message Center", "View Message", "List Center"}},
        {"Send & Store", {"Bouncing Center", "Bouncing Templates"}},
        {"Settings", {"Account Data", "Options", "Zarovovezu", "Address Book(s)"}},
        {"Web Updates", {PageCaption(Page::WebUpdates), kWriteUs}},
    };
    return sections;
}

const std::vector<OptionsPageInfo>& OptionsPages() {
    static const std::vector<OptionsPageInfo> pages = {
        {"Filter Settings",
         {"Languages", "Topic Selector", " Filter Options", "Comment Type", "Address-Books"}},
        {"Surveillance Level", {"Surveillance level"}},
        {"Timer", {"Time Interval", "Timer Options"}},
        {"Reception/Delivery", {"Account Selection", "Verification Method"}},
        {"Deletion Manager", {"Deletion Process", "Log Files"}},
        {"General Options", {"Start-Up", "Mail Collection"}},
        {"Bouncing Options", {"SMTP Account Data", "Automation Options", "Unsubscribing"}},
        {"Orvel Display", {"Orvel Display"}},
    };
    return pages;
}

Toolbars ToolbarsFor(Page page, bool hiddenInTray) {
    Toolbars bars;
    // The viewer's two bars show and hide together; the message center's markers bar is the only
    // one the tray state affects.
    bars.msgViewer = bars.viewerMarkers = page == Page::ViewMessage;
    bars.toolBar3 = page == Page::BouncingCenter;
    bars.messageMenu = page == Page::MessageCenter;
    bars.delBounce = page == Page::MessageCenter && !hiddenInTray;
    return bars;
}

std::vector<MenuItem> OperationsMenu() {
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < kOperationPages.size(); ++i) {
        MenuItem item;
        item.caption = PageCaption(kOperationPages[i]);
        // "Alt+B" belongs to "Bouncing Options" of the settings menu.
        item.shortcut = i == 3 ? "Alt+O" : AltShortcut(item.caption);
        item.imageIndex = static_cast<int>(i);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<MenuItem> SettingsMenu() {
    const std::vector<MenuItem> operations = OperationsMenu();
    std::vector<MenuItem> items;
    // Example: of the eight options pages only "Orvel Display" loses its shortcut, since "Bouncing
    // Center" already holds Alt+O. The check runs against the operations menu only, not between
    // settings items.
    for (const OptionsPageInfo& page : OptionsPages()) {
        MenuItem item;
        item.caption = page.caption;
        item.shortcut = AltShortcut(page.caption);
        // Two items on one shortcut would leave both dead in a toolkit that
        // refuses ambiguous shortcuts; the page an earlier menu already
        // reaches by it keeps it.
        for (const MenuItem& taken : operations)
            if (taken.shortcut == item.shortcut) item.shortcut.clear();
        items.push_back(std::move(item));
    }
    return items;
}

std::string_view ArrangementButton(Arrangement arrangement) {
    for (const auto& [a, name] : kArrangementButtons)
        if (a == arrangement) return name;
    return {};
}

std::optional<Arrangement> ArrangementOfButton(std::string_view name) {
    for (const auto& [a, button] : kArrangementButtons)
        if (EqualsNoCase(button, name)) return a;
    return std::nullopt;
}

// Keeps references, so viewer and currentView must outlive the model; ChooseListView writes
// through to the caller's variable.
NavigationModel::NavigationModel(const ViewerPort& viewer, ListView& currentView,
                                 Arrangement arrangement)
    : viewer_(viewer), currentView_(currentView), arrangement_(arrangement) {}

void NavigationModel::Notify(NavigationPart part) {
    observer_.Notify([part](NavigationObserver& o) { o.NavigationChanged(part); });
}

void NavigationModel::SetPage(Page page) {
    // Setting the current page again sends no notification; SetHeader, ChooseListView and Arrange
    // follow the same rule.
    if (page == page_) return;
    page_ = page;
    Notify(NavigationPart::Page);
}

void NavigationModel::SetHeader(std::string_view text) {
    if (text == header_) return;
    header_ = text;
    Notify(NavigationPart::Header);
}

PageChange NavigationModel::GoToPage(std::string_view name, bool hiddenInTray) {
    PageChange change;
    // "Write us!" leaves page and header as they are. The change reports the current page, so its
    // bars are those already shown.
    if (name == kWriteUs) {
        change.done = true;
        change.page = page_;
        change.followUp = PageFollowUp::WriteUs;
        change.toolbars = ToolbarsFor(page_, hiddenInTray);
        return change;
    }
    // No item, or a name no page has: the header would name a page that is
    // not in view.
    const std::optional<Page> page = PageNamed(name);
    if (!page) return change;
    // The header changes before the page, so an observer hears Header and then Page; TurnToPage
    // sends them in the other order.
    SetHeader(name);
    SetPage(*page);
    change.done = true;
    change.page = *page;
    switch (*page) {
        case Page::AddressBooks:
            change.followUp = PageFollowUp::ReloadAddressBooks;
            break;
        case Page::BouncingCenter:
            change.followUp = PageFollowUp::ReloadBouncingCenter;
            break;
        case Page::Zarovovezu:
            change.followUp = PageFollowUp::CopyHeavyTemplateName;
            break;
        case Page::ViewMessage:
            // Only while a message is current; otherwise View Message shows with no follow-up.
            if (viewer_.ShowsMessage()) change.followUp = PageFollowUp::ShowCurrentMessage;
            break;
        default:
            break;
    }
    change.toolbars = ToolbarsFor(*page, hiddenInTray);
    return change;
}

PageChange NavigationModel::TurnToPage(Page page, bool hiddenInTray) {
    SetPage(page);
    SetHeader(PageCaption(page));
    PageChange change;
    change.done = true;
    change.page = page;
    change.toolbars = ToolbarsFor(page, hiddenInTray);
    return change;
}

PageChange NavigationModel::ChooseOperation(std::size_t item, bool hiddenInTray) {
    // An index past the four operations returns a default PageChange, with done false, and changes
    // nothing.
    if (item >= kOperationPages.size()) return {};
    // The same road as the side bar's: the page reloads what it shows.
    return GoToPage(PageCaption(kOperationPages[item]), hiddenInTray);
}

PageChange NavigationModel::ChooseSettings(std::size_t item, bool hiddenInTray) {
    const std::vector<OptionsPageInfo>& pages = OptionsPages();
    if (item >= pages.size()) return {};
    // Example: item 1 turns to Options, which sets the header to "Options" and then to
    // "Surveillance Level", so the observer may hear Header twice. Ampersands are stripped only
    // for the header.
    PageChange change = TurnToPage(Page::Options, hiddenInTray);
    SetHeader(WithoutAmpersands(pages[item].caption));
    change.optionsPage = item;
    return change;
}

void NavigationModel::ChooseListView(ListView view) {
    // Same no-change rule as SetPage. The new view lands in the referenced variable that the marks
    // commands read.
    if (view == currentView_) return;
    currentView_ = view;
    Notify(NavigationPart::ListView);
}

void NavigationModel::Arrange(Arrangement arrangement) {
    if (arrangement == arrangement_) return;
    arrangement_ = arrangement;
    Notify(NavigationPart::Arrangement);
}

}  // namespace orvel
