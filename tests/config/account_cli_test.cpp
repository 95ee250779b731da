// orvel-check account, run as the user runs it, against a store of its own
// and (for `test`) the private Dovecot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/accounts.hpp"
#include "config/password.hpp"
#include "config/store_layout.hpp"
#include "platform/scripted_prompt.hpp"
#include "pop3/dovecot_server.hpp"
#include "store/reg_file.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel::config {
namespace {

using test::DovecotServer;

// Wraps text for a POSIX shell in single quotes, turning each ' into '\'' (close, escaped quote,
// reopen): it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class AccountCommand : public ::testing::Test {
  protected:
    // A fresh folder per test, so every test starts with an empty store.
    std::string store = test::FreshFolder("store") + "store.sqlite";
    // The keyring stays off unless a test runs in the private one.
    std::string env = "ORVEL_KEYRING=off ";

    // Runs `orvel-check account ARGS` (ARGS as shell words) with `input` on
    // standard input; standard output and error come back together.
    test::CommandResult Run(const std::string& args, const std::string& input = "") {
        // Input always comes from a file, so an empty `input` gives the command an empty standard
        // input, never a terminal.
        const std::string in = test::FreshFolder("stdin") + "in";
        test::WriteFile(in, input);
        // The env prefix sets variables for this command only; ORVEL_STORE points it at the test's
        // own store.
        return test::RunCommand(env + "ORVEL_STORE=" + Quoted(store) + " " +
                                Quoted(ORVEL_CHECK_BIN) + " account " + args + " <" + Quoted(in) +
                                " 2>&1");
    }
    test::CommandResult Add(const std::string& address, const std::string& server,
                            const std::string& more = "", const std::string& password = "pw\n") {
        return Run("add --address " + Quoted(address) + " --server " + Quoted(server) + " --user " +
                       Quoted(address.substr(0, address.find('@'))) + " " + more,
                   password);
    }
    // The accounts as orvel loads them at start.
    AccountBook Load() {
        auto s = store::SettingsStore::Open(store);
        AccountBook book;
        ScriptedPrompt prompt;
        // A failed open or load is recorded, and an empty book is returned so the test can go on.
        EXPECT_TRUE(s && GetAccoundata(*s, book, prompt));
        return book;
    }
    std::string Export() {
        auto s = store::SettingsStore::Open(store);
        // The whole store as registry-style text, which tests search for passwords written in the
        // clear.
        return store::ExportAllReg(*s);
    }
};

TEST_F(AccountCommand, AddListSetRemoveRoundTripThroughTheStore) {
    auto r = Run("list");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("no accounts yet"), std::string::npos) << r.out;

    // The password comes only from standard input, and the output must not repeat it.
    r = Add("me@example.org", "pop.example.org:995",
            "--security tls --client Thunderbird --call-client yes", "Stdin pass-word!\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Stdin pass-word!"), std::string::npos) << r.out;
    // An IPv6 server is given in brackets with its port.
    ASSERT_EQ(Add("two@example.org", "[::1]:1110", "--unticked").status, 0);

    r = Run("list");
    EXPECT_EQ(r.status, 0);
    // The list shows security as given in lower case, "auto" when none was given, "-" for no
    // client, and "store" as the password's place while the keyring is off.
    EXPECT_EQ(r.out,
              "#\tTicked\tAddress\tServer\tUser\tSecurity\tClient\tCall\tPassword\n"
              "1\tyes\tme@example.org\tpop.example.org:995\tme\ttls\tThunderbird\tyes\tstore\n"
              "2\tno\ttwo@example.org\t[::1]:1110\ttwo\tauto\t-\tno\tstore\n");

    AccountBook book = Load();
    EXPECT_EQ(book.accounts[0].password, "Stdin pass-word!");
    // Loaded, the same choice reads "TLS", while list prints "tls".
    EXPECT_EQ(book.accounts[0].security, "TLS");
    EXPECT_TRUE(book.accounts[0].CallClient());
    EXPECT_EQ(book.accounts[1].password, "pw");
    EXPECT_FALSE(book.accounts[1].included);

    // set changes only what it is given; the password only when asked for.
    r = Run("set 1 --user me2 --unticked --security starttls --call-client no", "ignored\n");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Run("set 2 --password-stdin --security none --ticked", "New secret\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("New secret"), std::string::npos);
    book = Load();
    EXPECT_EQ(book.accounts[0].user, "me2");
    EXPECT_EQ(book.accounts[0].full_address, "me@example.org");
    EXPECT_EQ(book.accounts[0].password, "Stdin pass-word!");
    EXPECT_EQ(book.accounts[0].security, "STARTTLS");
    EXPECT_FALSE(book.accounts[0].included);
    EXPECT_FALSE(book.accounts[0].CallClient());
    EXPECT_EQ(book.accounts[1].password, "New secret");
    EXPECT_EQ(book.accounts[1].security, "None");
    EXPECT_TRUE(book.accounts[1].included);

    // remove empties the slot, which the next add takes again.
    r = Run("remove 1");
    ASSERT_EQ(r.status, 0) << r.out;
    book = Load();
    EXPECT_TRUE(book.accounts[0].Free());
    EXPECT_EQ(book.accounts[0].password, "");
    // Removal clears the slot's values but keeps its key, so there are still 25 slots.
    EXPECT_EQ(book.accounts.size(), 25u);  // the slot's key stays
    r = Run("list");
    EXPECT_EQ(r.out.find("me@example.org"), std::string::npos);
    // The freed first slot is the first free one, so the new account lands at index 0.
    ASSERT_EQ(Add("three@example.org", "pop.example.org").status, 0);
    EXPECT_EQ(Load().accounts[0].full_address, "three@example.org");

    // No password is in the store as typed.
    const std::string reg = Export();
    for (const char* pw : {"Stdin pass-word!", "New secret"})
        EXPECT_EQ(reg.find(pw), std::string::npos) << pw;
}

TEST_F(AccountCommand, AddTakesTheFirstFreeSlotAndSaysWhenNoneIsLeft) {
    // Fills every slot, so the next add has nowhere to go.
    for (int n = 1; n <= kAccountSlots; ++n)
        ASSERT_EQ(Add("a" + std::to_string(n) + "@x.org", "pop.x.org").status, 0) << n;
    const auto r = Add("late@x.org", "pop.x.org");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("in use"), std::string::npos) << r.out;
    // The failed add left the last slot with the 25th address it already held.
    EXPECT_EQ(Load().accounts[24].full_address, "a25@x.org");
}

TEST_F(AccountCommand, ATickGoesIntoTheProfileInForce) {
    ASSERT_EQ(Add("a@x.org", "pop.x.org").status, 0);
    {
        auto s = store::SettingsStore::Open(store);
        // Creates a profile "Home" and makes it current under "Current Account", so later ticks
        // are stored in that profile.
        ASSERT_TRUE(
            s->WriteString(*s->OpenKey(store::Root::CurrentUser, kProfilesKey, true), "Home", "1"));
        ASSERT_TRUE(s->WriteString(*s->OpenKey(store::Root::CurrentUser, kSettingsKey, true),
                                   "Current Account", "Home"));
    }
    ASSERT_EQ(Add("b@x.org", "pop.x.org").status, 0);
    ASSERT_EQ(Run("set 1 --unticked").status, 0);
    AccountBook book = Load();  // the profile in force decides the ticks at start
    EXPECT_FALSE(book.accounts[0].included);
    EXPECT_TRUE(book.accounts[1].included);
}

TEST_F(AccountCommand, UsageAndInputErrorsNameWhatIsWrongAndNeverEchoAPassword) {
    ASSERT_EQ(Add("a@x.org", "pop.x.org").status, 0);
    struct Case {
        std::string args;
        int status;
        std::string named;  // must appear in the output
    } cases[] = {
        {"", 2, "list, add, set, remove or test"},
        {"frobnicate", 2, "'frobnicate'"},
        {"list extra", 2, "'extra'"},
        {"add --address b@x.org --server x --user u --bogus", 2, "'--bogus'"},
        {"add --address b@x.org --user u", 2, "--server"},
        {"add --address b@x.org --server host:99999 --user u", 2, "'host:99999'"},
        {"add --address b@x.org --server ::1 --user u", 2, "brackets"},
        {"add --address b@x.org --server '[::1' --user u", 2, "'[::1'"},
        {"add --address b@x.org --server 'pop x' --user u", 2, "'pop x'"},
        {"set 26 --user x", 2, "'26'"},
        {"set one --user x", 2, "'one'"},
        {"set 1 --security maybe", 2, "'maybe'"},
        {"set 1 --call-client perhaps", 2, "'perhaps'"},
        {"set 1 --user", 2, "--user needs a value"},
        {"set 1 --password Hunter2secret", 2, "never taken from the command line"},
        {"set 1 --password=Hunter2secret", 2, "never taken from the command line"},
        {"remove", 2, "account number"},
        {"test 0", 2, "'0'"},
        {"add --address b@x.org --server pop.x.org --user b", 1, "no password"},  // empty stdin
        {"test 2", 1, "no server or user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Standard input is empty for every case, which is why the add without a password fails
        // with "no password".
        const auto r = Run(c.args, "");
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Hunter2secret"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Load().accounts[1].full_address, "");  // nothing half-added
}

TEST_F(AccountCommand, AStoreSlotThatCannotBeReadIsNotWrittenOver) {
    ASSERT_EQ(Add("a@x.org", "pop.x.org").status, 0);
    {
        auto s = store::SettingsStore::Open(store);
        const auto slot =
            s->OpenKey(store::Root::CurrentUser, std::string(kAccountsKey) + "\\#1", false);
        ASSERT_TRUE(s->WriteString(*slot, "Checked", "yes"));  // a string where a number belongs
    }
    // The unreadable value makes set fail with 1 and name the slot, and the export shows the bad
    // value left as it was.
    const auto r = Run("set 1 --user b");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("#1"), std::string::npos) << r.out;
    EXPECT_NE(Export().find("\"Checked\"=\"yes\""), std::string::npos);
}

// ---- `account test` against the private Dovecot

const DovecotServer* Server() {
    std::string why;
    const DovecotServer* s = DovecotServer::Get(&why);
    // A missing server counts as a failure here, not a skip, and callers must check for the null
    // result.
    if (!s) ADD_FAILURE() << "no Dovecot: " << why;
    return s;
}

std::string At(const std::string& host, int port) {
    // Hosts with a ':' are IPv6 literals and get brackets: "::1" and 1110 give "[::1]:1110", the
    // form add accepts.
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
           std::to_string(port);
}

// `account test N` for a fresh account on the private Dovecot.
class AccountTestCommand : public AccountCommand {
  protected:
    // Member initializers run before SetUp, which asserts that the server was found.
    const DovecotServer* s = Server();
    // A unique user name keeps runs from clashing on the shared server.
    std::string user = test::UniqueUserName("acct");

    void SetUp() override {
        ASSERT_TRUE(s);
        // The tests below expect "3 message(s) waiting" for this user, matching the 3 given here.
        ASSERT_TRUE(s->AddUser(user, "pw", 3));
        // Lets TLS connections be verified against the test server's CA file.
        env += "ORVEL_CA_FILE=" + Quoted(s->caFile) + " ";
    }
    test::CommandResult TestWith(const std::string& server, const std::string& security) {
        // Clears slot 1 so that the add below takes it again; removing an empty slot still exits
        // with 0.
        EXPECT_EQ(Run("remove 1").status, 0);
        EXPECT_EQ(Run("add --address " + user + "@example.org --user " + user + " --server " +
                          Quoted(server) + " --security " + security,
                      "pw\n")
                      .status,
                  0);
        // `account test` on slot 1 logs in and prints the waiting count and whether the line is
        // encrypted.
        return Run("test 1");
    }
};

TEST_F(AccountTestCommand, LogsInCountsAndSaysWhetherTheLineIsEncrypted) {
    struct Case {
        std::string server;
        const char* security;
        const char* said;
    } cases[] = {
        // The plain listener is on loopback: plain text is allowed there.
        {At(s->plainHost, s->plainPort), "none", "3 message(s) waiting; connection NOT encrypted"},
        {At(s->plainHost, s->plainPort), "auto", "3 message(s) waiting; connection NOT encrypted"},
        {At(s->host, s->stlsPort), "starttls", "3 message(s) waiting; connection encrypted (TLS)"},
        {At(s->host, s->stlsPort), "auto", "3 message(s) waiting; connection encrypted (TLS)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server + " " + c.security);
        const auto r = TestWith(c.server, c.security);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
    // A wrong password: exit 1 with the server's word for it, never the password.
    ASSERT_EQ(Run("set 1 --password-stdin", "wrong\n").status, 0);
    // Slot 1 now holds the password "wrong", so the login must fail.
    const auto r = Run("test 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("login"), std::string::npos) << r.out;
    // The output must name the failed login but never contain the password.
    EXPECT_EQ(r.out.find("wrong"), std::string::npos) << r.out;
}

// The stored choice reaches the client: TLS on a port other than 995, and
// STARTTLS required from a server that does not offer it (no login then).
TEST_F(AccountTestCommand, HonoursTheStoredSecurityChoice) {
    // Explicit TLS works on the server's POP3S port without STARTTLS.
    auto r = TestWith(At(s->host, s->pop3sPort), "tls");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("3 message(s) waiting; connection encrypted (TLS)"), std::string::npos)
        << r.out;
    // STARTTLS required from the plain listener, which does not offer it, fails with 1 before any
    // login or count.
    r = TestWith(At(s->plainHost, s->plainPort), "starttls");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find("message(s) waiting"), std::string::npos) << r.out;
}

// ---- With the desktop's keyring (run in private_keyring.sh)

TEST_F(AccountCommand, KeyringHoldsThePasswordThatTestAndRunLogInWith) {
    // The variable is set only by the private keyring script; without it the test skips instead of
    // touching the desktop's own keyring.
    if (!std::getenv("ORVEL_PRIVATE_KEYRING"))
        GTEST_SKIP() << "runs only in a private keyring (tests/config/private_keyring.sh)";
    const DovecotServer* s = Server();
    if (!s) return;
    // Replaces the whole prefix, which drops ORVEL_KEYRING=off, so the password goes to the
    // keyring under a fresh home folder.
    env = "ORVEL_HOME=" + Quoted(test::FreshFolder("app")) + " ";  // the keyring is on
    const std::string user = test::UniqueUserName("ring");
    ASSERT_TRUE(s->AddUser(user, "Keyring pw", 2));
    auto r = Run("add --address " + user + "@example.org --user " + user + " --server " +
                     Quoted(At(s->plainHost, s->plainPort)),
                 "Keyring pw\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("password kept in the desktop's keyring"), std::string::npos) << r.out;
    EXPECT_NE(Run("list").out.find("\tkeyring\n"), std::string::npos);
    // Even the scrambled form of the password is absent from the store.
    EXPECT_EQ(Export().find(ScramblePassword("Keyring pw")), std::string::npos);

    r = Run("test 1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("2 message(s) waiting"), std::string::npos) << r.out;
    // orvel-check run finds the password there too.
    r = test::RunCommand(env + "ORVEL_STORE=" + Quoted(store) + " " + Quoted(ORVEL_CHECK_BIN) +
                         " run --json 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("2 msg(s) analyzed"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orvel::config
