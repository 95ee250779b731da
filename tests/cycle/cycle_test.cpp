// The check cycle against a scripted POP3 server: which accounts a check
// visits, in what order messages are numbered, incremental delivery, "Skip
// One", "Cancel All", failures, the busy mark and the timer.
#include <gtest/gtest.h>

#include <functional>

#include "cycle/command_gate.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/template_book.hpp"
#include "fakes.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

using test::CycleRig;
using Boxes = std::vector<StringList>;

// Lists the hosts in order of connection, taken from the fake server's log entries that start with
// "CONNECT "; substr cuts off those eight characters.
StringList Visited(const CycleRig& rig) {
    StringList hosts;
    for (const auto& c : rig.pop.commands)
        if (c.rfind("CONNECT ", 0) == 0) hosts.push_back(c.substr(8));
    return hosts;
}

// Method codes: 0 all accounts at once, 2 the ticked ones at once, 1 and 3 one account per check.
// One by one, each check first moves to the next account, wrapping, then visits it: active 1 gives
// pop3, pop1, pop2; with accounts 1 and 3 ticked and 3 active it gives pop1, pop3, pop1.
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
        // A fresh rig per case, so the active account and the server log do not carry over.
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

// Get Next Account passes over unticked pop2, visits pop3 and leaves it active; the timer check
// after it follows the method again, and the account menu entry visits only the account chosen,
// ticked or not.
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

// Each change reports the stored value's name. Trace: Incremental1Click and Complete1Click each
// flip the delivery method, the slider at 5 gives TimeBar, turning auto-close off gives Delivery
// Screen Visible, and choosing a heavy template gives Heavy File; repeating any of them with the
// same value reports nothing.
TEST(CheckCycle, OptionsTheCycleChangesAreAnnouncedByValueName) {
    struct Recorder : config::OptionsObserver {
        StringList names;
        void OptionChanged(std::string_view name) override { names.emplace_back(name); }
    } rec;
    CycleRig rig;
    rig.options.SetObserver(&rec);
    rig->Incremental1Click();
    rig->Complete1Click();
    rig->TrackBar1Change(5);
    rig->SetAutoClose(false);
    TemplateBook templates("/nonexistent/", rig.options);
    templates.Choose(TemplateKind::Heavy, "Heavy B", 0);
    // What changes nothing says nothing.
    rig->Complete1Click();
    rig->TrackBar1Change(5);
    rig->SetAutoClose(false);
    templates.Choose(TemplateKind::Heavy, "Heavy B", 0);
    // A minute count the slider cannot show is kept as a load keeps it.
    rig->TrackBar1Change(0);
    // Detached before the checks, so nothing done from here on is recorded.
    rig.options.SetObserver(nullptr);
    EXPECT_EQ(rec.names, (StringList{"Delivery Method", "Delivery Method", "TimeBar",
                                     "Delivery Screen Visible", "Heavy File", "TimeBar"}));
    EXPECT_FALSE(rig.options.bouncing.incremental_delivery);
    EXPECT_EQ(rig.options.bouncing.heavy_file, "Heavy B");
    EXPECT_EQ(rig.options.settings.time_bar, 1);
    EXPECT_EQ(rig->timer().intervalMs(), 60000);
}

// With no ticked account the check stops before any connection, shows one message and clears the
// busy mark.
TEST(CheckCycle, NoTickedAccountVisitsNothing) {
    CycleRig rig(Boxes{{"[10] a"}});
    rig.accounts.accounts[0].included = false;
    rig->RetrieveMail();
    EXPECT_TRUE(Visited(rig).empty());
    ASSERT_EQ(rig.prompt.Count("message"), 1u);
    EXPECT_EQ(rig.prompt.shown[0].text, "At least one account must be checked!");
    EXPECT_FALSE(rig->busy());
}

// Captions count across accounts in analysis order, so the second account's entries continue after
// the first account's three; two accounts hold five messages in all.
TEST(CheckCycle, MessagesAreNumberedInAnalysisOrderAcrossAccounts) {
    CycleRig rig(Boxes{{"[10] a1", "[90] a2", "[10] a3"}, {"[10] b1", "[90] b2"}});
    rig.options.settings.surveillance_level = SurveillanceLevel::Medium;
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed,
              (StringList{"[10] a1", "[90] a2", "[10] a3", "[10] b1", "[90] b2"}));
    ASSERT_EQ(rig->center().Count(), 5u);
    EXPECT_EQ(rig->center().lvin[2].caption, "3");
    EXPECT_EQ(rig->center().lvin[2].SubItem(0), "user2@example.org");
    EXPECT_EQ(rig->center().lvout[1].caption, "4");
    EXPECT_EQ(rig->messagesCounted(), 5);
    EXPECT_EQ(rig.pop.lastLines, 32) << "surveillance Medium fetches 32 lines";
    // Queue row 1 is the second account: it shows its own count of 2, while the overall text
    // counts all 5.
    const ListRow& row = rig->delivery().queue()[1];
    EXPECT_EQ(row.SubItem(0), "user2@example.org");
    EXPECT_EQ(row.SubItem(1), "2 msg(s) analyzed!");
    EXPECT_EQ(row.image, 11);
    EXPECT_EQ(rig.views.Texts(1).back(), "5 msg(s) analyzed!");
    EXPECT_EQ(rig.views.Texts(0).back(), "Number of Accounts: 2");
}

// Every progress text appears exactly once per message; only the last message's text goes to kind
// 1.
TEST(CheckCycle, EachMessageIsProcessedOnceWithTheProgressTexts) {
    CycleRig rig(Boxes{{"[10] a", "[10] b", "[10] c"}});
    rig->RetrieveMail();
    const StringList kind2 = rig.views.Texts(2);
    EXPECT_EQ(std::count(kind2.begin(), kind2.end(), "Msg 1/Analysis complete"), 1);
    EXPECT_EQ(std::count(kind2.begin(), kind2.end(), "Msg 2/Analysis complete"), 1);
    const StringList kind1 = rig.views.Texts(1);
    EXPECT_EQ(std::count(kind1.begin(), kind1.end(), "Msg 3/Analysis complete"), 1)
        << "the last message is processed after the fetch loop";
    EXPECT_NE(std::find(kind1.begin(), kind1.end(), "Total Number of Messages: 3"), kind1.end());
    EXPECT_EQ(rig.analysis.analysed.size(), 3u);
}

TEST(CheckCycle, EmptyMailboxSaysSoByDeliveryMode) {
    for (bool incremental : {false, true}) {
        // Boxes(1) is one account with an empty mailbox; the text shown depends on the delivery
        // mode.
        CycleRig rig(Boxes(1));
        rig.options.bouncing.incremental_delivery = incremental;
        rig->RetrieveMail();
        const StringList t = rig.views.Texts(2);
        EXPECT_NE(std::find(t.begin(), t.end(),
                            incremental ? "Mail-box has nothing new!" : "Mail-box is empty!"),
                  t.end());
        EXPECT_EQ(rig->delivery().queue()[0].image, 10);
        EXPECT_EQ(rig->delivery().queue()[0].SubItem(1), "0 msg(s) analyzed!");
    }
}

// Incremental delivery: Delete Spam records the three UIDLs left on the server as known even when
// nothing is deleted and no server is contacted, so the next check analyses only the new message
// while the row still counts all four from STAT. Deleting the reference makes all four new again.
TEST(CheckCycle, IncrementalModeSkipsWhatWasKeptAtTheLastDeleteSpam) {
    CycleRig rig(Boxes{{"[10] keep1", "[90] spam", "[10] keep2"}});
    rig->Incremental1Click();
    EXPECT_TRUE(rig.options.bouncing.incremental_delivery);
    rig->RetrieveMail();
    ASSERT_EQ(rig->center().Count(), 3u);
    // Unmark the spam too: nothing to delete, but the kept ones become known.
    rig->center().Entry(1).message->CheckforDeletion = false;
    rig.pop.commands.clear();
    rig->btndeleteClick();
    EXPECT_TRUE(Visited(rig).empty());
    EXPECT_EQ(rig.pop.KnownUIDLs().size(), 3u);

    rig.pop.Put("pop1", "[10] new");
    rig.analysis.analysed.clear();
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] new"}));
    EXPECT_EQ(rig->delivery().queue()[0].SubItem(1), "4 msg(s) analyzed!") << "the STAT count";

    rig->Deleteincrementalref1Click();
    rig.analysis.analysed.clear();
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed.size(), 4u);
}

// Skip One on the third fetch of the first account: the first two are analysed, the other eight of
// that account are dropped, the next account is still checked, and the button is enabled again.
TEST(CheckCycle, SkipOneDuringTheThirdOfTenMessages) {
    CycleRig rig(Boxes{{"[10] 1", "[10] 2", "[10] 3", "[10] 4", "[10] 5", "[10] 6", "[10] 7",
                        "[10] 8", "[10] 9", "[10] 10"},
                       {"[10] next"}});
    // The account guard keeps the hook to the first mailbox; it runs before each fetch with the
    // message number.
    rig.pop.beforeFetch = [&](int n) {
        if (n == 3 && rig.accounts.active == 0) rig->SkipOneClick();
    };
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] 1", "[10] 2", "[10] next"}));
    EXPECT_EQ(rig->center().lvin.Count(), 3u);
    EXPECT_TRUE(rig->delivery().skipOneEnabled());
    EXPECT_EQ(rig->delivery().queue()[0].SubItem(1), "Current operation cancelled")
        << "not \"10 msg(s) analyzed!\": the mailbox was not read whole";
    EXPECT_EQ(rig->delivery().queue()[1].SubItem(1), "1 msg(s) analyzed!");
}

// However the window goes away after "Cancel All", the press stands: the
// accounts after the current one are not visited, and a close during the
// check leaves the queue the check walks.
TEST(CheckCycle, CancelAllStopsTheRestHoweverTheWindowGoesAway) {
    // Three ways the window can go after the press: left open, hidden, or closed with its close
    // box.
    const struct {
        const char* name;
        std::function<void(CheckCycle&)> away;
        bool visible;
    } cases[] = {
        {"window left open", [](CheckCycle&) {}, true},
        {"Hide", [](CheckCycle& c) { c.HideDelivery(); }, false},
        {"close box", [](CheckCycle& c) { c.CloseDelivery(); }, false},
    };
    for (const auto& c : cases) {
        CycleRig rig(Boxes{{"[10] a1", "[10] a2"}, {"[10] b"}, {"[10] c"}});
        // During the fetch of the second message the press already marks the current row and keeps
        // the button disabled, whatever then happens to the window.
        rig.pop.beforeFetch = [&](int n) {
            if (n == 2 && rig.accounts.active == 0) {
                rig->CancelAllClick();
                EXPECT_EQ(rig->delivery().queue()[0].SubItem(1), "All deliveries cancelled");
                c.away(*rig);
                EXPECT_EQ(rig->delivery().visible(), c.visible) << c.name;
                EXPECT_FALSE(rig->delivery().cancelAllEnabled()) << c.name << ": still pressed";
            }
        };
        rig.options.settings.hide_delivery_screen = false;
        rig->RetrieveMail();
        EXPECT_EQ(Visited(rig), StringList{"pop1"}) << c.name;
        ASSERT_EQ(rig->delivery().queue().Count(), 3u) << c.name;
        // The cancelled account was not read whole, the others not at all.
        for (std::size_t row = 0; row < 3; ++row)
            EXPECT_EQ(rig->delivery().queue()[row].SubItem(1), "All deliveries cancelled")
                << c.name << " row " << row;
        EXPECT_FALSE(rig->busy()) << c.name;
        EXPECT_TRUE(rig->delivery().cancelAllEnabled()) << c.name << ": given back at the end";
    }
}

// "Skip One" pressed while an account connects, and that account then
// fails: the press was for that account only, the next ones are visited.
TEST(CheckCycle, SkipOneOnAnAccountThatFailsSkipsOnlyThatAccount) {
    using R = AccountVisit::Result;
    // Each case breaks the first account at another stage. The skip pressed before its connection
    // is used up by its failure, so the second and third accounts are still fetched and analysed.
    const struct {
        const char* name;
        std::function<void(test::FakePop::Mailbox&)> breakIt;
    } cases[] = {
        {"connection refused", [](test::FakePop::Mailbox& b) { b.refuseConnect = true; }},
        {"login refused", [](test::FakePop::Mailbox& b) { b.password = "changed"; }},
        {"STAT refused", [](test::FakePop::Mailbox& b) { b.failStat = true; }},
        {"first TOP refused", [](test::FakePop::Mailbox& b) { b.failTopAt = 1; }},
    };
    for (const auto& c : cases) {
        CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}, {"[10] c"}});
        c.breakIt(rig.pop.Box("pop1"));
        rig.pop.beforeConnect = [&](const std::string& host) {
            if (host == "pop1") rig->SkipOneClick();
        };
        rig->RetrieveMail();
        EXPECT_EQ(Visited(rig), (StringList{"pop1", "pop2", "pop3"})) << c.name;
        EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] b", "[10] c"})) << c.name;
        EXPECT_EQ(rig->outcome().visits[0].result, R::Failed) << c.name;
        EXPECT_EQ(rig->outcome().visits[1].result, R::Checked) << c.name;
        EXPECT_EQ(rig->outcome().visits[2].result, R::Checked) << c.name;
        EXPECT_TRUE(rig->delivery().skipOneEnabled()) << c.name;
    }
}

// The close box: during a check it only hides the window, the check goes
// on over its whole queue; afterwards it also empties the queue.
TEST(CheckCycle, ClosingTheDeliveryWindowDuringACheckOnlyHidesIt) {
    // Closed while the first message is fetched: both accounts are still processed and the window
    // stays hidden. Closed again after the check, it empties the queue as well.
    CycleRig rig(Boxes{{"[10] a1", "[10] a2"}, {"[10] b"}});
    rig.options.settings.hide_delivery_screen = false;
    rig.pop.beforeFetch = [&](int n) {
        if (n == 1 && rig.accounts.active == 0) rig->CloseDelivery();
    };
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] a1", "[10] a2", "[10] b"}));
    ASSERT_EQ(rig->delivery().queue().Count(), 2u);
    EXPECT_EQ(rig->delivery().queue()[0].SubItem(1), "2 msg(s) analyzed!");
    EXPECT_EQ(rig->delivery().queue()[1].SubItem(1), "1 msg(s) analyzed!");
    EXPECT_FALSE(rig->delivery().visible());

    rig->ShowDelivery();
    rig->CloseDelivery();
    EXPECT_FALSE(rig->delivery().visible());
    EXPECT_TRUE(rig->delivery().queue().Empty());
}

// With nothing running a press has nobody to take note of it: it must not
// stand and cancel the next check.
TEST(CheckCycle, ButtonsPressedWhileIdleDoNotCancelTheNextCheck) {
    // Presses with nothing running are dropped and the buttons enabled again, so the next check
    // reads both accounts.
    CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}});
    rig->ShowDelivery();
    rig->CancelAllClick();
    rig->SkipOneClick();
    rig->HideDelivery();
    EXPECT_TRUE(rig->delivery().cancelAllEnabled() && rig->delivery().skipOneEnabled());
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] a", "[10] b"}));
}

// A wrong password on the second account is reported on its row and skipped; the third account is
// still read and the busy mark is cleared.
TEST(CheckCycle, LoginFailureOnTheSecondOfThreeAccounts) {
    CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}, {"[10] c"}});
    rig.pop.Box("pop2").password = "other";
    rig->RetrieveMail();
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] a", "[10] c"}));
    const StringList t = rig.views.Texts(2);
    EXPECT_NE(std::find(t.begin(), t.end(), "Error/[AUTH] Authentication failed."), t.end());
    EXPECT_EQ(rig->delivery().queue()[1].SubItem(1), " Unauthorized access...");
    EXPECT_EQ(rig->delivery().queue()[2].SubItem(1), "1 msg(s) analyzed!");
    EXPECT_FALSE(rig->busy());
}

// A refused connection and an empty password each fail only their own account, and the third is
// still read. Afterwards the program is idle with the timer enabled.
TEST(CheckCycle, ConnectionFailuresAndMissingDataLeaveTheProgramIdle) {
    CycleRig rig(Boxes{{"[10] a"}, {"[10] b"}, {"[10] c"}});
    rig.pop.Box("pop1").refuseConnect = true;
    rig.accounts.accounts[1].fields.password = "";
    rig->RetrieveMail();
    EXPECT_EQ(rig->delivery().queue()[0].SubItem(1), " Connect failed... Please retry later!");
    EXPECT_EQ(rig->delivery().queue()[1].SubItem(1), " Insufficient Data!");
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] c"}));
    EXPECT_FALSE(rig->busy());
    EXPECT_TRUE(rig->timer().enabled());

    // An empty post office stops the check there.
    rig.accounts.accounts[1].fields.postOffice = "";
    rig.pop.commands.clear();
    rig->RetrieveMail();
    EXPECT_EQ(rig->delivery().queue()[1].SubItem(1), "Not enough data for connection!");
    EXPECT_EQ(rig.prompt.shown.back().text, "You need to input your account details!");
    EXPECT_TRUE(Visited(rig) == (StringList{"pop1"}));
    EXPECT_FALSE(rig->busy());
    rig.pop.Box("pop1").refuseConnect = false;
    // Account 2 gets account 1's credentials but its own server, so the next check reads all three
    // mailboxes.
    rig.accounts.accounts[1].fields = rig.accounts.accounts[0].fields;
    rig.accounts.accounts[1].fields.postOffice = "pop2";
    rig->RetrieveMail();
    EXPECT_EQ(rig->center().Count(), 3u) << "the next check runs";
}

// Both nested calls are refused, before and after views.hidden is set, and the first refused call
// brings the delivery window up. Refused calls fetch nothing, so the hook runs once and only the
// outer check's two messages are listed.
TEST(CheckCycle, ACheckDoesNotStartInsideARunningOne) {
    CycleRig rig(Boxes{{"[10] a", "[10] b"}});
    int nested = 0;
    rig.pop.beforeFetch = [&](int n) {
        if (n != 2) return;
        ++nested;
        rig->RetrieveMail();  // a timer tick or F5 while the fetch pumps events
        EXPECT_TRUE(rig->delivery().visible());
        rig.views.hidden = true;
        rig->RetrieveMail();
    };
    rig->RetrieveMail();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(rig->center().Count(), 2u);
}

// orvel keeps one POP3 client for the program's life: a cycle that goes must
// take its callbacks with it, or the next fetch calls into freed memory.
TEST(CheckCycle, ThePopClientOutlivesTheCycleWithoutItsCallbacks) {
    // Resetting the cycle must clear the three callbacks it set on the fake client; the client is
    // then driven directly through connect, login, STAT and retrieval to show it still works
    // without them.
    CycleRig rig(Boxes{{"[10] a"}});
    rig->RetrieveMail();
    ASSERT_TRUE(rig.pop.onAfterRetrieve && rig.pop.onError && rig.pop.onIncrementalStep);
    rig.cycle.reset();
    EXPECT_FALSE(rig.pop.onAfterRetrieve);
    EXPECT_FALSE(rig.pop.onError);
    EXPECT_FALSE(rig.pop.onIncrementalStep);

    TTavMsgList list;
    rig.pop.SetServer("pop1", "user", "pw", "");
    ASSERT_TRUE(rig.pop.Connect() && rig.pop.Login());
    rig.pop.ReadStat();
    rig.pop.RetrieveAllMessages(list, 0);
    EXPECT_EQ(list.Count(), 1u);
}

// A check or a deletion pressed while one runs is refused by the same rule
// the windows ask: nothing new connects, the delivery window shows what runs,
// and the running one ends as if nothing had been pressed.
TEST(CheckCycle, ARunInsideARunIsRefusedByTheCommandGate) {
    enum class During { Fetch, Delete };
    struct Case {
        const char* name;
        During during;
        Command command;
    } cases[] = {
        {"Get Mail during a fetch", During::Fetch, Command::GetMail},
        {"Delete Spam during a fetch", During::Fetch, Command::DeleteSpam},
        {"Get Mail during a deletion", During::Delete, Command::GetMail},
        {"Delete Spam during a deletion", During::Delete, Command::DeleteSpam},
        {"Get Next Account during a fetch", During::Fetch, Command::GetNextAccount},
    };
    for (const Case& c : cases) {
        // After the deletion pop1 keeps only "[10] b" and pop2 is empty, so every [90] message is
        // one the deletion removes.
        CycleRig rig(Boxes{{"[90] a", "[10] b", "[90] d"}, {"[90] c"}});
        int pressed = 0;
        // Pressed once, while a message is being fetched or deleted.
        const auto press = [&] {
            if (pressed++ > 0) return;  // counts every chance, acts on the first
            EXPECT_EQ(Allowed(c.command, rig->runMarks()), Permission::No) << c.name;
            const std::size_t connects = Visited(rig).size();
            rig->HideDelivery();
            if (c.command == Command::GetMail)
                rig->RetrieveMail();
            else if (c.command == Command::GetNextAccount)
                rig->GetNextAccount1Click();
            else
                rig->btndeleteClick();
            EXPECT_EQ(Visited(rig).size(), connects) << c.name << ": nothing new connects";
            EXPECT_TRUE(rig->delivery().visible()) << c.name;
        };
        if (c.during == During::Fetch) {
            // By the third fetch "a" is listed and marked.
            rig.pop.beforeFetch = [&](int n) {
                if (n == 3) press();
            };
            rig->RetrieveMail();
            // All four messages are still listed: the running check ended as if nothing had been
            // pressed.
            EXPECT_EQ(rig->center().Count(), 4u) << c.name;
        } else {
            rig->RetrieveMail();
            // The pass deletes from the end of the list: "a" comes second.
            rig.pop.beforeDelete = [&](int n) {
                if (n == 1) press();
            };
            rig->btndeleteClick();
            EXPECT_EQ(Subjects(rig, "pop1"), StringList{"[10] b"}) << c.name;
            EXPECT_TRUE(Subjects(rig, "pop2").empty()) << c.name;
        }
        EXPECT_GT(pressed, 0) << c.name;
        EXPECT_FALSE(rig->busy()) << c.name;
        EXPECT_FALSE(rig->deleting()) << c.name;
        // Once the run is over the gate allows the command again, and the refusal leaves no
        // pending request: the next check queues both accounts.
        EXPECT_EQ(Allowed(c.command, rig->runMarks()), Permission::Yes) << c.name;
        // A refused request is gone with its refusal: the next check visits
        // what the delivery method names, every account here.
        rig.pop.beforeFetch = nullptr;
        rig.pop.beforeDelete = nullptr;
        rig->RetrieveMail();
        EXPECT_EQ(rig->delivery().queue().Count(), 2u) << c.name;
    }
}

// 4000 messages, all already known, in incremental mode, with a 3-minute setting (180000 ms). A
// check by hand raises the interval to 40000000 ms, a timer check sets it back, and with auto
// adjustment off a check by hand leaves it alone.
TEST(CheckCycle, TimerIntervalRules) {
    CycleRig rig(Boxes(1));
    for (int i = 0; i < 4000; ++i) rig.pop.Put("pop1", "[10] m");
    rig.options.bouncing.incremental_delivery = true;
    for (const auto& uidl : rig.pop.Uidls("pop1")) rig.pop.AddKnownUIDL(uidl);
    rig->TrackBar1Change(3);
    rig->RetrieveMail();
    EXPECT_EQ(rig->timer().intervalMs(), 40000000) << "raised after Get Mail Now";
    rig->Timer1Timer();
    EXPECT_EQ(rig->timer().intervalMs(), 180000) << "back to the setting after a timer check";

    rig.options.settings.auto_adjust_timer = false;
    rig->RetrieveMail();
    EXPECT_EQ(rig->timer().intervalMs(), 180000);
}

// Two minutes is 120000 ms: one millisecond short gives no tick, the full interval gives one tick
// that runs a check, and a second poll at the same moment returns false because the interval
// starts over.
TEST(CheckCycle, TimerFiresFromTheClock) {
    CycleRig rig(Boxes{{"[10] a"}});
    rig->TrackBar1Change(2);
    rig->SetTimerEnabled(true);
    rig.clock.Advance(std::chrono::milliseconds(119999));
    EXPECT_FALSE(rig->PollTimer());
    rig.clock.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(rig->PollTimer());
    EXPECT_EQ(rig->center().Count(), 1u);
    EXPECT_TRUE(rig->timer().enabled());
    EXPECT_FALSE(rig->PollTimer());
    rig->SetTimerEnabled(false);
    rig.clock.Advance(std::chrono::minutes(10));
    EXPECT_FALSE(rig->PollTimer());
}

// "Stop Timer" holds through everything that enables the timer on its own:
// a check (by hand or from the timer), a deletion and "Clear MQE".
TEST(CheckCycle, PausedTimerStaysPausedUntilResumed) {
    // ToggleTimerPause returns true when it pauses. The pause survives a check, a deletion, Clear
    // MQE and the start-up call, so ten minutes pass without a tick; resuming then waits a full
    // one-minute interval.
    CycleRig rig(Boxes{{"[10] a"}});
    rig->TrackBar1Change(1);
    rig->SetTimerEnabled(true);
    EXPECT_TRUE(rig->ToggleTimerPause());
    rig->RetrieveMail();
    rig->btndeleteClick();
    rig->tlbtnClearMQEClick();
    rig->StartTimerAtStartUp();
    EXPECT_TRUE(rig->timerPaused());
    EXPECT_FALSE(rig->timer().running());
    rig.clock.Advance(std::chrono::minutes(10));
    EXPECT_FALSE(rig->PollTimer());

    // Resuming starts a full interval.
    EXPECT_FALSE(rig->ToggleTimerPause());
    EXPECT_FALSE(rig->PollTimer());
    rig.clock.Advance(std::chrono::minutes(1));
    EXPECT_TRUE(rig->PollTimer());
}

// The start-up tick comes after 1000 ms only with start_immediately set; either way the interval
// afterwards is the setting's 180000 ms.
TEST(CheckCycle, StartUpIntervalIsOneSecondOnlyWhenAskedAndLastsOneCheck) {
    for (bool immediately : {false, true}) {
        CycleRig rig(Boxes{{"[10] a"}});
        rig.options.settings.start_immediately = immediately;
        rig->StartTimerAtStartUp();
        EXPECT_TRUE(rig->timer().enabled());
        rig.clock.Advance(std::chrono::milliseconds(1000));
        EXPECT_EQ(rig->PollTimer(), immediately);
        EXPECT_EQ(rig->timer().intervalMs(), 180000);
    }
}

// With filter option 5 ticked the check opens the interactive window, and automatic deletion
// removes the spam, leaving one message on the server.
TEST(CheckCycle, AfterTheCheckTheInteractiveWindowAndAutomaticDeletion) {
    CycleRig rig(Boxes{{"[35] doubt", "[90] spam"}});
    rig.options.filter_options.SetTicked(5, true);
    rig.options.settings.automatic_deletion = true;
    rig.options.settings.minimize_to_system_tray = false;
    rig->RetrieveMail();
    EXPECT_EQ(rig.pop.Uidls("pop1").size(), 1u) << "the spam was deleted";
    EXPECT_NE(std::find(rig.views.events.begin(), rig.views.events.end(), "interactive"),
              rig.views.events.end());
}

// With deletion left to the caller the check lists both messages but deletes nothing; only the
// explicit Delete Spam removes the spam.
TEST(CheckCycle, AutomaticDeletionCanBeLeftToTheCaller) {
    CycleRig rig(Boxes{{"[10] ham", "[90] spam"}});
    rig.options.settings.automatic_deletion = true;
    rig->LeaveAutomaticDeletionToCaller(true);
    rig->RetrieveMail();
    EXPECT_EQ(rig.pop.Uidls("pop1").size(), 2u) << "nothing deleted by the check";
    EXPECT_EQ(rig->center().lvin.Count(), 1u);
    EXPECT_EQ(rig->center().lvout.Count(), 1u);
    rig->btndeleteClick();
    EXPECT_EQ(rig.pop.Uidls("pop1").size(), 1u) << "the caller's own Delete Spam";
}

// Eight accounts, each failing at another stage or not at all: pop5 fails on its second TOP after
// one message, and pop8 is empty.
TEST(CheckCycle, EachQueuedAccountSaysWhetherItWasChecked) {
    CycleRig rig(Boxes{{"[10] a"},
                       {"[10] b"},
                       {"[10] c"},
                       {"[10] d"},
                       {"[10] e1", "[10] e2", "[10] e3"},
                       {"[10] f"},
                       {"[10] g"},
                       {}});
    rig.pop.Box("pop2").refuseConnect = true;
    rig.pop.Box("pop3").password = "other";
    rig.accounts.accounts[3].fields.password = "";
    rig.pop.Box("pop5").failTopAt = 2;
    rig.pop.Box("pop6").failTopAt = 1;
    rig.pop.Box("pop7").failStat = true;
    rig->RetrieveMail();

    using R = AccountVisit::Result;
    const struct {
        R result;
        std::string reason;
        std::string row;  // the queue row's text afterwards
    } expected[] = {
        {R::Checked, "", "1 msg(s) analyzed!"},
        {R::Failed, "connect failed: connection refused", " Connect failed... Please retry later!"},
        {R::Failed, "login failed: [AUTH] Authentication failed.", " Unauthorized access..."},
        {R::Failed, "no user name or password", " Insufficient Data!"},
        {R::Failed, "fetch failed: no such message", " Error/no such message"},
        {R::Failed, "fetch failed: no such message", " Error/no such message"},
        {R::Failed, "STAT failed: mailbox locked", " Error/mailbox locked"},
        {R::Checked, "", "0 msg(s) analyzed!"},
    };
    ASSERT_EQ(rig->outcome().visits.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const AccountVisit& v = rig->outcome().visits[i];
        // Each visit's account index matches its queue row, and addresses follow the rig's
        // user<N>@example.org pattern.
        EXPECT_EQ(v.account, int(i));
        EXPECT_EQ(v.address, "user" + std::to_string(i + 1) + "@example.org");
        EXPECT_EQ(v.result, expected[i].result) << i;
        EXPECT_EQ(v.reason, expected[i].reason) << i;
        EXPECT_EQ(rig->delivery().queue()[i].SubItem(1), expected[i].row) << i;
    }
    // What came before a failing TOP is listed; a mailbox not read whole is
    // neither "empty" nor "verified".
    EXPECT_EQ(rig.analysis.analysed, (StringList{"[10] a", "[10] e1"}));
    // Only the two Checked accounts get a verified text, and only the empty mailbox gets the empty
    // text.
    const StringList t = rig.views.Texts(2);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Mail-box is empty!"), 1) << "only the empty one";
    const StringList k0 = rig.views.Texts(0);
    EXPECT_EQ(std::count_if(k0.begin(), k0.end(),
                            [](const std::string& x) { return x.find("verified") != x.npos; }),
              2);
}

// Skip One ends the first account as Cancelled and the second is still checked; Cancel All leaves
// the second NotVisited; an empty post office fails the first with its reason and ends the check,
// so the second is NotVisited again.
TEST(CheckCycle, AccountsTheUserStoppedOrTheCheckNeverReachedAreNotChecked) {
    using R = AccountVisit::Result;
    CycleRig rig(Boxes{{"[10] a1", "[10] a2"}, {"[10] b"}});
    rig.pop.beforeFetch = [&](int n) {
        if (n == 2 && rig.accounts.active == 0) rig->SkipOneClick();
    };
    rig->RetrieveMail();
    EXPECT_EQ(rig->outcome().visits[0].result, R::Cancelled);
    EXPECT_EQ(rig->outcome().visits[1].result, R::Checked);

    rig.pop.beforeFetch = [&](int n) {
        if (n == 2 && rig.accounts.active == 0) rig->CancelAllClick();
    };
    rig->RetrieveMail();
    EXPECT_EQ(rig->outcome().visits[0].result, R::Cancelled);
    EXPECT_EQ(rig->outcome().visits[1].result, R::NotVisited);
    EXPECT_EQ(rig->outcome().visits[1].reason, "not reached in this check");

    rig.pop.beforeFetch = nullptr;
    rig.accounts.accounts[0].fields.postOffice = "";
    rig->RetrieveMail();
    EXPECT_EQ(rig->outcome().visits[0].result, R::Failed);
    EXPECT_EQ(rig->outcome().visits[0].reason, "no server given (Post Office is empty)");
    EXPECT_EQ(rig->outcome().visits[1].result, R::NotVisited);
}

// Check 1 lists account A's spam; check 2 cannot read A; A is reachable
// again when "Delete Spam" runs: nothing the user did not see is deleted.
TEST(CheckCycle, DeleteSpamLeavesAloneAnAccountTheLastCheckCouldNotRead) {
    const struct {
        const char* name;
        // set(rig, true) breaks account A (pop2) for the second check, set(rig, false) repairs it
        // before Delete Spam; in the last case the repaired rig keeps a hook that does nothing.
        std::function<void(CycleRig&, bool broken)> set;
    } cases[] = {
        {"connection refused",
         [](CycleRig& r, bool broken) { r.pop.Box("pop2").refuseConnect = broken; }},
        {"login refused",
         [](CycleRig& r, bool broken) { r.pop.Box("pop2").password = broken ? "changed" : "pw"; }},
        {"failing first TOP",
         [](CycleRig& r, bool broken) { r.pop.Box("pop2").failTopAt = broken ? 1 : 0; }},
        {"Cancel All before it",
         [](CycleRig& r, bool broken) {
             r.pop.beforeFetch = [&r, broken](int n) {
                 if (broken && n == 2 && r.accounts.active == 0) r->CancelAllClick();
             };
         }},
    };
    for (const auto& c : cases) {
        // Check 1 lists three spams, one from pop1 and two from pop2. After check 2 fails on pop2,
        // Delete Spam does not even connect to it, while pop1's spam is still deleted.
        CycleRig rig(Boxes{{"[90] b-spam", "[10] b-ham"}, {"[90] a-spam1", "[90] a-spam2"}});
        rig.options.settings.minimize_to_system_tray = false;
        rig->RetrieveMail();
        ASSERT_EQ(rig->center().lvout.Count(), 3u) << c.name;
        c.set(rig, true);
        rig->RetrieveMail();
        c.set(rig, false);
        rig.pop.commands.clear();
        rig->btndeleteClick();
        EXPECT_EQ(rig.pop.Uidls("pop2").size(), 2u) << c.name;
        EXPECT_EQ(std::count(rig.pop.commands.begin(), rig.pop.commands.end(), "CONNECT pop2"), 0)
            << c.name;
        EXPECT_EQ(rig.pop.Uidls("pop1").size(), 1u) << c.name << ": B's spam still goes";
    }
}

// With nobody to ask, each question of "Delete Spam" gets the answer that
// keeps the user's data: a full log is backed up, and an unconfirmed
// deletion does not happen.
TEST(CheckCycle, UnattendedQuestionsKeepTheUsersData) {
    // With fallback cleared each question gets its unattended answer. The log is the header plus
    // 300 lines, enough to raise the full-log question. With confirmation on, the unattended No
    // leaves server and log as they were; with it off, the unattended Yes copies the old log to
    // DEL_BACK.XLS and starts a new two-line log.
    CycleRig rig(Boxes{{"[90] spam"}});
    rig.prompt.fallback = std::nullopt;
    std::string fullLog = DeletionLogHeader() + "\r\n";
    for (int i = 1; i <= 300; ++i) fullLog += "old\tline " + std::to_string(i) + "\r\n";
    test::WriteFile(rig.appPath + "DELETED.XLS", fullLog);

    rig.options.settings.confirm_deletion = true;
    rig->RetrieveMail();
    rig->btndeleteClick();
    ASSERT_EQ(rig.prompt.Count("yesno"), 1u);
    EXPECT_EQ(rig.prompt.shown.back().text, "Delete all unauthorized messages?");
    EXPECT_EQ(rig.prompt.shown.back().unattended, Answer::No);
    EXPECT_EQ(rig.pop.Uidls("pop1").size(), 1u) << "not confirmed: nothing deleted";
    EXPECT_EQ(test::ReadFile(rig.appPath + "DELETED.XLS"), fullLog);

    rig.options.settings.confirm_deletion = false;
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(rig.prompt.shown.back().text,
              "Maximum number of messages reached!\rSave current log file to DEL_BACK.XLS?");
    EXPECT_EQ(rig.prompt.shown.back().unattended, Answer::Yes);
    EXPECT_TRUE(rig.pop.Uidls("pop1").empty());
    EXPECT_EQ(test::ReadFile(rig.appPath + "DEL_BACK.XLS"), fullLog);
    EXPECT_EQ(SplitLines(test::ReadFile(rig.appPath + "DELETED.XLS")).size(), 2u);
}

// The deletion's failures are kept apart from the check's: the log that could not be written and
// the unreachable pop2, with a "deletion: " prefix, while the two visits stay. The next check
// clears both lists.
TEST(CheckCycle, TheOutcomeNamesFilesNotWrittenAndAccountsTheDeletionCouldNotReach) {
    CycleRig rig(Boxes{{"[90] a"}, {"[90] b"}});
    rig.options.settings.save_to_quarantine = false;
    rig->RetrieveMail();
    // Every file write now fails as on a full disk: the writer returns -1 with errno set to
    // ENOSPC.
    rig.writer = [](int, const char*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    rig.pop.Box("pop2").refuseConnect = true;
    rig->btndeleteClick();
    EXPECT_EQ(rig->outcome().filesNotWritten, (StringList{rig.appPath + "DELETED.XLS"}));
    ASSERT_EQ(rig->outcome().deletionFailures.size(), 1u);
    EXPECT_EQ(rig->outcome().deletionFailures[0].address, "user2@example.org");
    EXPECT_EQ(rig->outcome().deletionFailures[0].reason,
              "deletion: connect failed: connection refused");
    EXPECT_EQ(rig->outcome().visits.size(), 2u) << "the check itself went well";

    // A new check starts a new account of what went wrong.
    rig.pop.Box("pop2").refuseConnect = false;
    rig->RetrieveMail();
    EXPECT_TRUE(rig->outcome().filesNotWritten.empty());
    EXPECT_TRUE(rig->outcome().deletionFailures.empty());
}

}  // namespace
}  // namespace orvel
