// The desktop's keyring for real: a private GNOME Keyring on a private
// session bus (private_keyring.sh), reached through libsecret.
#include "config/keyring.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "config/accounts.hpp"
#include "config_fixture.hpp"

namespace orvel::config {
namespace {

using test_support::StoreFixture;

// Outside the wrapper the session's keyring would be the user's own.
#define NEED_PRIVATE_KEYRING()                 \
    if (!std::getenv("ORVEL_PRIVATE_KEYRING")) \
    GTEST_SKIP() << "runs only in a private keyring (tests/config/private_keyring.sh)"

std::unique_ptr<PasswordVault> Keyring() {
    std::string why;
    auto vault = OpenDesktopKeyring(&why);
    EXPECT_TRUE(vault) << why;
    return vault;
}

// A fresh store whose accounts are loaded with the keyring.
struct KeyringBook {
    std::unique_ptr<PasswordVault> vault = Keyring();
    StoreFixture f;
    AccountBook book;

    KeyringBook() {
        book.vault = vault.get();
        EXPECT_TRUE(GetAccoundata(*f.store, book, f.prompt));
    }
    // The accounts as the store and the keyring now hold them.
    AccountBook LoadAgain(PasswordVault* v) {
        AccountBook b;
        b.vault = v;
        EXPECT_TRUE(GetAccoundata(*f.store, b, f.prompt));
        return b;
    }
};

TEST(Keyring, KeepsFindsAndRemovesEntriesByTheirWholeKey) {
    NEED_PRIVATE_KEYRING();
    auto vault = Keyring();
    ASSERT_TRUE(vault);
    const VaultKey a{3, "a@x.org", "pop.x.org:995", "a"};
    const std::string password("p\xc3\xa4ss w\xff rd\x01 \"'\\", 15);
    ASSERT_TRUE(vault->Write(a, password)) << vault->LastError();
    EXPECT_EQ(vault->Read(a), password);
    // Another slot, address, server or user finds nothing.
    for (const VaultKey& other :
         {VaultKey{4, a.address, a.server, a.user}, VaultKey{3, "b@x.org", a.server, a.user},
          VaultKey{3, a.address, "pop.x.org", a.user}, VaultKey{3, a.address, a.server, "A"}}) {
        EXPECT_EQ(vault->Read(other), std::nullopt);
        EXPECT_EQ(vault->LastError().find("ss w"), std::string::npos);
    }
    ASSERT_TRUE(vault->Write(a, "replaced"));
    EXPECT_EQ(vault->Read(a), "replaced");

    const VaultKey b{3, "b@x.org", a.server, a.user};
    const VaultKey c{5, "c@x.org", a.server, a.user};
    ASSERT_TRUE(vault->Write(b, "b's"));
    ASSERT_TRUE(vault->Write(c, "c's"));
    EXPECT_TRUE(vault->RemoveOthers(a, true));
    EXPECT_EQ(vault->Read(a), "replaced");
    EXPECT_EQ(vault->Read(b), std::nullopt);
    EXPECT_TRUE(vault->RemoveOthers(a, false));
    EXPECT_EQ(vault->Read(a), std::nullopt);
    EXPECT_EQ(vault->Read(c), "c's");                                  // another slot's entry stays
    EXPECT_TRUE(vault->RemoveOthers(VaultKey{9, "", "", ""}, false));  // nothing there
}

TEST(Keyring, TwentyFiveAccountsRoundTripWithNoPasswordInTheStore) {
    NEED_PRIVATE_KEYRING();
    KeyringBook k;
    ASSERT_TRUE(k.vault);
    for (Account& a : k.book.accounts) {
        const std::string n = std::to_string(a.number);
        a.full_address = "user" + n + "@example.org";
        a.post_office = "pop" + n + ".example.org";
        a.user = "user" + n;
        a.password = "password number " + n;
    }
    ASSERT_TRUE(SaveAccountdata(*k.f.store, k.book));
    EXPECT_EQ(k.f.Export().find("password number"), std::string::npos);

    // What a start costs with every password in the keyring, beside the
    // same load from the store alone.
    const auto timed = [&](PasswordVault* v, AccountBook& out) {
        const auto start = std::chrono::steady_clock::now();
        out = k.LoadAgain(v);
        const auto took = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double, std::milli>(took).count();
    };
    AccountBook storeOnly, back;
    const double plain = timed(nullptr, storeOnly);
    const double withKeyring = timed(k.vault.get(), back);
    std::cout << "loading 25 accounts: " << plain << " ms from the store alone, " << withKeyring
              << " ms with the passwords from the keyring\n";
    RecordProperty("load_25_accounts_keyring_ms", std::to_string(withKeyring));
    for (const Account& a : back.accounts)
        EXPECT_EQ(a.password, "password number " + std::to_string(a.number));
}

// Run apart from the other keyring tests: libsecret keeps the connection a
// process made once, whatever the environment says afterwards.
TEST(KeyringAbsent, NoSessionBusOrTurnedOffMeansNoKeyring) {
    struct Case {
        const char* variable;
        const char* value;
    } cases[] = {
        {"ORVEL_KEYRING", "off"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvel-test-bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const char* old = std::getenv(c.variable);
        const std::string saved = old ? old : "";
        setenv(c.variable, c.value, 1);
        std::string why;
        EXPECT_EQ(OpenDesktopKeyring(&why), nullptr);
        EXPECT_FALSE(why.empty());
        if (old)
            setenv(c.variable, saved.c_str(), 1);
        else
            unsetenv(c.variable);
    }
}

// Locks the default collection, as a screen lock or a timeout would.
void LockTheKeyring() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_TRUE(service);
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_TRUE(collection);
    GList* objects = g_list_append(nullptr, collection);
    ASSERT_TRUE(secret_service_lock_sync(service, objects, nullptr, nullptr, &error));
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
}

// Run on its own (a locked keyring stays locked): nothing asks the user, and
// nothing is lost.
TEST(KeyringLocked, ALockedKeyringIsNotAskedAndThePasswordStaysInTheStore) {
    NEED_PRIVATE_KEYRING();
    KeyringBook k;
    ASSERT_TRUE(k.vault);
    k.book.accounts[0].full_address = "a@x.org";
    k.book.accounts[0].password = "before the lock";
    k.book.accounts[1].full_address = "b@x.org";
    ASSERT_TRUE(SaveAccountdata(*k.f.store, k.book));

    LockTheKeyring();
    // A dialog asking to unlock would hang here until CTest's time-out.
    AccountBook locked = k.LoadAgain(k.vault.get());
    EXPECT_TRUE(locked.accounts[0].password_unreadable);
    EXPECT_FALSE(k.vault->LastError().empty());
    locked.accounts[1].password = "after the lock";
    ASSERT_TRUE(SaveAccountdata(*k.f.store, locked));

    const AccountBook back = k.LoadAgain(nullptr);
    EXPECT_EQ(back.accounts[1].password, "after the lock");
    const auto slot1 = k.f.Key((std::string(kAccountsKey) + "\\#1").c_str());
    EXPECT_EQ(k.f.store->ReadString(slot1, "Password Location"), "keyring");
}

}  // namespace
}  // namespace orvel::config
