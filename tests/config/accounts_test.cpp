/*
 * Checks the account book of the config layer against an in-memory store fixture: loading slots
 * with GetAccoundata, saving them all or one at a time, moving passwords between the store and a
 * password vault, and driving the account form, the profile list and the observer. Most tests
 * first write the store directly, then load an AccountBook, change it through its methods, and
 * read the store or a fresh load back. The fixture's prompt records each question and message it
 * shows and answers from queued answers and inputs, so counting its shown entries proves whether a
 * dialog appeared.
 */
#include "config/accounts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "config/password.hpp"
#include "config_fixture.hpp"
#include "memory_vault.hpp"

namespace orvel::config {
namespace {

using test_support::MemoryVault;
using test_support::StoreFixture;

// Builds the store key of a slot from kAccountsKey, "\\#" and the 1-based slot number, so Slot(3)
// is kAccountsKey + "\\#3". Tests index book.accounts from zero, so slot n is accounts[n-1].
std::string Slot(int n) { return std::string(kAccountsKey) + "\\#" + std::to_string(n); }

// A slot with all seven values, as the program writes it.
void WriteSlot(StoreFixture& f, int n, const std::string& address, bool checked,
               const std::string& called = "0", const std::string& password = "pw") {
    const auto k = f.Key(Slot(n).c_str());
    ASSERT_TRUE(f.store->WriteString(k, "Full Address", address));
    ASSERT_TRUE(f.store->WriteString(k, "Post Office", "pop." + address));
    ASSERT_TRUE(f.store->WriteString(k, "User", "user" + std::to_string(n)));
    ASSERT_TRUE(f.store->WriteString(k, "Password", ScramblePassword(password)));
    ASSERT_TRUE(f.store->WriteString(k, "Emailer", "Thunderbird"));
    ASSERT_TRUE(f.store->WriteBool(k, "Checked", checked));
    ASSERT_TRUE(f.store->WriteString(k, "Email Called", called));
}

// Nonzero numbers, with or without a sign, read as true, and zero in any spelling reads as false.
// "true" and "false" match in any letter case, and the empty text reads as false. Anything else,
// such as a word, a leading blank, trailing letters or two signs, gives nullopt.
TEST(CallClientText, Readings) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    const Case cases[] = {
        {"-1", true},         {"1", true},          {"42", true},   {"0", false},
        {"-0", false},        {"000", false},       {"True", true}, {"tRUE", true},
        {"False", false},     {"FALSE", false},     {"", false},    {"yes", std::nullopt},
        {" 1", std::nullopt}, {"1x", std::nullopt}, {"+1", true},   {"+-1", std::nullopt},
    };
    // Streaming c.text names the failing entry of the table in the failure message.
    for (const Case& c : cases) EXPECT_EQ(ReadCallClientText(c.text), c.value) << c.text;
}

// A load from an empty store still succeeds and creates all 25 slots, captioned from "#1", so
// index 24 shows "#25".
TEST(Accounts, FreshStoreGetsItsSlotsAndTheStandardProfileName) {
    StoreFixture f;
    AccountBook book;
    EXPECT_TRUE(GetAccoundata(*f.store, book, f.prompt));
    EXPECT_EQ(book.accounts.size(), 25u);
    EXPECT_EQ(book.accounts[24].Caption(), "#25");
    EXPECT_TRUE(book.profiles.empty());
    EXPECT_EQ(book.profile_box, kStandardProfile);
    // The first profile saved without another name carries the standard name,
    // never the key's nameless value.
    book.InterpretProfileSeq("10");
    // SaveProfile writes the sequence set by InterpretProfileSeq under the name in profile_box,
    // here kStandardProfile.
    ASSERT_TRUE(book.SaveProfile(*f.store));
    EXPECT_EQ(f.store->ReadString(f.Key(kProfilesKey), kStandardProfile), "10");
    EXPECT_FALSE(f.store->GetValue(f.Key(kProfilesKey), ""));
}

// Slots 2 and 3 have no Password, Checked or Email Called value. The load must still succeed
// without asking anything, and the missing values read as not included and not calling.
TEST(Accounts, StoreWrittenOnlyByTheWizard) {
    StoreFixture f;
    WriteSlot(f, 1, "key@example.org", true, "0", "My_password");
    // Later slots get address, server and user only.
    for (int n : {2, 3}) {
        const auto k = f.Key(Slot(n).c_str());
        ASSERT_TRUE(f.store->WriteString(k, "Full Address", "imp" + std::to_string(n) + "@x.org"));
        ASSERT_TRUE(f.store->WriteString(k, "Post Office", "pop.x.org"));
        ASSERT_TRUE(f.store->WriteString(k, "User", "imp"));
    }
    AccountBook book;
    EXPECT_TRUE(GetAccoundata(*f.store, book, f.prompt));
    EXPECT_EQ(f.prompt.shown.size(), 0u);
    ASSERT_EQ(book.accounts.size(), 25u);
    EXPECT_EQ(book.accounts[0].password, "My_password");
    EXPECT_TRUE(book.accounts[0].included);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(book.accounts[i].full_address, "imp" + std::to_string(i + 1) + "@x.org");
        EXPECT_FALSE(book.accounts[i].included);
        // CallClient is false here because the missing Email Called reads like the empty text,
        // which the table above maps to false.
        EXPECT_FALSE(book.accounts[i].CallClient());
    }
    // Shown, the imported account offers its server to the check cycle.
    book.ShowAccount(2, f.prompt);
    // ShowAccount copies the server into the form even though the account is neither included nor
    // set to call its client.
    EXPECT_EQ(book.form.post_office, "pop.x.org");
    // Tab "#1" is shown after the load.
    AccountBook fresh;
    // The return of this second load is not checked. Only the form matters here, which the load
    // fills from the first tab.
    GetAccoundata(*f.store, fresh, f.prompt);
    EXPECT_EQ(fresh.form.full_address, "key@example.org");
}

// Slot 2's Checked is stored as a string where a bool is expected. The load then stops at that
// value and returns false, and the steps that would read the profiles never run. The stored "Work"
// profile and the Current Account pointing to it are therefore ignored.
TEST(Accounts, WrongKindEndsTheLoadKeepingWhatWasRead) {
    StoreFixture f;
    PrepareAccountSlots(*f.store);
    WriteSlot(f, 1, "a@x.org", true);
    WriteSlot(f, 2, "b@x.org", true);
    WriteSlot(f, 3, "c@x.org", true);
    // This write replaces the bool that WriteSlot stored under the same name, giving the value the
    // wrong kind.
    ASSERT_TRUE(f.store->WriteString(f.Key(Slot(2).c_str()), "Checked", "1"));
    ASSERT_TRUE(f.store->WriteString(f.Key(kProfilesKey), "Work", "111"));
    ASSERT_TRUE(f.store->WriteString(f.Key(kSettingsKey), "Current Account", "Work"));

    AccountBook book;
    EXPECT_FALSE(GetAccoundata(*f.store, book, f.prompt));
    EXPECT_EQ(f.prompt.shown.size(), 0u);  // no message for accounts
    // Two entries: slot 1 complete and slot 2 as far as it was read. Slot 3 is never reached.
    ASSERT_EQ(book.accounts.size(), 2u);
    EXPECT_TRUE(book.accounts[0].included);
    EXPECT_EQ(book.accounts[1].full_address, "b@x.org");  // strings already read stay
    EXPECT_EQ(book.accounts[1].password, "pw");
    EXPECT_FALSE(book.accounts[1].included);
    EXPECT_TRUE(book.profiles.empty());
    EXPECT_EQ(book.profile_box, kStandardProfile);
    EXPECT_EQ(book.form.full_address, "a@x.org");  // steps after the failure still ran
    // The number is 1-based, so 2 names the slot whose Checked value could not be read.
    EXPECT_EQ(book.unreadable_slot, 2);
}

// The first save after a fresh load writes nine values per slot in a fixed order: the seven that
// WriteSlot writes, then Connection Security and Password Location.
TEST(Accounts, SavedSlotsReadBackWithPasswordsScrambled) {
    StoreFixture f;
    AccountBook book;
    GetAccoundata(*f.store, book, f.prompt);
    book.accounts[0].full_address = "me@example.org";
    book.accounts[0].password = "p";
    // On reload, "-1" makes CallClient true, following the reading rules tested in CallClientText.
    book.accounts[0].email_called = "-1";
    book.accounts[0].included = true;
    // This password is six bytes, including an embedded NUL. The explicit length keeps the bytes
    // after the NUL, so the round trip must reproduce arbitrary bytes, not just a C string.
    book.accounts[4].password = std::string("\xff\x00\x80 \"\\", 6);
    ASSERT_TRUE(SaveAccountdata(*f.store, book));

    const auto slot1 = f.Key(Slot(1).c_str());
    std::vector<std::string> names;
    for (const auto& v : f.store->Values(slot1)) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Full Address", "Post Office", "User", "Password",
                                               "Emailer", "Checked", "Email Called",
                                               "Connection Security", "Password Location"}));
    EXPECT_NE(f.store->ReadString(slot1, "Password"), "p");

    AccountBook back;
    EXPECT_TRUE(GetAccoundata(*f.store, back, f.prompt));
    EXPECT_EQ(back.accounts[0].full_address, "me@example.org");
    EXPECT_EQ(back.accounts[0].password, "p");
    EXPECT_TRUE(back.accounts[0].CallClient());
    EXPECT_TRUE(back.accounts[0].included);
    EXPECT_EQ(back.accounts[4].password, book.accounts[4].password);
}

// Slot 2 holds a string, slots 1 and 4 hold none, and slot 3 holds a DWORD. Unlike a wrong-kind
// Checked value, a wrong-kind security value does not end the load.
TEST(Accounts, ConnectionSecurityIsKeptPerSlotAndAbsentMeansTheDefaultRule) {
    StoreFixture f;
    PrepareAccountSlots(*f.store);
    for (int n = 1; n <= 4; ++n) WriteSlot(f, n, "s" + std::to_string(n) + "@x.org", true);
    ASSERT_TRUE(f.store->WriteString(f.Key(Slot(2).c_str()), "Connection Security", "STARTTLS"));
    // Of the wrong kind: the default rule, and the slots after it still load.
    ASSERT_TRUE(f.store->WriteDword(f.Key(Slot(3).c_str()), "Connection Security", 1));
    AccountBook book;
    ASSERT_TRUE(GetAccoundata(*f.store, book, f.prompt));
    EXPECT_EQ(book.accounts[0].security, "");
    EXPECT_EQ(book.accounts[1].security, "STARTTLS");
    EXPECT_EQ(book.accounts[2].security, "");
    EXPECT_EQ(book.accounts[3].full_address, "s4@x.org");
    EXPECT_TRUE(book.accounts[3].included);

    book.accounts[0].security = "TLS";
    // Saving the empty text and reading it back gives "" again, so an empty value and a missing
    // value both mean the default rule.
    book.accounts[1].security = "";
    book.accounts[3].security = "None";
    ASSERT_TRUE(SaveAccountdata(*f.store, book));
    AccountBook back;
    ASSERT_TRUE(GetAccoundata(*f.store, back, f.prompt));
    EXPECT_EQ(back.accounts[0].security, "TLS");
    EXPECT_EQ(back.accounts[1].security, "");
    EXPECT_EQ(back.accounts[3].security, "None");
}

// SaveOneAccount takes the 1-based slot number and writes only that account. Slot 1 therefore
// keeps "user1" from WriteSlot, even though the book changed it in memory.
TEST(Accounts, SavingOneAccountLeavesTheOtherSlotsAlone) {
    StoreFixture f;
    PrepareAccountSlots(*f.store);
    WriteSlot(f, 1, "a@x.org", true);
    WriteSlot(f, 2, "b@x.org", true);
    AccountBook book;
    ASSERT_TRUE(GetAccoundata(*f.store, book, f.prompt));
    book.accounts[0].user = "changed in memory only";
    book.accounts[1].user = "saved";
    book.accounts[1].security = "TLS";
    ASSERT_TRUE(SaveOneAccount(*f.store, book, 2));
    EXPECT_EQ(f.store->ReadString(f.Key(Slot(1).c_str()), "User"), "user1");
    EXPECT_EQ(f.store->ReadString(f.Key(Slot(2).c_str()), "User"), "saved");
    EXPECT_EQ(f.store->ReadString(f.Key(Slot(2).c_str()), "Connection Security"), "TLS");
    // Slot 26 lies past the 25 slots, so nothing is written and the call fails.
    EXPECT_FALSE(SaveOneAccount(*f.store, book, 26));
}

// The password of account #1 in a vault, and what the store holds beside it.
class VaultTest : public ::testing::Test {
  protected:
    StoreFixture f;
    MemoryVault vault;
    // The comma and blanks check that the vault and the store keep the password whole, without
    // splitting or trimming it.
    const std::string password = "s3cret, with blanks";

    // The vault is set on the book before GetAccoundata, because the load itself reads vault
    // passwords. Each load is expected to succeed.
    AccountBook Load(PasswordVault* v) {
        AccountBook b;
        b.vault = v;
        EXPECT_TRUE(GetAccoundata(*f.store, b, f.prompt));
        return b;
    }
    store::Key Slot1() { return f.Key(Slot(1).c_str()); }
    // The value must exist: the optional returned by ReadString is dereferenced without a check.
    std::string Stored(const char* name) { return *f.store->ReadString(Slot1(), name); }
    // Saves account #1 as a@x.org with `password`.
    void SaveFirst(PasswordVault* v) {
        // The book is loaded with the same vault it is saved with, so the save decides by that
        // vault where the password goes.
        AccountBook b = Load(v);
        b.accounts[0].full_address = "a@x.org";
        b.accounts[0].post_office = "pop.x.org";
        b.accounts[0].user = "a";
        b.accounts[0].password = password;
        ASSERT_TRUE(SaveAccountdata(*f.store, b));
    }
    // The vault key of account #1 after SaveFirst: slot number, address, server and user. Changing
    // any of these on an account changes the key its entry is stored under.
    static VaultKey KeyA() { return {1, "a@x.org", "pop.x.org", "a"}; }
};

TEST_F(VaultTest, PasswordGoesToTheVaultAndTheStoreKeepsOnlyTheReference) {
    SaveFirst(&vault);
    EXPECT_EQ(Stored("Password"), "");
    EXPECT_EQ(Stored("Password Location"), "keyring");
    EXPECT_EQ(vault.entries.size(), 1u);
    EXPECT_EQ(vault.entries[MemoryVault::Id(KeyA())], password);
    EXPECT_EQ(f.Export().find(ScramblePassword(password)), std::string::npos);

    AccountBook b = Load(&vault);
    EXPECT_EQ(b.accounts[0].password, password);
    EXPECT_FALSE(b.accounts[0].password_unreadable);
    EXPECT_EQ(b.form.password, password);  // the check cycle logs in with it
    // Saved again unchanged, nothing is written to the vault.
    const int writes = vault.writes;
    ASSERT_TRUE(SaveAccountdata(*f.store, b));
    EXPECT_EQ(vault.writes, writes);
    EXPECT_EQ(vault.removals, 0);
}

// When the vault cannot be reached at load, the password loads empty and is marked unreadable. The
// saves that follow must treat that empty password as unread, not cleared, so the store keeps its
// reference and the vault keeps its entry.
TEST_F(VaultTest, AVaultOutOfReachAtLoadLosesNothing) {
    SaveFirst(&vault);
    // Without a keyring (nullptr), or with one that does not answer.
    MemoryVault silent;
    silent.reachable = false;
    for (PasswordVault* v :
         {static_cast<PasswordVault*>(nullptr), static_cast<PasswordVault*>(&silent)}) {
        AccountBook b = Load(v);
        EXPECT_EQ(b.accounts[0].password, "");
        EXPECT_TRUE(b.accounts[0].password_unreadable);
        // The exit writes the accounts back: the reference must survive,
        // also after the account form was shown and saved.
        b.SaveShownAccount(0);
        ASSERT_TRUE(SaveAccountdata(*f.store, b));
        EXPECT_EQ(Stored("Password Location"), "keyring");
        EXPECT_EQ(Stored("Password"), "");
    }
    EXPECT_EQ(vault.entries.size(), 1u);
    // A later load with the working vault still finds the password, proving neither save removed
    // the entry.
    EXPECT_EQ(Load(&vault).accounts[0].password, password);
}

// Each vault here fails the write in a different way: one refuses writes, one cannot be reached,
// and one is absent (nullptr). In every case the save falls back to a scrambled password in the
// store with an empty location, which a load without any vault can read.
TEST_F(VaultTest, AVaultThatRefusesTheWriteLeavesThePasswordScrambledInTheStore) {
    MemoryVault locked;
    locked.refuse_writes = true;
    MemoryVault absent;
    absent.reachable = false;
    for (PasswordVault* v :
         {static_cast<PasswordVault*>(&locked), static_cast<PasswordVault*>(&absent),
          static_cast<PasswordVault*>(nullptr)}) {
        // Each pass saves over the slot written by the pass before it.
        SaveFirst(v);
        EXPECT_EQ(Stored("Password"), ScramblePassword(password));
        EXPECT_EQ(Stored("Password Location"), "");
        EXPECT_EQ(Load(nullptr).accounts[0].password, password);
    }
    // Where a vault takes it later, the next save moves it there.
    AccountBook b = Load(&vault);
    EXPECT_EQ(vault.reads, 0);  // a password in the store needs no vault
    ASSERT_TRUE(SaveAccountdata(*f.store, b));
    EXPECT_EQ(Stored("Password"), "");
    EXPECT_EQ(Stored("Password Location"), "keyring");
    EXPECT_EQ(vault.entries[MemoryVault::Id(KeyA())], password);
}

// Changing the address changes the vault key. The save stores the password under the new key and
// drops the old entry, while the entry of slot 2, which this book does not touch, stays.
TEST_F(VaultTest, ChangedAccountMovesItsEntryAndAClearedPasswordLeavesTheVault) {
    SaveFirst(&vault);
    vault.entries[{2, "b@x.org", "pop.x.org", "b"}] = "other slot";
    AccountBook b = Load(&vault);
    b.accounts[0].full_address = "new@x.org";
    ASSERT_TRUE(SaveAccountdata(*f.store, b));
    ASSERT_EQ(vault.entries.size(), 2u);
    EXPECT_EQ(vault.entries[MemoryVault::Id({1, "new@x.org", "pop.x.org", "a"})], password);
    EXPECT_EQ(Load(&vault).accounts[0].password, password);

    // Clearing the password empties the location and removes slot 1's entry. Because an empty
    // password is an ordinary value here, the next load does not mark it unreadable.
    b = Load(&vault);
    b.accounts[0].password.clear();
    ASSERT_TRUE(SaveAccountdata(*f.store, b));
    EXPECT_EQ(Stored("Password Location"), "");
    EXPECT_EQ(vault.entries.size(), 1u);  // slot 2's entry stays
    EXPECT_FALSE(Load(&vault).accounts[0].password_unreadable);
}

// The store refuses writes of Password Location, so the save fails after the vault may already
// hold the new entry. The old entry under KeyA must still be there, so a load still finds the
// password by whichever key the store names.
TEST_F(VaultTest, OldEntriesGoOnlyAfterTheStoreTookTheNewReference) {
    SaveFirst(&vault);
    AccountBook b = Load(&vault);
    b.accounts[0].full_address = "new@x.org";
    f.RefuseWritesOf("Password Location");
    EXPECT_FALSE(SaveAccountdata(*f.store, b));
    // Whichever key the store now names, its entry is there.
    EXPECT_EQ(vault.entries.count(MemoryVault::Id(KeyA())), 1u);
    EXPECT_EQ(Load(&vault).accounts[0].password, password);
}

// WriteSlot stores a scrambled Password, and a stale keyring reference is added beside it.
TEST_F(VaultTest, StoresWrittenByOtherProgramsKeepWorking) {
    PrepareAccountSlots(*f.store);
    WriteSlot(f, 1, "a@x.org", true, "0", "typed in the wizard");
    // A password written by a program that knows nothing of the keyring wins
    // over a reference left from before.
    ASSERT_TRUE(f.store->WriteString(Slot1(), "Password Location", "keyring"));
    // This key uses the server and user that WriteSlot derives, so it matches slot 1 exactly. The
    // test therefore shows the store's own password is preferred, not that the vault lookup failed
    // to match.
    vault.entries[MemoryVault::Id({1, "a@x.org", "pop.a@x.org", "user1"})] = "old";
    EXPECT_EQ(Load(&vault).accounts[0].password, "typed in the wizard");
    // A place this program does not know is kept as it is.
    ASSERT_TRUE(f.store->WriteString(Slot1(), "Password", ""));
    ASSERT_TRUE(f.store->WriteString(Slot1(), "Password Location", "elsewhere"));
    AccountBook b = Load(&vault);
    EXPECT_TRUE(b.accounts[0].password_unreadable);
    ASSERT_TRUE(SaveAccountdata(*f.store, b));
    EXPECT_EQ(Stored("Password Location"), "elsewhere");
}

// Three slots cover the calling texts "-1", the empty text and "False", with Checked true, false
// and true. SetUp loads the book, so tab 0 is already shown when each test starts.
class FormTest : public ::testing::Test {
  protected:
    StoreFixture f;
    AccountBook book;
    void SetUp() override {
        PrepareAccountSlots(*f.store);
        WriteSlot(f, 1, "a@x.org", true, "-1");
        WriteSlot(f, 2, "b@x.org", false, "");  // nobody chose whether to call
        WriteSlot(f, 3, "c@x.org", true, "False");
        ASSERT_TRUE(GetAccoundata(*f.store, book, f.prompt));
    }
};

TEST_F(FormTest, ShowingAnAccountFillsTheFormWhateverItsCallClientText) {
    EXPECT_EQ(book.form.full_address, "a@x.org");
    EXPECT_TRUE(book.form.call_client);
    // An empty or unreadable "Email Called" only means "don't call": the
    // account still offers its server, so the check cycle visits it.
    book.accounts[2].email_called = "maybe";
    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        // call_client is set to true before each show, so the false that follows proves
        // ShowAccount wrote it.
        book.form.call_client = true;
        book.ShowAccount(tab, f.prompt);
        EXPECT_EQ(book.form.full_address, tab == 1 ? "b@x.org" : "c@x.org");
        EXPECT_EQ(book.form.post_office, book.accounts[tab].post_office);
        EXPECT_EQ(book.form.user, "user" + std::to_string(tab + 1));
        EXPECT_EQ(book.form.password, "pw");
        EXPECT_EQ(book.form.emailer, "Thunderbird");
        EXPECT_FALSE(book.form.call_client);
        EXPECT_EQ(book.shown_tab, tab);
    }
    // A tab without an account shows an empty form.
    book.accounts.resize(3);
    book.ShowAccount(7, f.prompt);
    EXPECT_EQ(book.form.post_office, "");
}

// No runs before Yes, so the Yes pass starts from an account that still holds its loaded "-1".
// When Yes copies the form's cleared call_client back, email_called becomes "0".
TEST_F(FormTest, EditedFormIsOfferedForSavingOnTabChange) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        book.ShowAccount(0, f.prompt);
        book.MarkEdited();
        book.form.post_office = "changed.example.org";
        book.form.call_client = false;
        f.prompt.answers = {answer};
        const std::size_t before = f.prompt.shown.size();
        book.ShowAccount(2, f.prompt);
        ASSERT_EQ(f.prompt.shown.size(), before + 1);
        EXPECT_EQ(f.prompt.shown.back().text, "Save account as it has been edited?");
        // The edit mark is cleared whether the answer was Yes or No.
        EXPECT_FALSE(book.edited);
        const bool saved = answer == Answer::Yes;
        EXPECT_EQ(book.accounts[0].post_office == "changed.example.org", saved);
        EXPECT_EQ(book.accounts[0].email_called, saved ? "0" : "-1");
    }
    // Without an edit no question is asked.
    const std::size_t before = f.prompt.shown.size();
    book.ShowAccount(0, f.prompt);
    EXPECT_EQ(f.prompt.shown.size(), before);
}

// Whatever way the user changes the form marks it edited, so a tab change
// offers to keep it; only a tab change, a save or the question clears the
// mark, and a refresh that changes nothing does not set it.
TEST_F(FormTest, EveryEditOfTheUserMarksTheFormEdited) {
    // Each case edits a copy of the form and hands it to EditForm, which marks the form edited
    // only when the copy differs from the current form.
    struct Case {
        const char* what;
        std::function<void(AccountForm&)> edit;
        bool edited;
    };
    const Case cases[] = {
        {"typing into the address", [](AccountForm& f) { f.full_address += "x"; }, true},
        {"typing into the server", [](AccountForm& f) { f.post_office = "pop.y.org"; }, true},
        {"typing into the user", [](AccountForm& f) { f.user.clear(); }, true},
        {"typing the password", [](AccountForm& f) { f.password = "new pw"; }, true},
        {"choosing a client", [](AccountForm& f) { f.emailer = "Evolution"; }, true},
        {"unticking call client", [](AccountForm& f) { f.call_client = false; }, true},
        {"choosing a security", [](AccountForm& f) { f.security = "TLS"; }, true},
        {"a refresh with the same text", [](AccountForm&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book.ShowAccount(0, f.prompt);
        ASSERT_FALSE(book.edited);
        // An unchanged copy stands for a refresh that writes the same text into the fields, which
        // must not set the mark.
        AccountForm changed = book.form;
        c.edit(changed);
        book.EditForm(changed);
        EXPECT_EQ(book.edited, c.edited);
        EXPECT_EQ(book.form, changed);
        // The tab change asks only after an edit and keeps it on Yes.
        f.prompt.answers = {Answer::Yes};
        const std::size_t before = f.prompt.shown.size();
        book.ShowAccount(1, f.prompt);
        EXPECT_EQ(f.prompt.shown.size(), before + (c.edited ? 1 : 0));
        EXPECT_FALSE(book.edited);
        const Account& a = book.accounts[0];
        // After the Yes answer, account 0 rebuilt as a form must equal the edited copy. In the
        // refresh case it equals the unchanged form.
        EXPECT_EQ(AccountForm({a.full_address, a.post_office, a.user, a.password, a.emailer,
                               a.CallClient(), a.security}),
                  changed);
        // Clearing the queue leaves the prompt with no answers for the steps after the loop.
        f.prompt.answers.clear();
    }
    // Saving clears the mark; with nobody to ask, a tab change keeps the edit.
    book.ShowAccount(3, f.prompt);
    AccountForm typed = book.form;
    typed.full_address = "typed@x.org";
    book.EditForm(typed);
    // The first edit reaches accounts[3] through this save, and the second reaches it through the
    // tab change at 434.
    book.SaveShownAccount(3);
    EXPECT_FALSE(book.edited);
    typed.user = "typed";
    book.EditForm(typed);
    book.ShowAccount(4, f.prompt);
    EXPECT_EQ(book.accounts[3].user, "typed");
    EXPECT_EQ(book.accounts[3].full_address, "typed@x.org");
}

// Of eleven profiles, only the first nine get Ctrl+F1 to Ctrl+F9, and only in the file menu. In
// both menus the entry matching profile_box ("P10", index 9) is checked.
TEST(ProfileMenu, FirstNineProfilesOfTheFileMenuGetShortcutsAndTheBoxIsChecked) {
    AccountBook book;
    for (int i = 1; i <= 11; ++i) book.profiles.push_back("P" + std::to_string(i));
    book.profile_box = "P10";
    const auto file = ProfileMenu(book, ProfileMenuPlace::FileMenu);
    const auto tray = ProfileMenu(book, ProfileMenuPlace::TrayMenu);
    ASSERT_EQ(file.size(), 11u);
    ASSERT_EQ(tray.size(), 11u);
    for (std::size_t i = 0; i < file.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file[i].caption, book.profiles[i]);
        EXPECT_EQ(file[i].shortcut, i < 9 ? "Ctrl+F" + std::to_string(i + 1) : "");
        EXPECT_EQ(tray[i].shortcut, "");
        EXPECT_EQ(file[i].checked, i == 9);
        EXPECT_EQ(tray[i].checked, i == 9);
    }
}

// The account page's "included" tick: a tick of the profile entry where the
// check list shows the account (the profile is written at once), else the
// account's own flag.
TEST_F(FormTest, IncludingAnAccountTicksItsProfileEntryWhereThereIsOne) {
    book.profile_box = "Evening";
    // "10" builds two profile entries, for accounts 1 and 2, with the first ticked.
    book.InterpretProfileSeq("10");
    // SetIncluded takes the 1-based account number, so 2 ticks profile_checks[1], sets the
    // account's flag and writes the sequence "11" under "Evening" at once.
    EXPECT_TRUE(book.SetIncluded(2, true, f.store.get()));
    EXPECT_TRUE(book.profile_checks[1].ticked);
    EXPECT_TRUE(book.accounts[1].included);
    EXPECT_EQ(f.store->ReadString(f.Key(kProfilesKey), "Evening"), "11");
    // Account 3 is beyond the list: only its flag changes.
    EXPECT_TRUE(book.SetIncluded(3, false, f.store.get()));
    EXPECT_FALSE(book.accounts[2].included);
    EXPECT_EQ(book.profile_checks.size(), 2u);
    EXPECT_EQ(f.store->ReadString(f.Key(kProfilesKey), "Evening"), "11");
    // Account 40 lies beyond the table, so nothing changes and the call fails.
    EXPECT_FALSE(book.SetIncluded(40, true, f.store.get()));
}

TEST_F(FormTest, SaveCurrentAccountStoresTheFormAndRelabelsTheProfileList) {
    book.InterpretProfileSeq("101");
    book.ShowAccount(1, f.prompt);
    book.form.full_address = "new@x.org";
    book.form.call_client = true;
    book.MarkEdited();
    book.SaveShownAccount(1);
    EXPECT_FALSE(book.edited);
    EXPECT_EQ(book.accounts[1].full_address, "new@x.org");
    EXPECT_EQ(book.accounts[1].email_called, "-1");
    ASSERT_EQ(book.profile_checks.size(), 3u);
    EXPECT_EQ(book.profile_checks[1].label, " [new@x.org]");
    // A tab without an account stores nothing.
    book.accounts.resize(3);
    // Tab 10 lies past the three accounts, so no account is added or filled.
    book.SaveShownAccount(10);
    EXPECT_EQ(book.accounts.size(), 3u);
    // Choosing a profile brings the numbers back.
    book.InterpretProfileSeq("1");
    EXPECT_EQ(book.profile_checks[0].label, "#1 [a@x.org]");
}

// Each character of a sequence stands for the account in the same position and yields one profile
// entry. Accounts past the end of the sequence keep their flags, as the "1" case shows for account
// 2.
TEST_F(FormTest, ProfileSequences) {
    struct Case {
        const char* sequence;
        std::vector<std::string> labels;
        std::vector<bool> included;  // of the first three accounts afterwards
    };
    const Case cases[] = {
        {"010", {"#1 [a@x.org]", "#2 [b@x.org]", "#3 [c@x.org]"}, {false, true, false}},
        {"1", {"#1 [a@x.org]"}, {true, true, false}},  // shorter: only the first account changes
        {"x1", {"#1 [a@x.org]", "#2 [b@x.org]"}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        book.accounts[0].included = false;
        book.accounts[1].included = true;
        book.accounts[2].included = false;
        book.InterpretProfileSeq(c.sequence);
        std::vector<std::string> labels;
        for (const auto& e : book.profile_checks) labels.push_back(e.label);
        EXPECT_EQ(labels, c.labels);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(book.accounts[i].included, c.included[i]);
    }
    // Characters past the table are passed over.
    book.accounts.resize(2);
    book.InterpretProfileSeq("1111");
    EXPECT_EQ(book.profile_checks.size(), 2u);
}

// A cancel or an empty name adds nothing. A name equal to an existing one apart from letter case
// is refused with a message, and a new name is appended and selected.
TEST_F(FormTest, NewProfile) {
    book.profiles = {"Standard Profile (can't be deleted)", "Work"};
    struct Case {
        std::optional<std::string> input;
        bool added;
        bool refused;
    };
    const Case cases[] = {
        {std::nullopt, false, false},  // cancelled
        {"", false, false},
        {"WORK", false, true},  // differs only in letter case
        {"Home", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.value_or("<cancel>"));
        f.prompt.shown.clear();
        // The queued input answers the name dialog, and nullopt stands for Cancel.
        f.prompt.inputs = {c.input};
        EXPECT_EQ(book.NewProfile(f.prompt), c.added);
        ASSERT_GE(f.prompt.shown.size(), 1u);
        EXPECT_EQ(f.prompt.shown[0].caption, "Orvel - New Profile");
        EXPECT_EQ(f.prompt.shown[0].text, "Please enter profile name");
        // Count tallies the shown entries of kind "message", so only the refusal shows one beside
        // the input dialog.
        EXPECT_EQ(f.prompt.Count("message"), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(f.prompt.shown.back().text,
                      "Profile already exists. Please choose a new name!");
        }
    }
    EXPECT_EQ(book.profiles.back(), "Home");
    EXPECT_EQ(book.profile_box, "Home");
    // After a new profile is added, there is one entry per account, and all of them start
    // unticked.
    ASSERT_EQ(book.profile_checks.size(), book.accounts.size());
    EXPECT_EQ(book.profile_checks[2].label, "#3 [c@x.org]");
    EXPECT_FALSE(book.profile_checks[0].ticked);
    // Not stored until saved.
    EXPECT_FALSE(f.store->GetValue(f.Key(kProfilesKey), "Home"));
}

TEST_F(FormTest, TickingAnEntryWritesTheProfileAtOnce) {
    book.profile_box = "Never saved";
    book.InterpretProfileSeq("000");
    // The entry index is 0-based, so 1 ticks account 2. The sequence "010" is written at once
    // under a profile name that was never saved before.
    ASSERT_TRUE(book.TickProfileEntry(1, true, *f.store));
    EXPECT_EQ(f.store->ReadString(f.Key(kProfilesKey), "Never saved"), "010");
    EXPECT_TRUE(book.accounts[1].included);
    EXPECT_FALSE(book.accounts[0].included);
}

TEST_F(FormTest, ChangesAreAnnouncedByPart) {
    struct Recorder : AccountsObserver {
        std::vector<AccountsPart> parts;
        void AccountsChanged(AccountsPart part) override { parts.push_back(part); }
        bool Saw(AccountsPart p) const {
            return std::find(parts.begin(), parts.end(), p) != parts.end();
        }
    } rec;
    book.SetObserver(&rec);
    // Changing tabs with nothing edited tells only the Form part.
    book.ShowAccount(2, f.prompt);  // a tab change, nothing edited
    EXPECT_EQ(rec.parts, (std::vector<AccountsPart>{AccountsPart::Form}));

    rec.parts.clear();
    book.form.user = "edited";
    // The saved address appears in the profile labels, so the save tells Profiles as well as
    // Table.
    book.SaveShownAccount(2);
    EXPECT_TRUE(rec.Saw(AccountsPart::Table));
    EXPECT_TRUE(rec.Saw(AccountsPart::Profiles)) << "the profile entries show the address";

    book.InterpretProfileSeq("000");
    rec.parts.clear();
    ASSERT_TRUE(book.TickProfileEntry(1, true, *f.store));
    EXPECT_TRUE(rec.Saw(AccountsPart::Profiles));
    EXPECT_TRUE(rec.Saw(AccountsPart::Table)) << "the included flags follow the profile";

    rec.parts.clear();
    // After the observer is detached, a tab change tells no one.
    book.SetObserver(nullptr);
    book.ShowAccount(0, f.prompt);
    EXPECT_FALSE(rec.Saw(AccountsPart::Form)) << "a detached observer hears nothing";
}

TEST_F(FormTest, DeleteAndApplyProfiles) {
    const auto key = f.Key(kProfilesKey);
    ASSERT_TRUE(f.store->WriteString(key, "First", "100"));
    ASSERT_TRUE(f.store->WriteString(key, "Second", "011"));
    ASSERT_TRUE(f.store->WriteString(key, "Third", ""));
    ASSERT_TRUE(f.store->WriteString(f.Key(kSettingsKey), "Current Account", "Second"));
    AccountBook b;
    // At load, Current Account "Second" applies its sequence "011": account 1 is excluded and
    // accounts 2 and 3 are included. Deleting is enabled because "Second" is not the first
    // profile.
    GetAccoundata(*f.store, b, f.prompt);
    EXPECT_EQ(b.profiles, (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(b.profile_in_force, "Second");
    EXPECT_EQ(b.ProfileCaption(), "Current Profile: Second");
    EXPECT_TRUE(b.delete_profile_enabled);
    EXPECT_FALSE(b.accounts[0].included);
    EXPECT_TRUE(b.accounts[2].included);

    // An empty sequence changes nothing.
    ASSERT_TRUE(b.UseProfile("Third", *f.store));
    EXPECT_EQ(b.profile_in_force, "Second");

    ASSERT_TRUE(b.UseProfile("first", *f.store));  // the box matches without regard to case
    EXPECT_FALSE(b.delete_profile_enabled);
    // The first profile in the list cannot be deleted, so the call fails and all three stay.
    EXPECT_FALSE(b.DeleteProfile(*f.store));  // the first profile stays
    EXPECT_EQ(b.profiles.size(), 3u);

    b.UseProfile("Second", *f.store);
    // Deleting removes the value from the store, then selects and applies the first profile, whose
    // "100" includes account 1 again.
    EXPECT_TRUE(b.DeleteProfile(*f.store));
    EXPECT_EQ(b.profiles, (std::vector<std::string>{"First", "Third"}));
    EXPECT_FALSE(f.store->GetValue(key, "Second"));
    EXPECT_EQ(b.profile_box, "First");  // the first profile is selected and applied
    EXPECT_EQ(b.profile_in_force, "First");
    EXPECT_TRUE(b.accounts[0].included);
    EXPECT_FALSE(b.delete_profile_enabled);
}

// Every change of the book reaches its observer, after the change; a call
// that changes nothing tells nothing.
TEST_F(FormTest, EveryChangeOfTheBookIsTold) {
    using Part = AccountsPart;
    struct Case {
        const char* what;
        std::function<void(AccountBook&)> change;
        std::vector<Part> told;
    };
    // Copies the account with the given 1-based number, edits the copy, and hands it back through
    // SetAccount, returning whether the book took it.
    auto edited = [](AccountBook& b, int number, auto edit) {
        Account a = *b.FindAccount(number);
        edit(a);
        return b.SetAccount(a);
    };
    const Case cases[] = {
        {"set a field",
         [&](AccountBook& b) { EXPECT_TRUE(edited(b, 2, [](Account& a) { a.user = "someone"; })); },
         {Part::Table}},
        {"include",
         [&](AccountBook& b) { EXPECT_TRUE(edited(b, 2, [](Account& a) { a.included = true; })); },
         {Part::Table}},
        {"add into a free slot",
         [](AccountBook& b) {
             Account a;
             // Slot 4 is free in this fixture, since SetUp wrote only slots 1 to 3.
             a.number = 4;
             a.full_address = "d@x.org";
             EXPECT_TRUE(b.SetAccount(a));
         },
         {Part::Table}},
        {"a slot the table lacks",
         [](AccountBook& b) {
             Account a;
             a.number = 40;
             EXPECT_FALSE(b.SetAccount(a));
             EXPECT_FALSE(b.FreeAccount(40));
         },
         {}},
        {"remove", [](AccountBook& b) { EXPECT_TRUE(b.FreeAccount(1)); }, {Part::Table}},
        {"mark the form edited",
         [](AccountBook& b) {
             b.MarkEdited();
             // A second mark on an already edited form tells nothing, so only one Form notice is
             // expected.
             b.MarkEdited();  // already edited
         },
         {Part::Form}},
        {"activate a profile",
         [&](AccountBook& b) { EXPECT_TRUE(b.UseProfile("Evening", *f.store)); },
         {Part::Table, Part::Profiles}},
    };
    // The "Evening" profile is written before the loop, so each case's fresh load finds it.
    ASSERT_TRUE(f.store->WriteString(f.Key(kProfilesKey), "Evening", "010"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccountBook b;
        // Each case starts from its own freshly loaded book, so notices from one case cannot leak
        // into the next.
        ASSERT_TRUE(GetAccoundata(*f.store, b, f.prompt));
        struct Recorder : AccountsObserver {
            const AccountBook& book;
            std::vector<Part> parts;
            std::vector<std::string> users;  // slot 2's user when told
            explicit Recorder(const AccountBook& b) : book(b) {}
            void AccountsChanged(Part part) override {
                parts.push_back(part);
                // Recording slot 2's user at each notice lets the loop at 700 prove the observer
                // is told only after the change has taken effect.
                users.push_back(book.accounts[1].user);
            }
        } rec(b);
        b.SetObserver(&rec);
        c.change(b);
        // The observer is detached before rec goes out of scope, so the book never calls a
        // destroyed recorder.
        b.SetObserver(nullptr);
        EXPECT_EQ(rec.parts, c.told);
        for (const std::string& user : rec.users) EXPECT_EQ(user, b.accounts[1].user);
    }
}

// Removing an account frees its slot for `account add`, and keeps where its
// password was so the save can take it out of the keyring.
TEST_F(FormTest, ARemovedAccountLeavesAFreeSlot) {
    // The keyring location is set first, so the test can check that freeing the account keeps it.
    book.accounts[0].password_location = kKeyringLocation;
    ASSERT_TRUE(book.FreeAccount(1));
    const Account& a = book.accounts[0];
    EXPECT_TRUE(a.Free());
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.user, "");
    EXPECT_EQ(a.password, "");
    EXPECT_FALSE(a.included);
    // A freed slot reads as not calling, with "0", as a slot from a fresh store does.
    EXPECT_EQ(a.email_called, "0");
    EXPECT_EQ(a.password_location, kKeyringLocation);
}

}  // namespace
}  // namespace orvel::config
