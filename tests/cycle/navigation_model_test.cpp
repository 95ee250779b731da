// Navigation without a window: which page shows, what follows a page
// change, which bars show on each page, the menus built at start.
#include "cycle/navigation_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel {
namespace {

// A viewer that only says whether a message is current.
struct StubViewer : ViewerPort {
    // Only ToFirst makes a message current, and Clear drops it, so shows is what GoToPage reads to
    // choose the View Message follow-up.
    bool shows = false;
    void Clear() override { shows = false; }
    void ToFirst() override { shows = true; }
    bool ShowsMessage() const override { return shows; }
};

// The rig is the model's observer and records each part it announces, in order.
struct NavigationRig : NavigationObserver {
    StubViewer viewer;
    ListView currentView = ListView::None;
    // viewer and currentView are declared before nav, so they exist when nav is constructed with
    // references to them.
    NavigationModel nav{viewer, currentView};
    std::vector<NavigationPart> notices;

    NavigationRig() { nav.SetObserver(this); }
    // The observer is removed while all members still exist, so nav holds no pointer to a rig
    // being torn down.
    ~NavigationRig() override { nav.SetObserver(nullptr); }
    void NavigationChanged(NavigationPart part) override { notices.push_back(part); }
};

// Tool bar 1 shows on every page. The viewer bar and its markers show only on View Message, tool
// bar 3 only on Bouncing Center, the delete/bounce bar only on Message Center outside the tray,
// and the message menu on Message Center in or out of the tray.
TEST(Navigation, EachPageShowsItsOwnBars) {
    struct Case {
        Page page;
        bool tray;
        bool msgViewer, toolBar3, delBounce, messageMenu;
    } cases[] = {
        {Page::Options, false, false, false, false, false},
        {Page::MessageCenter, false, false, false, true, true},
        {Page::MessageCenter, true, false, false, false, true},
        {Page::ViewMessage, false, true, false, false, false},
        {Page::ListCenter, false, false, false, false, false},
        {Page::BouncingCenter, false, false, true, false, false},
        {Page::WebUpdates, false, false, false, false, false},
        {Page::AddressBooks, false, false, false, false, false},
        {Page::AccountData, false, false, false, false, false},
        {Page::Zarovovezu, false, false, false, false, false},
        {Page::BouncingTemplates, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each failure names its page, and "in the tray" when it came from the tray.
        SCOPED_TRACE(std::string(PageCaption(c.page)) + (c.tray ? " in the tray" : ""));
        NavigationRig rig;
        const Toolbars bars = rig.nav.GoToPage(PageCaption(c.page), c.tray).toolbars;
        EXPECT_TRUE(bars.toolBar1);
        EXPECT_EQ(bars.msgViewer, c.msgViewer);
        EXPECT_EQ(bars.viewerMarkers, c.msgViewer);
        EXPECT_EQ(bars.toolBar3, c.toolBar3);
        EXPECT_EQ(bars.delBounce, c.delBounce);
        EXPECT_EQ(bars.messageMenu, c.messageMenu);
        // Refreshing, or turning to the page by value, must give the same bars as going there by
        // caption.
        EXPECT_EQ(rig.nav.RefreshToolbars(c.tray), bars);
        EXPECT_EQ(rig.nav.TurnToPage(c.page, c.tray).toolbars, bars);
    }
}

// GoToPage takes exact captions only: "" and "view message" are not done and leave the page alone.
// "Write us!" is done but only asks for WriteUs, and View Message asks to show the current message
// only when the viewer has one.
TEST(Navigation, GoingToAPageSetsTheHeaderAndSaysWhatFollows) {
    struct Case {
        std::string name;
        bool messageCurrent;
        bool done;
        Page page;  // the page in view afterwards (it starts on "Options")
        PageFollowUp followUp;
        std::string header;
    } cases[] = {
        {"Address Book(s)", false, true, Page::AddressBooks, PageFollowUp::ReloadAddressBooks,
         "Address Book(s)"},
        {"Bouncing Center", false, true, Page::BouncingCenter, PageFollowUp::ReloadBouncingCenter,
         "Bouncing Center"},
        {"Zarovovezu", false, true, Page::Zarovovezu, PageFollowUp::CopyHeavyTemplateName,
         "Zarovovezu"},
        {"View Message", true, true, Page::ViewMessage, PageFollowUp::ShowCurrentMessage,
         "View Message"},
        {"View Message", false, true, Page::ViewMessage, PageFollowUp::None, "View Message"},
        {"List Center", false, true, Page::ListCenter, PageFollowUp::None, "List Center"},
        {"Write us!", false, true, Page::Options, PageFollowUp::WriteUs, "Options"},
        {"", false, false, Page::Options, PageFollowUp::None, "Options"},
        {"view message", false, false, Page::Options, PageFollowUp::None, "Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.messageCurrent ? " with a message" : ""));
        NavigationRig rig;
        // Every case starts on Options, and that turn's notices are dropped so only GoToPage's
        // remain.
        rig.nav.TurnToPage(Page::Options);
        rig.notices.clear();
        rig.viewer.shows = c.messageCurrent;
        const PageChange change = rig.nav.GoToPage(c.name);
        EXPECT_EQ(change.done, c.done);
        EXPECT_EQ(change.followUp, c.followUp);
        EXPECT_EQ(rig.nav.CurrentPage(), c.page);
        EXPECT_EQ(rig.nav.Header(), c.header);
        const std::vector<NavigationPart> moved = {NavigationPart::Header, NavigationPart::Page};
        // A page change announces the header and then the page. Where the page stays on Options,
        // no notice comes.
        EXPECT_EQ(rig.notices, c.page != Page::Options ? moved : std::vector<NavigationPart>{});
    }
}

TEST(Navigation, TurningToAPageSetsItsHeader) {
    NavigationRig rig;
    // Before any page is turned to, the header reads "Message Sorter".
    EXPECT_EQ(rig.nav.Header(), "Message Sorter");
    const PageChange change = rig.nav.TurnToPage(Page::ViewMessage);
    EXPECT_EQ(change.followUp, PageFollowUp::None);
    EXPECT_EQ(rig.nav.Header(), "View Message");
}

// The four operations carry images 0 to 3 in menu order. Index 3 reaches Bouncing Center with a
// reload follow-up, and index 4 is past the menu and is not done.
TEST(Navigation, OperationsMenuGivesTheBouncingCenterAltO) {
    const std::vector<MenuItem> ops = OperationsMenu();
    ASSERT_EQ(ops.size(), 4u);
    const char* captions[] = {"Message Center", "View Message", "List Center", "Bouncing Center"};
    const char* shortcuts[] = {"Alt+M", "Alt+V", "Alt+L", "Alt+O"};
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].caption, captions[i]);
        EXPECT_EQ(ops[i].shortcut, shortcuts[i]);
        EXPECT_EQ(ops[i].imageIndex, static_cast<int>(i));
    }

    NavigationRig rig;
    const PageChange change = rig.nav.ChooseOperation(3);
    EXPECT_EQ(rig.nav.CurrentPage(), Page::BouncingCenter);
    EXPECT_EQ(rig.nav.Header(), "Bouncing Center");
    EXPECT_EQ(change.followUp, PageFollowUp::ReloadBouncingCenter);
    EXPECT_FALSE(rig.nav.ChooseOperation(4).done);
}

// "Orvel Display" would take "Alt+O" too: two items on one shortcut leave
// both dead, so the page the Operations menu reaches keeps it.
TEST(Navigation, SettingsMenuLeavesNoShortcutTwice) {
    // Settings items keep their menu order, and "Orvel Display" is the one item with no shortcut.
    const std::vector<MenuItem> settings = SettingsMenu();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Filter Settings", "Alt+F"},
        {"Surveillance Level", "Alt+S"},
        {"Timer", "Alt+T"},
        {"Reception/Delivery", "Alt+R"},
        {"Deletion Manager", "Alt+D"},
        {"General Options", "Alt+G"},
        {"Bouncing Options", "Alt+B"},
        {"Orvel Display", ""},
    };
    ASSERT_EQ(settings.size(), expected.size());
    for (std::size_t i = 0; i < settings.size(); ++i) {
        EXPECT_EQ(settings[i].caption, expected[i].first);
        EXPECT_EQ(settings[i].shortcut, expected[i].second);
    }

    NavigationRig rig;
    // A settings choice stays on the Options page, passes on the chosen sub-page index, and takes
    // its header from that item's caption.
    const PageChange change = rig.nav.ChooseSettings(6);
    EXPECT_EQ(rig.nav.CurrentPage(), Page::Options);
    EXPECT_EQ(change.optionsPage, 6u);
    EXPECT_EQ(rig.nav.Header(), "Bouncing Options");
}

// Every side-bar item but Write us names a page, and there are as many such items as kPageCount.
// The first section is "Receive".
TEST(Navigation, SideBarItemsNamePagesAndEveryPageIsReachable) {
    std::vector<Page> reached;
    for (const SideBarSection& section : SideBarSections())
        for (std::string_view item : section.items) {
            // Write us is an action and not a page, so PageNamed would not resolve it.
            if (item == kWriteUs) continue;
            const std::optional<Page> page = PageNamed(item);
            ASSERT_TRUE(page) << item;
            reached.push_back(*page);
        }
    EXPECT_EQ(reached.size(), kPageCount);
    EXPECT_EQ(SideBarSections().front().caption, "Receive");
}

TEST(Navigation, ListViewAndArrangementAreTheModelsAndAnnounced) {
    NavigationRig rig;
    // ChooseListView writes through the reference nav holds, so rig.currentView changes too.
    rig.nav.ChooseListView(ListView::Out);
    EXPECT_EQ(rig.currentView, ListView::Out) << "the marks commands read the same view";
    // Choosing the view already in place sends no second notice: the list expects one ListView
    // notice.
    rig.nav.ChooseListView(ListView::Out);
    // Arrangements are picked by button name: "btnhrz" is Stacked, and a name no arrangement has,
    // such as "btnblue", gives nothing.
    rig.nav.Arrange(*ArrangementOfButton("btnhrz"));
    EXPECT_EQ(rig.nav.CurrentArrangement(), Arrangement::Stacked);
    EXPECT_EQ(ArrangementButton(Arrangement::OnlySpam), "btnRed");
    EXPECT_FALSE(ArrangementOfButton("btnblue"));
    EXPECT_EQ(rig.notices,
              (std::vector<NavigationPart>{NavigationPart::ListView, NavigationPart::Arrangement}));
}

}  // namespace
}  // namespace orvel
