// The check cycle and "Delete Spam" against a real Dovecot on loopback, with
// mailboxes of corpus messages, the real POP3 client and the real analysis.
// What was deleted is checked with a second POP3 session.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "config/accounts.hpp"
#include "config/options_io.hpp"
#include "cycle/account_book_port.hpp"
#include "cycle/analysis_bridge.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/quarantine.hpp"
#include "cycle/stored_templates.hpp"
#include "cycle/tav_pop_port.hpp"
#include "fakes.hpp"
#include "lists/lists.hpp"
#include "platform/paths.hpp"
#include "pop3/dovecot_server.hpp"
#include "pop3/tav_pop.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::DovecotServer;

constexpr int kHam = 2500;  // corpus messages 0..2499 are ham, 2500.. spam

const DovecotServer* Server() {
    std::string why;
    const DovecotServer* s = DovecotServer::Get(&why);
    if (!s) ADD_FAILURE() << "no Dovecot: " << why;
    return s;
}

std::string PostOffice(const DovecotServer& s) {
    return s.plainHost + ":" + std::to_string(s.plainPort);
}

// The UIDLs a fresh POP3 session sees in a mailbox.
StringList ServerUidls(const DovecotServer& s, const std::string& user) {
    TTavPOP pop;
    pop.Host = PostOffice(s);
    pop.UserId = user;
    pop.UserPasswd = "pw";
    pop.Connect();
    StringList out;
    if (pop.Failed() || !pop.Login()) return out;
    pop.ReadStat();
    for (int n = 1; n <= pop.MsgCount(); ++n) out.push_back(pop.GetUIDL(n));
    pop.Disconnect();
    return out;
}

void CopyProgramData(const std::string& appPath) {
    for (const char* f : {"Forbidden.orvel", "Protected.orvel", "Overbid.orvel", "Overtect.orvel",
                          "spammers.orvel", "newsletters.orvel"})
        fs::copy_file(std::string(ORVEL_SOURCE_DIR) + "/data/" + f, appPath + f,
                      fs::copy_options::overwrite_existing);
}

// orvel as it stands after its start, with accounts on the private Dovecot.
struct LiveRig {
    const DovecotServer& server;
    config::Options options;
    config::AccountBook book;
    ListsModel lists;
    ScriptedPrompt prompt;
    test::RecordingDesktop desktop;
    CallbackEventPump pump{[this] {
        if (onPump) onPump();
    }};
    std::function<void()> onPump;
    SystemClock clock;
    TTavPOP client{&pump, &prompt};
    TavPopPort pop{client};
    StoredTemplates templates{options};
    AnalysisBridge analysis{options, lists, &templates};
    AccountBookPort accounts{book, prompt};
    test::CountingBounce bounce;
    std::unique_ptr<CheckCycle> cycle;
    StringList users;

    // One account per entry: (message count, first corpus message).
    LiveRig(const DovecotServer& s, const std::vector<std::pair<int, int>>& boxes) : server(s) {
        const std::string app = test::FreshFolder("app");
        CopyProgramData(app);
        lists.LoadAtStart(app, prompt);
        lists.CompleteAllLists();
        options.bouncing.all_or_selected = config::kAllSimultaneously;
        options.settings.minimize_to_system_tray = false;
        options.settings.surveillance_level = config::kLevelHigh;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const std::string user = test::UniqueUserName("cycle");
            EXPECT_TRUE(s.AddUser(user, "pw", boxes[i].first, boxes[i].second));
            config::Account a;
            a.number = static_cast<int>(i + 1);
            a.full_address = user + "@example.org";
            a.post_office = PostOffice(s);
            a.user = user;
            a.password = "pw";
            a.email_called = "0";
            a.included = true;
            book.accounts.push_back(a);
            users.push_back(user);
        }
        book.ShowAccount(0, prompt);
        cycle = std::make_unique<CheckCycle>(CheckCycle::Ports{
            options, accounts, analysis, pop, templates, bounce, prompt, desktop, clock, pump});
        cycle->CreateAllMsgLists();
        cycle->appPath = app;
        cycle->quarantineFolder = test::FreshFolder("docs") + "My Quarantined Email/";
    }
    CheckCycle* operator->() { return cycle.get(); }
};

TEST(CheckCycleLive, ListsEveryMessageThenDeletesExactlyTheMarkedOnesWithLogAndExcerpts) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{20, kHam - 10}, {10, kHam + 100}});
    rig->RetrieveMail();
    ASSERT_EQ(rig->center.Count(), 30u);
    EXPECT_EQ(rig->center.lvin.Count() + rig->center.lvout.Count(), 30u);
    // Captions follow the order of analysis across both accounts.
    for (std::size_t k = 0; k < 30; ++k) {
        const TTavMsg& m = *rig->center.Entry(k).message;
        EXPECT_EQ(m.MsgNumber, k < 20 ? int(k) + 1 : int(k) - 19);
        EXPECT_EQ(m.AccountAddress, rig.users[k < 20 ? 0 : 1] + "@example.org");
    }

    // What the log and the quarantine must hold afterwards, in deletion order
    // (each account from its highest number down).
    std::string expectedLog = DeletionLogHeader() + "\r\n";
    std::vector<std::pair<std::string, StringList>> expectedExcerpts;
    StringList kept[2];
    std::size_t n = 1;
    for (int acc = 0; acc < 2; ++acc) {
        TTavMsgList& list = *rig->AccountList(acc);
        for (std::size_t i = 0; i < list.Count(); ++i)
            if (!list.GetItem(i)->CheckforDeletion) kept[acc].push_back(list.GetItem(i)->UIDL);
        for (std::size_t i = list.Count(); i-- > 0;) {
            TTavMsg copy = *list.GetItem(i);
            if (!copy.CheckforDeletion) continue;
            expectedLog += DeletionLogLine(copy, rig.analysis.ShortDate(copy.Date)) + "\r\n";
            InsertAnalysisMarker(copy);
            expectedExcerpts.emplace_back(
                SubjectToFileName(copy.Subject) + "-" + std::to_string(n++) + ".eml", copy.RawMail);
        }
    }
    ASSERT_FALSE(expectedExcerpts.empty()) << "the spam half should give deletions";
    ASSERT_GT(kept[0].size(), 0u);

    rig->btndeleteClick();
    EXPECT_EQ(ServerUidls(*s, rig.users[0]), kept[0]);
    EXPECT_EQ(ServerUidls(*s, rig.users[1]), kept[1]);
    EXPECT_EQ(test::ReadFile(rig->appPath + "DELETED.XLS"), expectedLog);
    for (const auto& [name, lines] : expectedExcerpts)
        EXPECT_EQ(test::ReadFile(rig->quarantineFolder + name), JoinLines(lines)) << name;
    EXPECT_EQ(ListQuarantined(rig->quarantineFolder).size(), expectedExcerpts.size());
    EXPECT_EQ(rig->deletionReportRows.size(), expectedExcerpts.size());
    EXPECT_FALSE(rig->busy);

    // Incremental: the next check lists nothing that was kept.
    rig->Incremental1Click();
    rig->RetrieveMail();
    EXPECT_EQ(rig->center.Count(), 0u);
    EXPECT_EQ(rig->delivery.queue[0].SubItem(1),
              std::to_string(kept[0].size()) + " msg(s) analyzed!");
    ASSERT_TRUE(s->Fill(rig.users[0], 1, 5));
    rig->RetrieveMail();
    ASSERT_EQ(rig->center.Count(), 1u);
    EXPECT_EQ(rig->center.Entry(0).message->MsgNumber, int(kept[0].size()) + 1);
}

TEST(CheckCycleLive, OneByOneMethodsVisitTheAccountsInTurn) {
    const DovecotServer* s = Server();
    if (!s) return;
    struct Case {
        int method;
        std::vector<bool> ticked;
        int active;
        std::vector<int> visits;
    } cases[] = {
        {config::kSelectedOneByOne, {true, false, true}, 2, {0, 2, 0}},
        {config::kAllOneByOne, {false, false, false}, 1, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        LiveRig rig(*s, {{1, 0}, {1, 1}, {1, 2}});
        rig.options.bouncing.all_or_selected = c.method;
        for (std::size_t i = 0; i < 3; ++i) rig.book.accounts[i].included = c.ticked[i];
        // Method 1 still needs one ticked account to build a queue at all.
        if (c.method == config::kAllOneByOne) rig.book.accounts[0].included = true;
        rig.book.ShowAccount(c.active, rig.prompt);
        for (int expected : c.visits) {
            rig->RetrieveMail();
            ASSERT_EQ(rig->center.Count(), 1u);
            EXPECT_EQ(rig->center.Entry(0).message->AccountAddress,
                      rig.users[static_cast<std::size_t>(expected)] + "@example.org");
        }
    }
}

TEST(CheckCycleLive, AMessageDeletedByASecondClientStopsTheDeletionsOfThatConnection) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{6, kHam}});  // six spam messages
    rig->RetrieveMail();
    ASSERT_EQ(rig->center.Count(), 6u);
    for (std::size_t k = 0; k < 6; ++k) rig->center.Entry(k).message->CheckforDeletion = true;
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
    EXPECT_EQ(rig.prompt.shown[0].text.rfind("Orvel uses Secure Deletion technologies", 0), 0u);
    EXPECT_EQ(ServerUidls(*s, rig.users[0]), StringList(before.begin(), before.begin() + 5));
    EXPECT_EQ(test::ReadFile(rig->appPath + "DELETED.XLS"), DeletionLogHeader() + "\r\n");
    EXPECT_TRUE(ListQuarantined(rig->quarantineFolder).empty());
}

TEST(CheckCycleLive, LoginFailureOnTheSecondOfThreeAccounts) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{2, 0}, {2, 2}, {2, 4}});
    rig.book.accounts[1].password = "wrong";
    rig->RetrieveMail();
    EXPECT_EQ(rig->center.Count(), 4u);
    EXPECT_EQ(rig->delivery.queue[1].SubItem(1), " Unauthorized access...");
    EXPECT_EQ(rig->delivery.queue[2].SubItem(1), "2 msg(s) analyzed!");
    EXPECT_FALSE(rig->busy);
}

TEST(CheckCycleLive, SkipOneDuringTheThirdOfTenMessages) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{10, 0}, {1, 20}});
    rig.client.OnBeforeRetrieve = [&](TTavPOP&, uint16_t number) {
        if (number == 3 && rig->delivery.queue.Focused() == 0) rig->SkipOneClick();
    };
    rig->RetrieveMail();
    ASSERT_EQ(rig->center.Count(), 3u);
    EXPECT_EQ(rig->center.Entry(0).message->MsgNumber, 1);
    EXPECT_EQ(rig->center.Entry(1).message->MsgNumber, 2);
    EXPECT_EQ(rig->center.Entry(2).message->AccountAddress, rig.users[1] + "@example.org");
}

TEST(CheckCycleLive, CancelAllThenHideStillVisitsTheFollowingAccounts) {
    const DovecotServer* s = Server();
    if (!s) return;
    for (bool hide : {false, true}) {
        LiveRig rig(*s, {{3, 0}, {1, 10}, {1, 11}});
        rig.client.OnBeforeRetrieve = [&](TTavPOP&, uint16_t number) {
            if (number == 2 && rig->delivery.queue.Focused() == 0) {
                rig->CancelAllClick();
                if (hide) rig->HideDelivery();
            }
        };
        rig->RetrieveMail();
        EXPECT_EQ(rig->center.Count(), hide ? 3u : 1u) << hide;
        EXPECT_FALSE(rig->busy);
    }
}

TEST(CheckCycleLive, AnUnreachableServerLeavesTheProgramIdle) {
    const DovecotServer* s = Server();
    if (!s) return;
    LiveRig rig(*s, {{2, 0}});
    rig->RetrieveMail();
    ASSERT_EQ(rig->center.Count(), 2u);
    rig->center.Entry(0).message->CheckforDeletion = true;
    // The server moved away between the check and the deletion.
    rig.book.accounts[0].post_office = "127.0.0.1:1";
    rig->btndeleteClick();
    EXPECT_FALSE(rig->busy);
    EXPECT_FALSE(rig->deleting);
    EXPECT_TRUE(rig->timer.enabled);
    EXPECT_EQ(rig->delivery.queue[0].SubItem(1), " Connect failed.");
    EXPECT_EQ(ServerUidls(*s, rig.users[0]).size(), 2u);
}

// ---------------------------------------------------------------- orvel-check

using CliRun = test::CommandResult;

CliRun RunCheck(const std::string& args) {
    return test::RunCommand(std::string(ORVEL_CHECK_BIN) + " run " + args + " 2>/dev/null");
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> rows;
    for (const std::string& line : SplitLines(out))
        if (!line.empty()) rows.push_back(nlohmann::json::parse(line));
    return rows;
}

TEST(OrvelCheckRun, DeleteYesOnAMailboxThenIncrementalListsNothingKept) {
    const DovecotServer* s = Server();
    if (!s) return;
    const std::string user = test::UniqueUserName("cli");
    ASSERT_TRUE(s->AddUser(user, "pw", 40, kHam - 20));
    const std::string app = GetAppPath();
    CopyProgramData(app);
    {
        auto store = store::SettingsStore::OpenDefault();
        ASSERT_TRUE(store);
        ASSERT_TRUE(config::PrepareAccountSlots(*store));
        config::AccountBook book;
        ScriptedPrompt prompt;
        config::GetAccoundata(*store, book, prompt);
        ASSERT_FALSE(book.accounts.empty());
        for (auto& a : book.accounts) a.included = false;
        book.accounts[0].full_address = user + "@example.org";
        book.accounts[0].post_office = PostOffice(*s);
        book.accounts[0].user = user;
        book.accounts[0].password = "pw";
        book.accounts[0].email_called = "0";
        book.accounts[0].included = true;
        ASSERT_TRUE(config::SaveAccountdata(*store, book));
        config::Options options;
        options.bouncing.incremental_delivery = true;
        ASSERT_TRUE(config::SaveBouncingdata(*store, options));
    }

    const CliRun first = RunCheck("--delete --yes --json");
    ASSERT_EQ(first.status, 0) << first.out;
    const auto rows = JsonLines(first.out);
    ASSERT_EQ(rows.size(), 40u);
    StringList keptUidls;
    std::size_t marked = 0;
    for (const auto& row : rows) {
        if (row["checked"].get<bool>())
            ++marked;
        else
            keptUidls.push_back(row["uidl"].get<std::string>());
    }
    ASSERT_GT(marked, 0u);
    std::sort(keptUidls.begin(), keptUidls.end());
    StringList onServer = ServerUidls(*s, user);
    std::sort(onServer.begin(), onServer.end());
    EXPECT_EQ(onServer, keptUidls);
    const StringList log = SplitLines(test::ReadFile(app + "DELETED.XLS"));
    EXPECT_EQ(log.size(), marked + 1);
    EXPECT_EQ(ListQuarantined(QuarantineFolder()).size(), marked);

    const CliRun second = RunCheck("--json");
    ASSERT_EQ(second.status, 0);
    EXPECT_TRUE(JsonLines(second.out).empty()) << second.out;

    const CliRun table = RunCheck("");
    EXPECT_EQ(table.status, 0);
    EXPECT_NE(table.out.find("Filtered Mail (0)"), std::string::npos) << table.out;
    EXPECT_EQ(RunCheck("--bogus").status, 2);
}

}  // namespace
}  // namespace orvel
