// The account import: which accounts each source gives, with what server
// field, security and origin, and what a source that cannot be read does.
#include "setup/account_import.hpp"

#include <gtest/gtest.h>

#include "import_fixtures.hpp"
#include "store/reg_file.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel::setup {
namespace {

using namespace test_support;

ImportedAccount Row(std::string address, std::string server, std::string user, std::string origin,
                    std::string security) {
    return {std::move(address), std::move(server), std::move(user), std::move(origin),
            std::move(security)};
}

const std::string kEscaped = "Ann \"A\" \xC3\xA9@secure.example";

TEST(AccountImport, ServerFieldNamesOnlyAPortThatIsNotTheStandardOne) {
    struct Case {
        const char* host;
        int port;
        const char* security;
        const char* field;
    } cases[] = {
        {"pop.example", 0, "", "pop.example"},
        {"pop.example", 110, "", "pop.example"},
        {"pop.example", 110, "STARTTLS", "pop.example"},
        {"pop.example", 995, "TLS", "pop.example"},
        {"pop.example", 995, "", "pop.example:995"},
        {"pop.example", 110, "TLS", "pop.example:110"},
        {"pop.example", 1110, "", "pop.example:1110"},
        {"::1", 2110, "", "[::1]:2110"},
        {"[::1]", 2110, "", "[::1]:2110"},
        {"", 2110, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerField(c.host, c.port, c.security), c.field) << c.host << " " << c.port;
}

TEST(AccountImport, ThunderbirdGivesThePop3AccountsOfEveryProfile) {
    const std::string home = test::FreshFolder("tb");
    const auto rows = ThunderbirdAccounts({WriteThunderbirdFolder(home), home + "no-such-folder"});
    const std::vector<ImportedAccount> expected = {
        // The account manager's order; IMAP and local folders are left out.
        Row(kEscaped, "pop.secure.example", "ann.s", kDesktopClientOrigin, "TLS"),
        Row("ann@home.example", "pop.home.example:1110", "ann", kDesktopClientOrigin, ""),
        Row("bob@work.example", "mail.work.example", "bob", kDesktopClientOrigin, "STARTTLS"),
    };
    EXPECT_EQ(rows, expected);
}

TEST(AccountImport, EvolutionGivesItsPopSourcesWithTheIdentitysAddress) {
    const std::string home = test::FreshFolder("evo");
    const auto rows = EvolutionAccounts(WriteEvolutionSources(home));
    const std::vector<ImportedAccount> expected = {
        Row("carol@evo.example", "pop.evo.example:2995", "carol", kDesktopClientOrigin, "TLS"),
    };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(EvolutionAccounts(home + "missing").empty());
}

TEST(AccountImport, AllSourcesTogetherAndTheMailtoEntriesOfTheDesktopClientsOnly) {
    const std::string home = test::FreshFolder("all");
    auto store = store::SettingsStore::Open(home + "store.sqlite");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store::ImportReg(*store, kWindowsAccountsReg).ok);
    ImportPlaces places{{WriteThunderbirdFolder(home)}, WriteEvolutionSources(home)};
    const ImportResult r = LoadAccounts(places, store.get());
    EXPECT_FALSE(r.failed);
    const std::vector<ImportedAccount> expected = {
        Row(kEscaped, "pop.secure.example", "ann.s", kDesktopClientOrigin, "TLS"),
        Row("ann@home.example", "pop.home.example:1110", "ann", kDesktopClientOrigin, ""),
        Row("bob@work.example", "mail.work.example", "bob", kDesktopClientOrigin, "STARTTLS"),
        Row("carol@evo.example", "pop.evo.example:2995", "carol", kDesktopClientOrigin, "TLS"),
        // The .reg's rows: IMAP and news accounts are left out.
        Row("dan@winhome.example", "pop.winhome.example:1110", "dan", kWindowsAccountsOrigin, ""),
        // The same address as a Thunderbird row: both are listed.
        Row("bob@work.example", "mail.work.example", "bob", kWindowsAccountsOrigin, "TLS"),
    };
    EXPECT_EQ(r.rows, expected);
    EXPECT_EQ(r.mailtoEntries, (StringList{"mailto:" + kEscaped, "mailto:ann@home.example",
                                           "mailto:bob@work.example", "mailto:carol@evo.example"}));
    // Without a store only the desktop clients count.
    EXPECT_EQ(LoadAccounts(places, nullptr).rows.size(), 4u);
}

TEST(AccountImport, AnUnreadableWindowsAccountEndsItsScanAndIsReported) {
    const std::string home = test::FreshFolder("bad");
    auto store = store::SettingsStore::Open(home + "store.sqlite");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store::ImportReg(*store, kWindowsAccountsReg).ok);
    // A server stored as a number cannot be read as text.
    const auto key =
        store->OpenKey(store::Root::CurrentUser, std::string(kExpressAccountsKey) + "\\00000009",
                       true);  // after the others
    ASSERT_TRUE(key);
    ASSERT_TRUE(store->WriteString(*key, "SMTP Server", "smtp.x"));
    ASSERT_TRUE(store->WriteDword(*key, "POP3 Server", 7));
    const ImportResult r = LoadAccounts({{}, home + "none"}, store.get());
    EXPECT_TRUE(r.failed);
    // The Outlook Express rows read before the bad key stay, and the other
    // key path is still read.
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].address, "dan@winhome.example");
    EXPECT_EQ(r.rows[1].origin, kWindowsAccountsOrigin);
    EXPECT_EQ(r.rows[1].address, "bob@work.example");
}

}  // namespace
}  // namespace orvel::setup
