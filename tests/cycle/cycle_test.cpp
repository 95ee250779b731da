// The check cycle against a scripted POP3 server: which accounts a check
// visits, in what order messages are numbered, incremental delivery, "Skip
// One", "Cancel All", failures, the busy mark and the timer.
#include <gtest/gtest.h>

#include "fakes.hpp"

namespace orvel {
namespace {

using test::CycleRig;
using Boxes = std::vector<StringList>;

StringList Visited(const CycleRig& rig) {
    StringList hosts;
    for (const auto& c : rig.pop.commands)
        if (c.rfind("CONNECT ", 0) == 0) hosts.push_back(c.substr(8));
    return hosts;
}

TEST(CheckCycle, QueueFollowsTheDeliveryMethod) {
    struct Case {
        const char* name;
        int method;
        std::vector<bool> ticked;
        int active;
        std::vector<StringList> checks;  // hosts visited by successive checks
    } cases[] = {
        {"all simultaneously", 0, {true, false, true}, 1, {{"pop1", "pop2", "pop3"}}},
        {"selected simultaneously", 2, {true, false, true}, 1, {{"pop1", "pop3"}}},
        {"all one by one, second active",
         1,
         {false, true, false},
         1,
         {{"pop3"}, {"pop1"}, {"pop2"}}},
        {"selected one by one, 1 and 3 ticked, 3 active",
         3,
         {true, false, true},
         2,
         {{"pop1"}, {"pop3"}, {"pop1"}}},
    };
    for (const auto& c : cases) {
        CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}, {"[10] c"}});
        rig.options.bouncing.all_or_selected = c.method;
        for (std::size_t i = 0; i < c.ticked.size(); ++i)
            rig.accounts.accounts[i].included = c.ticked[i];
        rig.accounts.active = c.active;
        for (const auto& expected : c.checks) {
            rig.pop.commands.clear();
            rig->RetrieveMail();
            EXPECT_EQ(Visited(rig), expected) << c.name;
        }
    }
}

TEST(CheckCycle, NextAccountRequestActsOnceThenTheMethodReturns) {
    CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}, {"[10] c"}});
    rig.options.bouncing.all_or_selected = config::kAllSimultaneously;
    rig.accounts.accounts[1].included = false;
    rig.accounts.active = 0;
    rig->GetNextAccount1Click();
    EXPECT_EQ(Visited(rig), (StringList{"pop3"}));
    EXPECT_EQ(rig.accounts.active, 2);
    rig.pop.commands.clear();
    rig->Timer1Timer();
    EXPECT_EQ(Visited(rig), (StringList{"pop1", "pop2", "pop3"}));

    rig.pop.commands.clear();
    rig->MnsubAccountsClick(1);
    EXPECT_EQ(Visited(rig), (StringList{"pop2"}));
}

TEST(CheckCycle, NoTickedAccountVisitsNothing) {
    CycleRig rig(Boxes{{"[10] a"}});
    rig.accounts.accounts[0].included = false;
    rig->RetrieveMail();
    EXPECT_TRUE(Visited(rig).empty());
    ASSERT_EQ(rig.prompt.Count("message"), 1u);
    EXPECT_EQ(rig.prompt.shown[0].text, "At least one account must be checked!");
    EXPECT_FALSE(rig->busy);
}

TEST(CheckCycle, MessagesAreNumberedInAnalysisOrderAcrossAccounts) {
    CycleRig rig(Boxes{{"[10] a1", "[90] a2", "[10] a3"}, {"[10] b1", "[90] b2"}});
    rig.options.settings.surveillance_level = config::kLevelMedium;
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed,
              (StringList{"[10] a1", "[90] a2", "[10] a3", "[10] b1", "[90] b2"}));
    ASSERT_EQ(rig->center.Count(), 5u);
    EXPECT_EQ(rig->center.lvin[2].caption, "3");
    EXPECT_EQ(rig->center.lvin[2].SubItem(0), "user2@example.org");
    EXPECT_EQ(rig->center.lvout[1].caption, "4");
    EXPECT_EQ(rig->messagesCounted, 5);
    EXPECT_EQ(rig.pop.lastLines, 32) << "surveillance Medium fetches 32 lines";
    const ListRow& row = rig->delivery.queue[1];
    EXPECT_EQ(row.SubItem(0), "user2@example.org");
    EXPECT_EQ(row.SubItem(1), "2 msg(s) analyzed!");
    EXPECT_EQ(row.image, 11);
    EXPECT_EQ(rig.desktop.Texts(1).back(), "5 msg(s) analyzed!");
    EXPECT_EQ(rig.desktop.Texts(0).back(), "Number of Accounts: 2");
}

TEST(CheckCycle, EachMessageIsProcessedOnceWithTheProgressTexts) {
    CycleRig rig(Boxes{{"[10] a", "[10] b", "[10] c"}});
    rig->RetrieveMail();
    const StringList kind2 = rig.desktop.Texts(2);
    EXPECT_EQ(std::count(kind2.begin(), kind2.end(), "Msg 1/Analysis complete"), 1);
    EXPECT_EQ(std::count(kind2.begin(), kind2.end(), "Msg 2/Analysis complete"), 1);
    const StringList kind1 = rig.desktop.Texts(1);
    EXPECT_EQ(std::count(kind1.begin(), kind1.end(), "Msg 3/Analysis complete"), 1)
        << "the last message is processed after the fetch loop";
    EXPECT_NE(std::find(kind1.begin(), kind1.end(), "Total Number of Messages: 3"), kind1.end());
    EXPECT_EQ(rig.analysis.analysed.size(), 3u);
}

TEST(CheckCycle, EmptyMailboxSaysSoByDeliveryMode) {
    for (bool incremental : {false, true}) {
        CycleRig rig(Boxes(1));
        rig.options.bouncing.incremental_delivery = incremental;
        rig->RetrieveMail();
        const StringList t = rig.desktop.Texts(2);
        EXPECT_NE(std::find(t.begin(), t.end(),
                            incremental ? "Mail-box has nothing new!" : "Mail-box is empty!"),
                  t.end());
        EXPECT_EQ(rig->delivery.queue[0].image, 10);
        EXPECT_EQ(rig->delivery.queue[0].SubItem(1), "0 msg(s) analyzed!");
    }
}

TEST(CheckCycle, IncrementalModeSkipsWhatWasKeptAtTheLastDeleteSpam) {
    CycleRig rig(Boxes{{"[10] keep1", "[90] spam", "[10] keep2"}});
    rig->Incremental1Click();
    EXPECT_TRUE(rig.options.bouncing.incremental_delivery);
    rig->RetrieveMail();
    ASSERT_EQ(rig->center.Count(), 3u);
    // Unmark the spam too: nothing to delete, but the kept ones become known.
    rig->center.Entry(1).message->CheckforDeletion = false;
    rig.pop.commands.clear();
    rig->btndeleteClick();
    EXPECT_TRUE(Visited(rig).empty());
    EXPECT_EQ(rig.pop.KnownUIDLs().size(), 3u);

    rig.pop.Put("pop1", "[10] new");
    rig.analysis.analysed.clear();
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] new"}));
    EXPECT_EQ(rig->delivery.queue[0].SubItem(1), "4 msg(s) analyzed!") << "the STAT count";

    rig->Deleteincrementalref1Click();
    rig.analysis.analysed.clear();
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed.size(), 4u);
}

TEST(CheckCycle, SkipOneDuringTheThirdOfTenMessages) {
    CycleRig rig(Boxes{{"[10] 1", "[10] 2", "[10] 3", "[10] 4", "[10] 5", "[10] 6", "[10] 7",
                        "[10] 8", "[10] 9", "[10] 10"},
                       {"[10] next"}});
    rig.pop.beforeFetch = [&](int n) {
        if (n == 3 && rig.accounts.active == 0) rig->SkipOneClick();
    };
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] 1", "[10] 2", "[10] next"}));
    EXPECT_EQ(rig->center.lvin.Count(), 3u);
    EXPECT_TRUE(rig->delivery.skipOneEnabled);
}

TEST(CheckCycle, CancelAllStopsTheRestUnlessTheWindowIsHidden) {
    for (bool hide : {false, true}) {
        CycleRig rig(Boxes{{"[10] a1", "[10] a2"}, {"[10] b"}, {"[10] c"}});
        rig.pop.beforeFetch = [&](int n) {
            if (n == 2 && rig.accounts.active == 0) {
                rig->CancelAllClick();
                EXPECT_EQ(rig->delivery.queue[0].SubItem(1), "All deliveries cancelled");
                if (hide) rig->HideDelivery();
            }
        };
        rig->RetrieveMail();
        const StringList expected = hide ? StringList{"pop1", "pop2", "pop3"} : StringList{"pop1"};
        EXPECT_EQ(Visited(rig), expected);
        EXPECT_FALSE(rig->busy);
        EXPECT_TRUE(rig->delivery.cancelAllEnabled);
    }
}

TEST(CheckCycle, LoginFailureOnTheSecondOfThreeAccounts) {
    CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}, {"[10] c"}});
    rig.pop.Box("pop2").password = "other";
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] a", "[10] c"}));
    const StringList t = rig.desktop.Texts(2);
    EXPECT_NE(std::find(t.begin(), t.end(), "Error/[AUTH] Authentication failed."), t.end());
    EXPECT_EQ(rig->delivery.queue[1].SubItem(1), " Unauthorized access...");
    EXPECT_EQ(rig->delivery.queue[2].SubItem(1), "1 msg(s) analyzed!");
    EXPECT_FALSE(rig->busy);
}

TEST(CheckCycle, ConnectionFailuresAndMissingDataLeaveTheProgramIdle) {
    CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}, {"[10] c"}});
    rig.pop.Box("pop1").refuseConnect = true;
    rig.accounts.accounts[1].fields.password = "";
    rig->RetrieveMail();
    EXPECT_EQ(rig->delivery.queue[0].SubItem(1), " Connect failed... Please retry later!");
    EXPECT_EQ(rig->delivery.queue[1].SubItem(1), " Insufficient Data!");
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] c"}));
    EXPECT_FALSE(rig->busy);
    EXPECT_TRUE(rig->timer.enabled);

    // An empty post office stops the check there.
    rig.accounts.accounts[1].fields.postOffice = "";
    rig.pop.commands.clear();
    rig->RetrieveMail();
    EXPECT_EQ(rig->delivery.queue[1].SubItem(1), "Not enough data for connection!");
    EXPECT_EQ(rig.prompt.shown.back().text, "You need to input your account details!");
    EXPECT_TRUE(Visited(rig) == (StringList{"pop1"}));
    EXPECT_FALSE(rig->busy);
    rig.pop.Box("pop1").refuseConnect = false;
    rig.accounts.accounts[1].fields = rig.accounts.accounts[0].fields;
    rig.accounts.accounts[1].fields.postOffice = "pop2";
    rig->RetrieveMail();
    EXPECT_EQ(rig->center.Count(), 3u) << "the next check runs";
}

TEST(CheckCycle, ACheckDoesNotStartInsideARunningOne) {
    CycleRig rig(Boxes{{"[10] a", "[10] b"}});
    int nested = 0;
    rig.pop.beforeFetch = [&](int n) {
        if (n != 2) return;
        ++nested;
        rig->RetrieveMail();  // a timer tick or F5 while the fetch pumps events
        EXPECT_TRUE(rig->delivery.visible);
        rig.desktop.hidden = true;
        rig->RetrieveMail();
    };
    rig->RetrieveMail();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(rig->center.Count(), 2u);
}

TEST(CheckCycle, TimerIntervalRules) {
    CycleRig rig(Boxes(1));
    for (int i = 0; i < 4000; ++i) rig.pop.Put("pop1", "[10] m");
    rig.options.bouncing.incremental_delivery = true;
    for (const auto& uidl : rig.pop.Uidls("pop1")) rig.pop.AddKnownUIDL(uidl);
    rig->TrackBar1Change(3);
    rig->RetrieveMail();
    EXPECT_EQ(rig->timer.intervalMs, 40000000) << "raised after Get Mail Now";
    rig->Timer1Timer();
    EXPECT_EQ(rig->timer.intervalMs, 180000) << "back to the setting after a timer check";

    rig.options.settings.auto_adjust_timer = false;
    rig->RetrieveMail();
    EXPECT_EQ(rig->timer.intervalMs, 180000);
}

TEST(CheckCycle, TimerFiresFromTheClock) {
    CycleRig rig(Boxes{{"[10] a"}});
    rig->TrackBar1Change(2);
    rig->SetTimerEnabled(true);
    rig.clock.Advance(std::chrono::milliseconds(119999));
    EXPECT_FALSE(rig->PollTimer());
    rig.clock.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(rig->PollTimer());
    EXPECT_EQ(rig->center.Count(), 1u);
    EXPECT_TRUE(rig->timer.enabled);
    EXPECT_FALSE(rig->PollTimer());
    rig->SetTimerEnabled(false);
    rig.clock.Advance(std::chrono::minutes(10));
    EXPECT_FALSE(rig->PollTimer());
}

TEST(CheckCycle, StartUpIntervalIsOneSecondOnlyWhenAskedAndLastsOneCheck) {
    for (bool immediately : {false, true}) {
        CycleRig rig(Boxes{{"[10] a"}});
        rig.options.settings.start_immediately = immediately;
        rig->StartTimerAtStartUp();
        EXPECT_TRUE(rig->timer.enabled);
        rig.clock.Advance(std::chrono::milliseconds(1000));
        EXPECT_EQ(rig->PollTimer(), immediately);
        EXPECT_EQ(rig->timer.intervalMs, 180000);
    }
}

TEST(CheckCycle, AfterTheCheckTheInteractiveWindowAndAutomaticDeletion) {
    CycleRig rig(Boxes{{"[35] doubt", "[90] spam"}});
    rig.options.filter_options.SetTicked(5, true);
    rig.options.settings.automatic_deletion = true;
    rig.options.settings.minimize_to_system_tray = false;
    rig->RetrieveMail();
    EXPECT_EQ(rig.pop.Uidls("pop1").size(), 1u) << "the spam was deleted";
    EXPECT_NE(std::find(rig.desktop.events.begin(), rig.desktop.events.end(), "interactive"),
              rig.desktop.events.end());
}

}  // namespace
}  // namespace orvel
