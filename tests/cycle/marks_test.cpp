// Deletion and bounce marks: the list commands, the template menus, the
// viewer's buttons and moving entries between the lists.
#include <gtest/gtest.h>

#include <functional>

#include "fakes.hpp"
#include "list_recorder.hpp"

namespace orvel {
namespace {

using test::CycleRig;
using test::MakeMessage;

// A message center with three spam entries (captions 0..2, marked for
// deletion) and two legitimate ones (3, 4).
struct MarksRig : CycleRig {
    // The center is given pointers into this list, so the entries live as long as the rig does.
    TTavMsgList list;
    // Each entry is analyzed before it is appended; the score in the subject puts 90 into lvout
    // marked for deletion and 10 into lvin. The index Append returns is handed straight to
    // Doendoperation.
    MarksRig() {
        for (const char* s : {"[90] a", "[90] b", "[90] c", "[10] d", "[10] e"}) {
            list.Add(MakeMessage(s));
            TTavMsg& m = *list.GetItem(list.Count() - 1);
            analysis.Analyze(m);
            const auto k = (*this)->center().Append(&list, &m);
            (*this)->center().Doendoperation(static_cast<int>(k));
        }
    }
    // Index i is the order of addition, the same number each row's caption shows.
    TTavMsg& Msg(int i) { return *list.GetItem(static_cast<std::size_t>(i)); }
    ListModel& Out() { return (*this)->center().lvout; }
    ListModel& In() { return (*this)->center().lvin; }
    Marks& marks() { return (*this)->marks(); }
    // What the window's selection gives the commands.
    RowSelection selected;
    // Only records what the commands are handed and makes lvout the current view; no selection is
    // made in the list model itself.
    void SelectOut(std::initializer_list<std::size_t> rows) {
        (*this)->center().currentView = ListView::Out;
        selected = rows;
    }
};

// A fresh rig has no current view, so each command is given row 0 with nothing to act on.
TEST(Marks, WithoutACurrentListViewCommandsSayWhyOrDoNothing) {
    using Command = std::function<void(Marks&, const RowSelection&)>;
    // std::function lets member-function pointers and lambdas share one table.
    struct Case {
        Command command;
        bool warns;
    } cases[] = {
        {&Marks::Deleteall1Click, true},
        {&Marks::Unmarkall1Click, false},
        {&Marks::Bouncedefault1Click, true},
        {&Marks::UnBounceselected1Click, true},
        {&Marks::tlbtnDelBncClick, true},
        {&Marks::tlbtnunbundClick, true},
        {[](Marks& m, const RowSelection&) { m.BounceAll(); }, true},
        {[](Marks& m, const RowSelection&) { m.UnbounceAll(); }, true},
    };
    // A new rig per case keeps one command's marks from leaking into the next.
    for (const auto& c : cases) {
        MarksRig rig;
        c.command(rig.marks(), {0});
        EXPECT_EQ(rig.prompt.Count("message"), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(rig.prompt.shown[0].text, "Select Message first!");
        }
        // Entry 3 starts with neither mark, so a mark here would mean a command acted in spite of
        // having no view.
        EXPECT_FALSE(rig.Msg(3).CheckforDeletion);
        EXPECT_FALSE(rig.Msg(3).Checkforbounce);
    }
}

// Each case names the D and B marks expected on rows 0 and 2, the icon, and a check box that
// follows D.
TEST(Marks, ListCommandsSetMarksIconsAndCheckBoxesOfSelectedEntries) {
    struct Case {
        const char* name;
        void (Marks::*command)(const RowSelection&);
        bool d, b;
        int image;
    } cases[] = {
        {"D no B", &Marks::Deleteall1Click, true, false, kMarkerDeletion},
        {"Unmark", &Marks::Unmarkall1Click, false, false, kMarkerNone},
        {"B no D on a D entry", &Marks::Bouncedefault1Click, true, true, kMarkerDeletionAndBounce},
        {"D'n'B", &Marks::tlbtnDelBncClick, true, true, kMarkerDeletionAndBounce},
    };
    for (const auto& c : cases) {
        MarksRig rig;
        rig.SelectOut({0, 2});
        (rig.marks().*c.command)(rig.selected);
        for (int i : {0, 2}) {
            EXPECT_EQ(rig.Msg(i).CheckforDeletion, c.d) << c.name;
            EXPECT_EQ(rig.Msg(i).Checkforbounce, c.b) << c.name;
            EXPECT_EQ(rig.Out()[static_cast<std::size_t>(i)].image, c.image) << c.name;
            EXPECT_EQ(rig.Out()[static_cast<std::size_t>(i)].checked, c.d) << c.name;
        }
        // Row 1 starts marked for deletion, so staying true shows the command did not reach it.
        EXPECT_TRUE(rig.Msg(1).CheckforDeletion) << "unselected entry untouched: " << c.name;
        EXPECT_FALSE(rig.Msg(1).Checkforbounce) << c.name;
        // A bounce mark takes the rig's current rejection template, name and lines.
        if (c.b) {
            EXPECT_EQ(rig.Msg(0).Bouncecategory, "Reject A");
            EXPECT_EQ(rig.Msg(0).Bouncelines, (StringList{"reject text"}));
        }
    }
}

TEST(Marks, MarksAnnounceEachEntryTheyChange) {
    MarksRig rig;
    test::ListRecorder out(rig.Out());
    test::ListRecorder in(rig.In());
    // Row 7 is past lvout's three rows and gives no notice; the notices come in row order although
    // the selection lists 2 first.
    rig.SelectOut({2, 0, 7});  // in any order, and a row the list no longer has
    rig.marks().tlbtnunbundClick(rig.selected);
    // Clearing both marks touches the check box and the icon, two notices per row.
    EXPECT_EQ(out.notices, (std::vector<std::string>{"changed 0 check", "changed 0 image",
                                                     "changed 2 check", "changed 2 image"}));
    out.notices.clear();
    rig.marks().tbtnviewdelClick(1, ViewerButton::DnB);  // entry 1 is row 1 of lvout
    rig.marks().tlbtnbounceClick(4);                     // entry 4 is row 1 of lvin
    EXPECT_EQ(out.notices, (std::vector<std::string>{"changed 1 image"})) << "D was already set";
    EXPECT_EQ(in.notices, (std::vector<std::string>{"changed 1 image"}));

    out.notices.clear();
    in.notices.clear();
    // lvout's two remaining rows drop to one, and lvin's new row goes after its two existing ones,
    // at index 2.
    rig.marks().lvoutDragDrop(ListView::Out, ListView::In, {1});
    EXPECT_EQ(out.notices, (std::vector<std::string>{"about to remove 1", "removed 1"}));
    EXPECT_EQ(in.notices, (std::vector<std::string>{"about to insert 2", "inserted 2"}));
    ASSERT_EQ(in.inserted.size(), 1u);
    EXPECT_EQ(in.inserted[0].caption, "1");
    EXPECT_FALSE(in.inserted[0].checked) << "the flipped mark shows when the row appears";
}

// After D'n'B, all three rows carry the combined icon before being cleared.
TEST(Marks, NoDBAfterDnBClearsBothMarksAndTheTemplate) {
    MarksRig rig;
    rig.SelectOut({0, 1, 2});
    rig.marks().tlbtnDelBncClick(rig.selected);
    for (int i : {0, 1, 2})
        EXPECT_EQ(rig.Out()[static_cast<std::size_t>(i)].image, kMarkerDeletionAndBounce);
    rig.marks().tlbtnunbundClick(rig.selected);
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(rig.Out()[static_cast<std::size_t>(i)].image, kMarkerNone);
        EXPECT_FALSE(rig.Out()[static_cast<std::size_t>(i)].checked);
        EXPECT_EQ(rig.Msg(i).Bouncecategory, "");
        EXPECT_TRUE(rig.Msg(i).Bouncelines.empty());
    }
}

// lvout is current and only row 1 is selected, yet all three of its entries get B while lvin's
// entry 3 stays without it.
TEST(Marks, BounceAllTakesEveryEntrySelectedOrNot) {
    MarksRig rig;
    rig.SelectOut({1});
    rig.marks().BounceAll();
    for (int i : {0, 1, 2}) EXPECT_TRUE(rig.Msg(i).Checkforbounce);
    EXPECT_FALSE(rig.Msg(3).Checkforbounce);
    rig.marks().UnbounceAll();
    for (int i : {0, 1, 2}) EXPECT_FALSE(rig.Msg(i).Checkforbounce);
}

// No current view yet, so the first popup is not built; after selecting, the reject menu's first
// item is ticked and the complaint menu stays empty.
TEST(Marks, TemplateMenusSkipEmptyNamesAndChoosingOneMakesItCurrent) {
    MarksRig rig;
    EXPECT_FALSE(rig.marks().popmnlvinoutPopup(true).built);
    rig.SelectOut({2});
    const TemplateMenus menus = rig.marks().popmnlvinoutPopup(true);
    ASSERT_TRUE(menus.built);
    EXPECT_TRUE(menus.viewMessageVisible);
    ASSERT_EQ(menus.reject.items.size(), 2u);
    EXPECT_TRUE(menus.reject.items[0].checked);
    ASSERT_EQ(menus.heavy.items.size(), 2u);
    EXPECT_EQ(menus.heavy.items[1].caption, "Heavy C");
    EXPECT_TRUE(menus.complaint.items.empty());

    // Menu item 1 of the heavy kind maps to place 2 in the selector, because names skipped from
    // the menu still count there.
    rig.marks().bouncemenu(TemplateKind::Heavy, 1, rig.selected);
    EXPECT_EQ(rig.templates.kinds[1].name, "Heavy C");
    EXPECT_EQ(rig.templates.kinds[1].selected, 2) << "the place of the name in the selector";
    EXPECT_TRUE(rig.Msg(2).Checkforbounce);
    EXPECT_EQ(rig.Msg(2).Bouncecategory, "Heavy C");
    EXPECT_EQ(rig.Msg(2).Bouncelines, (StringList{"Heavy C text"}));
    EXPECT_EQ(rig.Out()[2].image, kMarkerDeletionAndBounce);
    EXPECT_FALSE(rig.Msg(0).Checkforbounce);
    // Once chosen, the heavy item shows ticked when the menus are built again.
    EXPECT_TRUE(rig.marks().popmnlvinoutPopup(false).heavy.items[1].checked);
}

// Each case presses one viewer button on entry 1, a spam row of lvout that starts with D only.
TEST(Marks, ViewerButtonsSetBothMarksAndTheEntry) {
    struct Case {
        ViewerButton button;
        bool d, b;
        int image;
    } cases[] = {
        {ViewerButton::DnoB, true, false, kMarkerDeletion},
        {ViewerButton::DnB, true, true, kMarkerDeletionAndBounce},
        {ViewerButton::BnoD, false, true, kMarkerBounce},
        {ViewerButton::NoDB, false, false, kMarkerNone},
        {ViewerButton::ReasonPanel, false, false, kMarkerNone},  // flips D of a spam entry
    };
    for (const auto& c : cases) {
        MarksRig rig;
        // The first argument is the entry's index in the message list, not a row number.
        const ViewerMarkState s = rig.marks().tbtnviewdelClick(1, c.button);
        ASSERT_TRUE(s.done);
        EXPECT_EQ(rig.Msg(1).CheckforDeletion, c.d);
        EXPECT_EQ(rig.Msg(1).Checkforbounce, c.b);
        EXPECT_EQ(s.panelRed, c.d);
        EXPECT_EQ(rig.Out()[1].image, c.image);
        EXPECT_EQ(rig.Out()[1].checked, c.d);
        // A bounce mark carries the current rejection template, as the list
        // commands' do; without one the bouncer would go out empty.
        EXPECT_EQ(rig.Msg(1).Bouncecategory, c.b ? "Reject A" : "");
        EXPECT_EQ(rig.Msg(1).Bouncelines, c.b ? StringList{"reject text"} : StringList{});
    }
    MarksRig rig;
    // Index -1 names no entry, so nothing is done.
    EXPECT_FALSE(rig.marks().tbtnviewdelClick(-1, ViewerButton::DnB).done);
    // Entry 3 lives in lvin; the pressed button is reported down and lvin's row 0 gets the
    // combined icon.
    EXPECT_EQ(rig.marks().tbtnviewdelClick(3, ViewerButton::DnB).downButton, ViewerButton::DnB);
    EXPECT_EQ(rig.In()[0].image, kMarkerDeletionAndBounce);
}

// The first press sets B with the current template and the bounced caption and image; the second
// clears the lines and returns to the safe caption, image and plain icon.
TEST(Marks, ViewerBounceToggle) {
    MarksRig rig;
    ViewerMarkState s = rig.marks().tlbtnbounceClick(4);
    EXPECT_TRUE(s.bounce);
    EXPECT_EQ(s.bounceCaption, "Bounced");
    EXPECT_EQ(s.bounceImage, 13);
    EXPECT_EQ(rig.In()[1].image, kMarkerBounce);
    EXPECT_EQ(rig.Msg(4).Bouncecategory, "Reject A");
    EXPECT_EQ(rig.Msg(4).Bouncelines, (StringList{"reject text"}));
    s = rig.marks().tlbtnbounceClick(4);
    EXPECT_TRUE(rig.Msg(4).Bouncelines.empty());
    EXPECT_EQ(s.bounceCaption, "Safe");
    EXPECT_EQ(s.bounceImage, 14);
    EXPECT_EQ(rig.In()[1].image, kMarkerNone);
}

// Entry 2 gets B before the drag, so after the drop onto lvin it keeps B but loses D, showing the
// bounce icon.
TEST(Marks, DraggingMovesEntriesAndTheTargetListSetsTheDeletionMark) {
    MarksRig rig;
    rig.Msg(2).Checkforbounce = true;
    rig.SelectOut({0, 2});
    rig.marks().lvoutDragDrop(ListView::Out, ListView::In, rig.selected);
    ASSERT_EQ(rig.Out().Count(), 1u);
    ASSERT_EQ(rig.In().Count(), 4u);
    // From the last selected to the first: entry 2, then entry 0.
    EXPECT_EQ(rig.In()[2].caption, "2");
    EXPECT_EQ(rig.In()[3].caption, "0");
    EXPECT_EQ(rig.In()[2].image, kMarkerBounce);
    EXPECT_EQ(rig.In()[3].image, kMarkerNone);
    EXPECT_FALSE(rig.In()[3].checked);
    // The moved row gets its full set of sub-items, not only a caption.
    EXPECT_EQ(rig.In()[3].subItems,
              (StringList{"", "{90%}", "[90] a", "sender@example.org", "1", "1", "2",
                          "[Mon, 5 Jan 2004 14:30:00 +0100]", "0 Attach."}));
    EXPECT_FALSE(rig.Msg(0).CheckforDeletion);
}

// Each case sets D on the message first, then drops one row; the target list alone decides D, true
// for lvout and false for lvin.
TEST(Marks, ADropSetsTheMarkOfItsTargetListWhateverTheMarkWasBefore) {
    // A mark the user changed before the drag (viewer, check box) is not
    // flipped into the wrong one: the list dropped on decides.
    struct Case {
        const char* name;
        ListView from, to;
        std::size_t row;
        bool markBefore;
        bool markAfter;
    } cases[] = {
        {"spam already unmarked, to filtered", ListView::Out, ListView::In, 0, false, false},
        {"spam marked, to filtered", ListView::Out, ListView::In, 0, true, false},
        {"legitimate already marked, to spam", ListView::In, ListView::Out, 0, true, true},
        {"legitimate unmarked, to spam", ListView::In, ListView::Out, 1, false, true},
    };
    for (const auto& c : cases) {
        MarksRig rig;
        ListModel& from = *rig->center().View(c.from);
        ListModel& to = *rig->center().View(c.to);
        TTavMsg& m = *rig->center().MessageOf(from[c.row]);
        // Set on the message only, as a viewer or check-box change would, leaving the row as it
        // was.
        m.CheckforDeletion = c.markBefore;
        const std::string caption = from[c.row].caption;
        const std::size_t fromCount = from.Count();
        rig.marks().lvoutDragDrop(c.from, c.to, {c.row});
        EXPECT_EQ(from.Count(), fromCount - 1) << c.name;
        // Dropped rows are appended at the end of the target list.
        ASSERT_EQ(to[to.Count() - 1].caption, caption) << c.name;
        EXPECT_EQ(m.CheckforDeletion, c.markAfter) << c.name;
        EXPECT_EQ(to[to.Count() - 1].checked, c.markAfter) << c.name;
        EXPECT_EQ(to[to.Count() - 1].image, c.markAfter ? kMarkerDeletion : kMarkerNone) << c.name;
    }
}

// Dropping on the source list moves nothing, sends no notices, keeps the row order and leaves D
// and the check box set.
TEST(Marks, ADropOnTheListTheEntriesCameFromDoesNothing) {
    MarksRig rig;
    test::ListRecorder out(rig.Out());
    rig.SelectOut({0, 1});
    rig.marks().lvoutDragDrop(ListView::Out, ListView::Out, rig.selected);
    EXPECT_TRUE(out.notices.empty());
    EXPECT_EQ(rig.Out()[0].caption, "0");
    EXPECT_EQ(rig.Out()[1].caption, "1");
    EXPECT_TRUE(rig.Msg(0).CheckforDeletion);
    EXPECT_TRUE(rig.Out()[0].checked);
}

}  // namespace
}  // namespace orvel
