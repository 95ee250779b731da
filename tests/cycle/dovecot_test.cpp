// The check cycle and "Delete Spam" against a real Dovecot on loopback, with
// mailboxes of corpus messages, the real POP3 client and the real analysis.
// What was deleted is checked with a second POP3 session.
#include <gtest/gtest.h>

#include "config/accounts.hpp"
#include "cycle/analysis_bridge.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/live_session.hpp"
#include "cycle/quarantine.hpp"
#include "fakes.hpp"
#include "live_support.hpp"
#include "pop3/dovecot_server.hpp"
#include "pop3/tav_pop.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

using test::DovecotServer;
using test::kHam;
using test::ServerUidls;

// Null when no live server is available; each test then returns at once without checking anything.
const DovecotServer* Server() { return test::LiveServer(); }
std::string PostOffice(const DovecotServer& s) { return test::PlainPostOffice(s); }

// orvel after its start over the private Dovecot, with a pump the tests
// can act from (a click in the middle of a transfer).
struct LiveRig {
    // Set by a test to act from inside the pump; the pump ignores it while it is empty.
    std::function<void()> onPump;
    // Declared after onPump and before live, which takes the pump; the references below bind into
    // live, so they must stay declared after it.
    CallbackEventPump pump{[this] {
        if (onPump) onPump();
    }};
    test::LiveSession live;
    ScriptedPrompt& prompt = live.prompt;
    StringList& users = live.users;
    config::Options& options = live.session.options();
    config::AccountBook& book = live.session.accounts();
    AnalysisBridge& analysis = live.session.analysis();
    TTavPOP& client = live.session.popClient();

    // One account per entry: (message count, first corpus message).
    LiveRig(const DovecotServer& s, const std::vector<std::pair<int, int>>& boxes)
        : live(s, boxes, pump, "cycle") {}
    // Lets tests call the session's cycle directly, as in rig->RetrieveMail().
    CheckCycle* operator->() { return live.session.cycle(); }
};

TEST(CheckCycleLive, ListsEveryMessageThenDeletesExactlyTheMarkedOnesWithLogAndExcerpts) {
    const DovecotServer* s = Server();
    if (!s) return;
    // The first account's twenty messages start ten before kHam; the second account's ten start a
    // hundred after it.
    LiveRig rig(*s, {{20, kHam - 10}, {10, kHam + 100}});
    rig->RetrieveMail();
    ASSERT_EQ(rig->center().Count(), 30u);
    // The two lists together hold all 30 listed messages.
    EXPECT_EQ(rig->center().lvin.Count() + rig->center().lvout.Count(), 30u);
    // Captions follow the order of analysis across both accounts.
    for (std::size_t k = 0; k < 30; ++k) {
        const TTavMsg& m = *rig->center().Entry(k).message;
        // Entries follow analysis order: k = 0..19 are the first account's messages 1..20, and k =
        // 20 gives 20 - 19 = 1, the second account's first message.
        EXPECT_EQ(m.MsgNumber, k < 20 ? int(k) + 1 : int(k) - 19);
        EXPECT_EQ(m.AccountAddress, rig.users[k < 20 ? 0 : 1] + "@example.org");
    }

    // What the log and the quarantine must hold afterwards, in deletion order
    // (each account from its highest number down).
    std::string expectedLog = DeletionLogHeader() + "\r\n";
    std::vector<std::pair<std::string, StringList>> expectedExcerpts;
    StringList kept[2];
    // Excerpt numbers run on across both accounts, starting at 1.
    std::size_t n = 1;
    for (int acc = 0; acc < 2; ++acc) {
        TTavMsgList& list = *rig->AccountList(acc);
        for (std::size_t i = 0; i < list.Count(); ++i)
            if (!list.GetItem(i)->CheckforDeletion) kept[acc].push_back(list.GetItem(i)->UIDL);
        // Counts down from Count() - 1 to 0 without the unsigned index wrapping, matching deletion
        // from the highest number down.
        for (std::size_t i = list.Count(); i-- > 0;) {
            // A copy, so the analysis marker goes into the expected excerpt and not into the
            // message the cycle will delete.
            TTavMsg copy = *list.GetItem(i);
            if (!copy.CheckforDeletion) continue;
            expectedLog += DeletionLogLine(copy, rig.analysis.ShortDate(copy.Date)) + "\r\n";
            InsertAnalysisMarker(copy);
            // For example, if the second deletion overall has subject S, its expected file is S's
            // file name followed by "-2.eml".
            expectedExcerpts.emplace_back(
                SubjectToFileName(copy.Subject) + "-" + std::to_string(n++) + ".eml", copy.RawMail);
        }
    }
    ASSERT_FALSE(expectedExcerpts.empty()) << "the spam half should give deletions";
    // The first account must keep something, or the incremental checks below would prove nothing.
    ASSERT_GT(kept[0].size(), 0u);

    rig->btndeleteClick();
    EXPECT_EQ(ServerUidls(*s, rig.users[0]), kept[0]);
    EXPECT_EQ(ServerUidls(*s, rig.users[1]), kept[1]);
    EXPECT_EQ(test::ReadFile(rig->folders().program + "DELETED.XLS"), expectedLog);
    for (const auto& [name, lines] : expectedExcerpts)
        EXPECT_EQ(test::ReadFile(rig->folders().quarantine + name), JoinLines(lines)) << name;
    // No excerpt beyond the expected ones.
    EXPECT_EQ(ListQuarantined(rig->folders().quarantine).size(), expectedExcerpts.size());
    EXPECT_EQ(rig->deletionReportRows().size(), expectedExcerpts.size());
    EXPECT_FALSE(rig->busy());

    // Incremental: the next check lists nothing that was kept.
    rig->Incremental1Click();
    // With incremental mode on, every kept message is already known, so the check lists none yet
    // reports them all as analyzed, e.g. "12 msg(s) analyzed!" for twelve kept.
    rig->RetrieveMail();
    EXPECT_EQ(rig->center().Count(), 0u);
    EXPECT_EQ(rig->delivery().queue()[0].SubItem(1),
              std::to_string(kept[0].size()) + " msg(s) analyzed!");
    // After a new message lands in the first mailbox, only it is listed, numbered right after the
    // kept ones.
    ASSERT_TRUE(s->Fill(rig.users[0], 1, 5));
    rig->RetrieveMail();
    ASSERT_EQ(rig->center().Count(), 1u);
    EXPECT_EQ(rig->center().Entry(0).message->MsgNumber, int(kept[0].size()) + 1);
}

TEST(CheckCycleLive, OneByOneMethodsVisitTheAccountsInTurn) {
    const DovecotServer* s = Server();
    if (!s) return;
    // method picks the order; ticked is each account's include flag; active is the account shown
    // first; visits is the account expected from each of three successive checks.
    struct Case {
        int method;
        std::vector<bool> ticked;
        int active;
        std::vector<int> visits;
    } cases[] = {
        {config::kSelectedOneByOne, {true, false, true}, 2, {0, 2, 0}},
        {config::kAllOneByOne, {false, false, false}, 1, {2, 0, 1}},
    };
    // Selected one by one, with accounts 0 and 2 ticked and account 2 shown, visits 0, 2, 0: only
    // ticked accounts, starting after the shown one and wrapping. All one by one from account 1
    // visits 2, 0, 1.
    for (const auto& c : cases) {
        LiveRig rig(*s, {{1, 0}, {1, 1}, {1, 2}});
        rig.options.bouncing.all_or_selected = c.method;
        for (std::size_t i = 0; i < 3; ++i) rig.book.accounts[i].included = c.ticked[i];
        // Method 1 still needs one ticked account to build a queue at all.
        if (c.method == config::kAllOneByOne) rig.book.accounts[0].included = true;
        rig.book.ShowAccount(c.active, rig.prompt);
        for (int expected : c.visits) {
            rig->RetrieveMail();
            // Each mailbox holds one message, so the single entry's address names the account
            // visited.
            ASSERT_EQ(rig->center().Count(), 1u);
            EXPECT_EQ(rig->center().Entry(0).message->AccountAddress,
                      rig.users[static_cast<std::size_t>(expected)] + "@example.org");
        }
    }
}

TEST(CheckCycleLive, AMessageDeletedByASecondClientStopsTheDeletionsOfThatConnection) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{6, kHam}});  // six spam messages
    rig->RetrieveMail();
    ASSERT_EQ(rig->center().Count(), 6u);
    // All six are marked, so the deletion starts with number 6.
    for (std::size_t k = 0; k < 6; ++k) rig->center().Entry(k).message->CheckforDeletion = true;
    const StringList before = ServerUidls(*s, rig.users[0]);

    // Another client deletes message 6 first: number 6 no longer exists, so
    // the first delete (from the highest number down) fails its check.
    TTavPOP other;
    other.Host = PostOffice(*s);
    other.UserId = rig.users[0];
    other.UserPasswd = "pw";
    other.Connect();
    ASSERT_TRUE(other.Login());
    other.ReadStat();
    other.DeleteMessage(6, before[5]);
    other.Disconnect();

    rig->btndeleteClick();
    ASSERT_EQ(rig.prompt.Count("message"), 1u);
    // rfind from position 0 checks that the first prompt shown begins with this phrase.
    EXPECT_EQ(rig.prompt.shown[0].text.rfind("Orvel uses Secure Deletion technologies", 0), 0u);
    // The failed check on number 6 stops every later delete on that connection, so messages 1 to 5
    // remain.
    EXPECT_EQ(ServerUidls(*s, rig.users[0]), StringList(before.begin(), before.begin() + 5));
    // The log holds its header only, and no excerpt is written.
    EXPECT_EQ(test::ReadFile(rig->folders().program + "DELETED.XLS"), DeletionLogHeader() + "\r\n");
    EXPECT_TRUE(ListQuarantined(rig->folders().quarantine).empty());
}

TEST(CheckCycleLive, LoginFailureOnTheSecondOfThreeAccounts) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{2, 0}, {2, 2}, {2, 4}});
    rig.book.accounts[1].password = "wrong";
    rig->RetrieveMail();
    // Two messages each from the first and third accounts: 2 + 2 = 4; the failed login does not
    // stop the cycle.
    EXPECT_EQ(rig->center().Count(), 4u);
    EXPECT_EQ(rig->delivery().queue()[1].SubItem(1), " Unauthorized access...");
    EXPECT_EQ(rig->delivery().queue()[2].SubItem(1), "2 msg(s) analyzed!");
    EXPECT_FALSE(rig->busy());
}

TEST(CheckCycleLive, SkipOneDuringTheThirdOfTenMessages) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{10, 0}, {1, 20}});
    // Runs before each retrieval; during the first account, pressing Skip One before message 3
    // leaves messages 1 and 2 listed and moves on to the second account's single message.
    rig.client.OnBeforeRetrieve = [&](TTavPOP&, uint16_t number) {
        if (number == 3 && rig->delivery().queue().Focused() == 0) rig->SkipOneClick();
    };
    rig->RetrieveMail();
    ASSERT_EQ(rig->center().Count(), 3u);
    EXPECT_EQ(rig->center().Entry(0).message->MsgNumber, 1);
    EXPECT_EQ(rig->center().Entry(1).message->MsgNumber, 2);
    EXPECT_EQ(rig->center().Entry(2).message->AccountAddress, rig.users[1] + "@example.org");
}

TEST(CheckCycleLive, CancelAllStandsWhenTheWindowIsHidden) {
    const DovecotServer* s = Server();
    if (!s) return;
    // Runs once with the window left visible and once hidden right after the press; both times the
    // press must stop the whole check.
    for (bool hide : {false, true}) {
        LiveRig rig(*s, {{3, 0}, {1, 10}, {1, 11}});
        rig.client.OnBeforeRetrieve = [&](TTavPOP&, uint16_t number) {
            if (number == 2 && rig->delivery().queue().Focused() == 0) {
                rig->CancelAllClick();
                if (hide) rig->HideDelivery();
            }
        };
        rig->RetrieveMail();
        // Only message 1 of the first account is listed, and nothing comes from the other two
        // accounts.
        EXPECT_EQ(rig->center().Count(), 1u) << hide;
        EXPECT_FALSE(rig->busy());
    }
}

TEST(CheckCycleLive, AnUnreachableServerLeavesTheProgramIdle) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{2, 0}});
    rig->RetrieveMail();
    ASSERT_EQ(rig->center().Count(), 2u);
    rig->center().Entry(0).message->CheckforDeletion = true;
    // The server moved away between the check and the deletion.
    rig.book.accounts[0].post_office = "127.0.0.1:1";
    rig->btndeleteClick();
    // After the failed connection the cycle is idle again: not busy, not deleting, timer running,
    // the failure shown on the account's row, and both messages still on the server.
    EXPECT_FALSE(rig->busy());
    EXPECT_FALSE(rig->deleting());
    EXPECT_TRUE(rig->timer().enabled());
    EXPECT_EQ(rig->delivery().queue()[0].SubItem(1), " Connect failed.");
    EXPECT_EQ(ServerUidls(*s, rig.users[0]).size(), 2u);
}

}  // namespace
}  // namespace orvel
