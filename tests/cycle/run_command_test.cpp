// orvel-check run as a user or cron runs it: what it deletes, how it answers
// questions with nobody there, and its exit status, against the private
// Dovecot and against a scripted server that misbehaves on purpose.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "config/accounts.hpp"
#include "config/options_io.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/quarantine.hpp"
#include "live_support.hpp"
#include "platform/paths.hpp"
#include "platform/scripted_prompt.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::DovecotServer;
using test::kHam;

// ---------------------------------------------------------------- a bad server

// A POP3 server on 127.0.0.1 that answers each command line through a
// script, on its own thread, for as many connections as come.
class ScriptedPopServer {
  public:
    // What the server does with one command: send `bytes` (nothing at all
    // is silence), then hang up or not.
    struct Reply {
        // Empty bytes means silence, the server waits without writing.
        std::string bytes;
        bool hangUp = false;
    };
    using Script = std::function<Reply(const std::string& command)>;

    // Binding to port 0 lets the system choose a free loopback port, which getsockname then reads
    // back into sa.
    ScriptedPopServer(Reply greeting, Script script)
        : greeting_(std::move(greeting)), script_(std::move(script)) {
        // SOCK_CLOEXEC keeps the listener out of the commands these tests run.
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        // A failed set-up is recorded as a test failure, but construction goes on, and the port is
        // then whatever getsockname left in sa.
        if (bind(listen_, reinterpret_cast<sockaddr*>(&sa), len) != 0 || listen(listen_, 4) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            ADD_FAILURE() << "no loopback listener";
        port_ = ntohs(sa.sin_port);
        // The thread starts last, once the listener and port are set.
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedPopServer() {
        // stop_ is seen within one 50 ms poll, so join returns soon. The listener is closed only
        // after the thread can no longer use it.
        stop_ = true;
        thread_.join();
        close(listen_);
    }
    std::string PostOffice() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    Reply greeting_;
    Script script_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;

    // Polls in 50 ms steps until fd has something to read or stop_ is set; false only on stop.
    bool Readable(int fd) const {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }

    // False when the server hung up.
    static bool Answer(int fd, const Reply& r) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error rather than a SIGPIPE that
        // would end the test process.
        if (!r.bytes.empty()) send(fd, r.bytes.data(), r.bytes.size(), MSG_NOSIGNAL);
        return !r.hangUp;
    }

    // One connection at a time: the next accept waits until the current conversation ends.
    void Serve() {
        while (Readable(listen_)) {
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Converse(fd);
            close(fd);
        }
    }

    // Bytes are gathered across recv calls and cut at each "\r\n", so a command split over reads,
    // or several in one read, each reach the script once, without the line end.
    void Converse(int fd) {
        if (!Answer(fd, greeting_)) return;
        std::string pending;
        while (Readable(fd)) {
            char buf[1024];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            // The client closed or the read failed: the conversation ends.
            if (n <= 0) return;
            pending.append(buf, static_cast<std::size_t>(n));
            for (auto end = pending.find("\r\n"); end != std::string::npos;
                 end = pending.find("\r\n")) {
                const std::string command = pending.substr(0, end);
                pending.erase(0, end + 2);
                // Replies go in command order, and a hang-up reply ends the connection before any
                // later command is read.
                if (!Answer(fd, script_(command))) return;
            }
        }
    }
};

using Reply = ScriptedPopServer::Reply;

// The number after a command's first blank, as text.
std::string Argument(const std::string& command) {
    // Everything after the first blank: "TOP 1 128" gives "1 128", and "STAT" gives "".
    const auto blank = command.find(' ');
    return blank == std::string::npos ? std::string() : command.substr(blank + 1);
}

// A well-behaved mailbox of two short messages.
Reply WellBehaved(const std::string& c) {
    // n is the message number, the argument's first word: "TOP 1 128" gives "1".
    const std::string n = Argument(c).substr(0, Argument(c).find(' '));
    // Two messages, 400 bytes in all, matching the 200-byte LIST answers below.
    if (c == "STAT") return {"+OK 2 400\r\n"};
    if (c.starts_with("USER ") || c.starts_with("PASS ")) return {"+OK\r\n"};
    if (c.starts_with("UIDL ")) return {"+OK " + n + " id-" + n + "\r\n"};
    if (c.starts_with("LIST ")) return {"+OK " + n + " 200\r\n"};
    // A TOP answer is headers, a blank line, a body and the closing "." line.
    if (c.starts_with("TOP "))
        return {"+OK\r\nFrom: friend@example.org\r\nSubject: note " + n +
                "\r\n\r\nHello.\r\n.\r\n"};
    // QUIT is answered and then the connection is closed.
    if (c == "QUIT") return {"+OK bye\r\n", true};
    return {"-ERR not here\r\n"};  // CAPA, LAST
}

// The well-behaved mailbox except for one command.
ScriptedPopServer::Script Except(const std::string& command, Reply reply) {
    // Only an exact match is replaced: "PASS pw" changes the login with password pw, and every
    // other command gets the well-behaved answer.
    return [command, reply](const std::string& c) { return c == command ? reply : WellBehaved(c); };
}

// ---------------------------------------------------------------- set-up

config::Account MakeAccount(const std::string& address, const std::string& postOffice,
                            const std::string& user, const std::string& password = "pw") {
    // Each account made here is ticked as included, with email_called set to "0".
    config::Account a;
    a.full_address = address;
    a.post_office = postOffice;
    a.user = user;
    a.password = password;
    a.email_called = "0";
    a.included = true;
    return a;
}

config::Options DefaultOptions() {
    // Accounts are checked simultaneously unless a test says otherwise.
    config::Options o;
    o.bouncing.all_or_selected = config::kSelectedSimultaneously;
    return o;
}

// The store as orvel would leave it with these (ticked) accounts and options;
// the program folder gets fresh list files and no log.
void Configure(const std::vector<config::Account>& accounts,
               const config::Options& options = DefaultOptions()) {
    // Fresh list files, and the log, its backup and incremental.ref are removed, so no earlier
    // run's state reaches this one.
    test::CopyListFiles(GetAppPath());
    for (const char* f : {kDeletionLogName, kDeletionBackupName, "incremental.ref"})
        fs::remove(GetAppPath() + f);
    auto store = store::SettingsStore::OpenDefault();
    ASSERT_TRUE(store);
    // The slots are read back so that each keeps its own number while taking a test account, or an
    // empty account when there are more slots than accounts.
    ASSERT_TRUE(config::PrepareAccountSlots(*store));
    config::AccountBook book;
    ScriptedPrompt prompt;
    config::GetAccoundata(*store, book, prompt);
    ASSERT_GE(book.accounts.size(), accounts.size());
    for (std::size_t i = 0; i < book.accounts.size(); ++i) {
        config::Account& slot = book.accounts[i];
        const int number = slot.number;
        slot = i < accounts.size() ? accounts[i] : config::Account{};
        slot.number = number;
    }
    ASSERT_TRUE(config::SaveAccountdata(*store, book));
    // Options are saved in two parts, topics and bouncing data.
    ASSERT_TRUE(config::SaveTopics(*store, options, ""));
    ASSERT_TRUE(config::SaveBouncingdata(*store, options));
}

// One account on a fresh Dovecot mailbox of `count` corpus messages from
// `first` on; its user name.
std::string ConfigureMailbox(const DovecotServer& s, int count, int first,
                             const config::Options& options = DefaultOptions()) {
    // A unique user name gives each test a mailbox of its own on the shared server.
    const std::string user = test::UniqueUserName("run");
    EXPECT_TRUE(s.AddUser(user, "pw", count, first));
    Configure({MakeAccount(user + "@example.org", test::PlainPostOffice(s), user)}, options);
    return user;
}

// A deletion log of a header and `lines` lines of this text.
std::string WriteLog(int lines, const std::string& text) {
    // The header line, then lines numbered from 1 ("text1", "text2", ...), each ending in "\r\n";
    // the text is returned so tests can compare it with the file later.
    std::string log = DeletionLogHeader() + "\r\n";
    for (int i = 1; i <= lines; ++i) log += text + std::to_string(i) + "\r\n";
    test::WriteFile(GetAppPath() + kDeletionLogName, log);
    return log;
}

std::string AppFile(const char* name) { return test::ReadFile(GetAppPath() + name); }

struct RunResult {
    int status = -1;
    std::string out, err;
};

// orvel-check run with nobody at the terminal; `shellBefore` runs first in
// the same shell (limits, say).
RunResult RunCheck(const std::string& args, const std::string& shellBefore = {}) {
    // Standard error goes to a file in a fresh folder and standard input comes from /dev/null, so
    // there is never a terminal to answer.
    const std::string err = test::FreshFolder("run") + "stderr";
    std::string ca;
    // The CA file is passed only when a live server exists.
    if (const DovecotServer* s = DovecotServer::Get()) ca = "ORVEL_CA_FILE='" + s->caFile + "' ";
    const test::CommandResult r = test::RunCommand(shellBefore + ca + "'" + ORVEL_CHECK_BIN +
                                                   "' run " + args + " 2>'" + err + "' </dev/null");
    return {r.status, r.out, test::ReadFile(err)};
}

// One JSON object per non-empty output line.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> rows;
    for (const std::string& line : SplitLines(out))
        if (!line.empty()) rows.push_back(nlohmann::json::parse(line));
    return rows;
}

// Messages left on the server, counted by their UIDLs.
std::size_t OnServer(const DovecotServer& s, const std::string& user) {
    return test::ServerUidls(s, user).size();
}

// ---------------------------------------------------------------- tests

TEST(OrvelCheckRun, DeleteYesOnAMailboxThenIncrementalListsNothingKept) {
    const DovecotServer* s = test::LiveServer();
    // Without a live server the test passes without running.
    if (!s) return;
    config::Options options = DefaultOptions();
    options.bouncing.incremental_delivery = true;
    const std::string user = ConfigureMailbox(*s, 40, kHam - 20, options);

    // The first run deletes every message marked for deletion, answering yes to every question.
    const RunResult first = RunCheck("--delete --yes --json");
    ASSERT_EQ(first.status, 0) << first.err;
    const auto rows = JsonLines(first.out);
    ASSERT_EQ(rows.size(), 40u);
    StringList keptUidls;
    std::size_t marked = 0;
    for (const auto& row : rows) {
        // "checked" means marked for deletion; every unchecked row must still be on the server.
        if (row["checked"].get<bool>())
            ++marked;
        else
            keptUidls.push_back(row["uidl"].get<std::string>());
    }
    ASSERT_GT(marked, 0u);
    std::sort(keptUidls.begin(), keptUidls.end());
    StringList onServer = test::ServerUidls(*s, user);
    std::sort(onServer.begin(), onServer.end());
    EXPECT_EQ(onServer, keptUidls);
    // The log holds its header plus one line per deleted message.
    EXPECT_EQ(SplitLines(AppFile(kDeletionLogName)).size(), marked + 1);
    EXPECT_EQ(ListQuarantined(QuarantineFolder()).size(), marked);

    // With incremental delivery, a second run lists nothing, because the kept messages were all
    // seen by the first run.
    const RunResult second = RunCheck("--json");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(JsonLines(second.out).empty()) << second.out;

    const RunResult table = RunCheck("");
    EXPECT_EQ(table.status, 0) << table.err;
    // Without --json the output is a table whose heading gives the filtered count.
    EXPECT_NE(table.out.find("Filtered Mail (0)"), std::string::npos) << table.out;
    // An unknown option and a zero time-out both exit with status 2.
    EXPECT_EQ(RunCheck("--bogus").status, 2);
    EXPECT_EQ(RunCheck("--timeout 0").status, 2);
}

// The private SMTP servers' file: "NAME=value" lines.
std::map<std::string, std::string> SmtpServers() {
    std::map<std::string, std::string> env;
    const char* path = std::getenv("ORVEL_SMTP_ENV");
    if (!path) return env;
    for (const std::string& line : SplitLines(test::ReadFile(path)))
        if (const auto eq = line.find('='); eq != std::string::npos)
            env[line.substr(0, eq)] = line.substr(eq + 1);
    return env;
}

TEST(OrvelCheckRun, DeleteSendsTheBouncersTheOptionsAskFor) {
    const DovecotServer* s = test::LiveServer();
    if (!s) return;
    auto smtp = SmtpServers();
    // These servers come only through ctest; a direct run skips the test.
    if (smtp.empty()) GTEST_SKIP() << "no SMTP servers (run through ctest)";
    config::Options options = DefaultOptions();
    options.bouncing.bounce_all_deleted = true;
    options.bouncing.send_confirmation_bcc = true;
    options.bouncing.smtp_host = smtp["PLAIN"];
    const std::string user = ConfigureMailbox(*s, 40, kHam - 20, options);

    const RunResult r = RunCheck("--delete --yes --json");
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t marked = 0;
    for (const auto& row : JsonLines(r.out))
        if (row["checked"].get<bool>()) ++marked;
    ASSERT_GT(marked, 0u);
    // Each bouncer carries the blind copy to this run's account.
    std::size_t received = 0;
    // Each message caught by the SMTP server is a file; those addressed to this run's account are
    // the blind copies.
    for (const auto& e : fs::directory_iterator(smtp["INBOX"]))
        if (test::ReadFile(e.path().string()).find("RCPT TO:<" + user + "@example.org>\n") !=
            std::string::npos)
            ++received;
    EXPECT_GT(received, 0u);
    // At least one bouncer was sent, and at most one per marked message.
    EXPECT_LE(received, marked);
    // The count on standard error matches the copies received.
    EXPECT_NE(r.err.find("bouncers sent: " + std::to_string(received) + "\n"), std::string::npos)
        << r.err;
}

// Automatic deletion alone deletes nothing: without --delete every message stays on the server and
// no log is written, though some rows are marked.
TEST(OrvelCheckRun, AutomaticDeletionTickedStillDeletesNothingWithoutDelete) {
    const DovecotServer* s = test::LiveServer();
    if (!s) return;
    config::Options options = DefaultOptions();
    options.settings.automatic_deletion = true;
    const std::string user = ConfigureMailbox(*s, 10, kHam - 5, options);

    const RunResult r = RunCheck("--json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = JsonLines(r.out);
    ASSERT_EQ(rows.size(), 10u) << "the lists, printed whole";
    EXPECT_GT(std::count_if(rows.begin(), rows.end(),
                            [](const nlohmann::json& j) { return j["checked"].get<bool>(); }),
              0)
        << "some were marked for deletion";
    EXPECT_EQ(OnServer(*s, user), 10u);
    EXPECT_FALSE(fs::exists(GetAppPath() + kDeletionLogName));

    // With --delete the lists still come out whole, before the deletion.
    const RunResult d = RunCheck("--delete --json");
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(JsonLines(d.out).size(), 10u);
    // Some marked messages were deleted.
    EXPECT_LT(OnServer(*s, user), 10u);
}

// With nobody to ask, the delete confirmation takes its default, no, so nothing is deleted and the
// log is left byte for byte.
TEST(OrvelCheckRun, NobodyToAskKeepsAFullLogAndDeletesNothingUnconfirmed) {
    const DovecotServer* s = test::LiveServer();
    if (!s) return;
    config::Options options = DefaultOptions();
    options.settings.confirm_deletion = true;
    const std::string user = ConfigureMailbox(*s, 6, kHam, options);
    // 300 lines of tab-holding text make up the full log.
    const std::string fullLog = WriteLog(300, "old\tline ");

    const RunResult unconfirmed = RunCheck("--delete");
    EXPECT_EQ(unconfirmed.status, 0) << unconfirmed.err;
    EXPECT_NE(
        unconfirmed.err.find("Delete all unauthorized messages? [y/N] n (no terminal to ask)"),
        std::string::npos)
        << unconfirmed.err;
    EXPECT_EQ(OnServer(*s, user), 6u);
    EXPECT_EQ(AppFile(kDeletionLogName), fullLog);

    options.settings.confirm_deletion = false;
    // Configure removes the log, so it is written again for this second run.
    Configure({MakeAccount(user + "@example.org", test::PlainPostOffice(*s), user)}, options);
    WriteLog(300, "old\tline ");
    const RunResult r = RunCheck("--delete");
    EXPECT_EQ(r.status, 0) << r.err;
    // With confirmation off, the backup question takes its default, yes, and is answered in the
    // same no-terminal way.
    EXPECT_NE(r.err.find("Save current log file to DEL_BACK.XLS? [Y/n] y (no terminal to ask)"),
              std::string::npos)
        << r.err;
    const std::size_t left = OnServer(*s, user);
    ASSERT_LT(left, 6u);
    // The backup is the old log in full.
    EXPECT_EQ(AppFile(kDeletionBackupName), fullLog);
    // The new log is the header plus one line per deleted message: 6 - left + 1.
    EXPECT_EQ(SplitLines(AppFile(kDeletionLogName)).size(), 6 - left + 1);
}
// Any account that fails sets the exit status to 1 and names its reason on standard error after
// its address. The good account beside it is still listed in full and gets no such line.
TEST(OrvelCheckRun, AnAccountThatCouldNotBeCheckedExitsOneAndSaysWhy) {
    const DovecotServer* s = test::LiveServer();
    if (!s) return;
    const std::string user = test::UniqueUserName("run");
    ASSERT_TRUE(s->AddUser(user, "pw", 2, 0));
    // A port that nobody listens on any more.
    std::string closedPort;
    {
        ScriptedPopServer gone({"+OK\r\n"}, WellBehaved);
        closedPort = gone.PostOffice();
    }
    // silence answers nothing and keeps the line open; hangUp closes the connection without a
    // word.
    const Reply silence{};
    const Reply hangUp{"", true};
    const struct {
        const char* name;
        // When server is null, postOffice is used directly, for the cases that run against the
        // live server.
        std::function<std::unique_ptr<ScriptedPopServer>()> server;  // null: Dovecot
        std::string postOffice;                                      // when no scripted server
        std::string password;
        std::string reason;  // on standard error after the address
    } cases[] = {
        {"wrong password", nullptr, test::PlainPostOffice(*s), "wrong", "login failed: "},
        {"refused port", nullptr, closedPort, "pw", "connect failed"},
        {"certificate for another name", nullptr,
         s->wrongNameHost + ":" + std::to_string(s->stlsPort), "pw", "connect failed: "},
        {"silent greeting",
         [&] { return std::make_unique<ScriptedPopServer>(silence, WellBehaved); }, "", "pw",
         "connect failed: "},
        {"-ERR greeting",
         [] { return std::make_unique<ScriptedPopServer>(Reply{"-ERR go away\r\n"}, WellBehaved); },
         "", "pw", "connect failed: go away"},
        {"hangs up at once",
         [&] { return std::make_unique<ScriptedPopServer>(hangUp, WellBehaved); }, "", "pw",
         "connect failed"},
        {"garbage replies",
         [] {
             return std::make_unique<ScriptedPopServer>(
                 Reply{"+OK\r\n"}, [](const std::string&) { return Reply{"\x01\x7f?? *\r\n"}; });
         },
         "", "pw", "connect failed: "},
        {"login refused",
         [] {
             return std::make_unique<ScriptedPopServer>(Reply{"+OK\r\n"},
                                                        Except("PASS pw", {"-ERR [AUTH] no\r\n"}));
         },
         "", "pw", "login failed: [AUTH] no"},
        {"STAT refused",
         [] {
             return std::make_unique<ScriptedPopServer>(
                 Reply{"+OK\r\n"}, Except("STAT", {"-ERR mailbox locked\r\n"}));
         },
         "", "pw", "STAT failed: mailbox locked"},
        {"silent after login",
         [&] {
             return std::make_unique<ScriptedPopServer>(Reply{"+OK\r\n"}, Except("STAT", silence));
         },
         "", "pw", "STAT failed: "},
        {"TOP refused",
         [] {
             return std::make_unique<ScriptedPopServer>(
                 Reply{"+OK\r\n"}, Except("TOP 1 128", {"-ERR no such message\r\n"}));
         },
         "", "pw", "fetch failed: no such message"},
        {"closed in the middle of a TOP",
         [] {
             return std::make_unique<ScriptedPopServer>(
                 Reply{"+OK\r\n"},
                 Except("TOP 1 128", {"+OK\r\nFrom: friend@example.org\r\nSubj", true}));
         },
         "", "pw", "fetch failed: "},
    };
    // A good account beside the failing one: its messages are listed all the
    // same. (A scripted server: it answers within these short time-outs
    // however busy the shared Dovecot is.)
    const ScriptedPopServer good({"+OK\r\n"}, WellBehaved);
    for (const auto& c : cases) {
        // The scripted server lives until the end of the iteration, past the run.
        const auto server = c.server ? c.server() : nullptr;
        const std::string postOffice = server ? server->PostOffice() : c.postOffice;
        Configure(
            {MakeAccount("good@example.org", good.PostOffice(), "joe"),
             MakeAccount("failing@example.org", postOffice, server ? "joe" : user, c.password)},
            DefaultOptions());
        // A one-second time-out makes the silent servers fail quickly.
        const RunResult r = RunCheck("--json --timeout 1");
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("orvel-check run: failing@example.org: " + c.reason),
                  std::string::npos)
            << c.name << "\n"
            << r.err;
        EXPECT_EQ(r.err.find("Mail-box is empty!"), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.err.find("good@example.org:"), std::string::npos) << c.name << "\n" << r.err;
        // The good account's two messages (STAT says 2) are listed even though the other account
        // failed.
        EXPECT_EQ(JsonLines(r.out).size(), 2u) << c.name;
    }

    // All good: 0, and nothing said about any account.
    Configure({MakeAccount(user + "@example.org", test::PlainPostOffice(*s), user),
               MakeAccount("good@example.org", good.PostOffice(), "joe")},
              DefaultOptions());
    // Two messages from the live mailbox (AddUser with 2) plus the good account's two give four
    // rows.
    const RunResult r = RunCheck("--json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(JsonLines(r.out).size(), 4u);
    EXPECT_EQ(r.err.find("orvel-check run: "), std::string::npos) << r.err;
}

TEST(OrvelCheckRun, ALogThatCannotBeWrittenExitsOneAndNamesIt) {
    const DovecotServer* s = test::LiveServer();
    if (!s) return;
    config::Options options = DefaultOptions();
    options.settings.save_to_quarantine = false;
    ConfigureMailbox(*s, 4, kHam, options);
    // 200 KB of log, under its line limit; then no file may grow past
    // 128 KB, as on a disk that is nearly full (the store's own files stay
    // below that).
    const std::string log = WriteLog(200, std::string(990, 'x'));

    // Ignoring SIGXFSZ makes a write past the file size limit fail with an error rather than kill
    // the process; the limit is in 512-byte blocks, so 256 is 128 KB.
    const RunResult r = RunCheck("--delete", "trap '' XFSZ; ulimit -f 256; ");
    EXPECT_EQ(r.status, 1) << r.err;
    // The status is 1 and the message names the log's full path.
    EXPECT_NE(r.err.find("orvel-check run: could not write " + GetAppPath() + kDeletionLogName),
              std::string::npos)
        << r.err;
    // The failed write leaves the old log exactly as it was.
    EXPECT_EQ(AppFile(kDeletionLogName), log);
}

}  // namespace
}  // namespace orvel
