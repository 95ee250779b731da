// The verdict examples as the message center shows them, with the real
// verdict score: which list, the check box, the icon, the comment, and the
// overweight rule's bounce mark.
#include <gtest/gtest.h>

#include "cycle/analysis_bridge.hpp"
#include "cycle/message_center.hpp"
#include "fakes.hpp"
#include "lists/lists.hpp"

namespace orvel {
namespace {

// The rig wires one MessageCenter around a real AnalysisBridge. analysis and center take earlier
// members in their initializers, so the order of the members must stay as written.
struct VerdictRig {
    config::Options options;
    ListsModel lists;
    test::FixedTemplates templates;
    AnalysisBridge analysis{options, lists, &templates};
    test::FakeAccounts accounts;
    ScriptedPrompt prompt;
    test::RecordingViews views;
    MessageCenter center{options, analysis, accounts, prompt, views.Views()};
    TTavMsgList list;

    VerdictRig() {
        // Every personal list starts empty, so only a case's own entries can change its verdict.
        for (auto l : kPersonalLists) lists.SetEntries(l, {});
    }
    // Files a message whose analysis left `percentage`.
    const ListRow& File(std::unique_ptr<TTavMsg> m, int percentage) {
        // The percentage is narrowed to int16_t. "<" is the starting reason that verdict rules
        // append their tags to.
        m->Percentage = static_cast<int16_t>(percentage);
        m->Reason = "<";
        list.Add(std::move(m));
        // Append returns the row index, and Doendoperation on that index completes the verdict.
        const auto k = center.Append(&list, list.GetItem(list.Count() - 1));
        center.Doendoperation(static_cast<int>(k));
        // Each rig files one message, so whichever list is non-empty holds its row.
        const ListModel& target = center.lvout.Count() ? center.lvout : center.lvin;
        return target[target.Count() - 1];
    }
};

// These cases pin how the verdict score changes. An override-forbid match raises 45 to 100 and
// checks the row for deletion. Override-protect lowers 80 to 9 and 100 to 29, and an address book
// entry lowers 50 to 0. An empty forbid entry matches nothing. 35 still reaches the spam list,
// while 10 and lower scores do not.
TEST(Verdict, ExamplesLandAsTheMessageCenterShowsThem) {
    struct Case {
        const char* name;
        int percentage;
        StringList overbid, overtect, addressBook;
        bool spamList, checked;
        int image;
        const char* comment;
        const char* reasonEnd;
    } cases[] = {
        {"35, no override", 35, {}, {}, {}, true, false, kMarkerNone, "{35%}", "<"},
        {"45 and an override-forbid sender",
         45,
         {"sender@example"},
         {},
         {},
         true,
         true,
         kMarkerDeletion,
         "{100%}",
         "-[OVERBID: sender@example]"},
        {"80 and an override-protect subject",
         80,
         {},
         {"weekly"},
         {},
         false,
         false,
         kMarkerNone,
         "{9%}",
         "+[OVERTECT: weekly]"},
        {"100 and an override-protect entry",
         100,
         {},
         {"weekly"},
         {},
         false,
         false,
         kMarkerNone,
         "{29%}",
         "+[OVERTECT: weekly]"},
        {"50 and an address book entry",
         50,
         {},
         {},
         {"sender@example.org"},
         false,
         false,
         kMarkerNone,
         "{0%}",
         "+[ADD.BOOK: sender@example.org]"},
        {"an empty override-forbid entry",
         10,
         {""},
         {},
         {},
         false,
         false,
         kMarkerNone,
         "{10%}",
         "<"},
    };
    for (const auto& c : cases) {
        VerdictRig rig;
        rig.lists.SetEntries(PersonalList::Overbid, c.overbid);
        rig.lists.SetEntries(PersonalList::Overtect, c.overtect);
        rig.analysis.addressBook = c.addressBook;
        const ListRow& row = rig.File(test::MakeMessage("The weekly letter"), c.percentage);
        EXPECT_EQ(rig.center.lvout.Count(), c.spamList ? 1u : 0u) << c.name;
        EXPECT_EQ(row.checked, c.checked) << c.name;
        EXPECT_EQ(row.image, c.image) << c.name;
        EXPECT_EQ(row.SubItem(1), c.comment) << c.name;
        // Only the end of Reason is compared, because the rule's tag is appended after the
        // starting "<".
        EXPECT_TRUE(rig.list.GetItem(0)->Reason.ends_with(c.reasonEnd))
            << c.name << ": " << rig.list.GetItem(0)->Reason;
    }
}

// display_info 0 shows the percentage, 1 the reason closed with ">", and 2 both joined by "-".
TEST(Verdict, CommentFollowsTheDisplaySetting) {
    const char* expected[] = {"{60%}", "<-Mark>", "{60%}-<-Mark>"};
    for (int setting = 0; setting < 3; ++setting) {
        VerdictRig rig;
        rig.options.settings.display_info = setting;
        auto m = test::MakeMessage("x");
        m->Percentage = 60;
        m->Reason = "<-Mark";
        rig.list.Add(std::move(m));
        rig.center.Append(&rig.list, rig.list.GetItem(0));
        rig.center.Doendoperation(0);
        EXPECT_EQ(rig.center.lvout[0].SubItem(1), expected[setting]);
    }
}

// 256000 bytes is exactly 250 × 1024 and is not bounced, while 257000 is. A high score adds the
// deletion mark to the bounce mark. The bounce fields come from the rig's heavy template.
TEST(Verdict, OverweightMessagesAreMarkedForBouncingWithTheHeavyTemplate) {
    struct Case {
        int size, percentage;
        bool bounce;
        int image;
    } cases[] = {
        {256000, 10, false, kMarkerNone},   // 250 KB: not above the limit
        {257000, 10, true, kMarkerBounce},  // 251 KB
        {257000, 90, true, kMarkerDeletionAndBounce},
    };
    for (const auto& c : cases) {
        VerdictRig rig;
        const ListRow& row = rig.File(test::MakeMessage("big", c.size), c.percentage);
        const TTavMsg& m = *rig.list.GetItem(0);
        EXPECT_EQ(m.Checkforbounce, c.bounce) << c.size;
        EXPECT_EQ(row.image, c.image) << c.size;
        if (c.bounce) {
            EXPECT_EQ(m.Bouncecategory, "Heavy A");
            EXPECT_EQ(m.Bouncelines, (StringList{"heavy text"}));
        }
    }
    VerdictRig off;
    // With bouncing of heavy messages turned off, even 900000 bytes is not marked.
    off.options.bouncing.travel_bounce_all_heavy = false;
    off.File(test::MakeMessage("big", 900000), 10);
    EXPECT_FALSE(off.list.GetItem(0)->Checkforbounce);
}

}  // namespace
}  // namespace orvel
