#include "config/accounts.hpp"

#include <gtest/gtest.h>

#include "config/password.hpp"
#include "config_fixture.hpp"

namespace orvel::config {
namespace {

using test_support::StoreFixture;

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

TEST(CallClientText, Readings) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    const Case cases[] = {
        {"-1", true},         {"1", true},          {"42", true},       {"0", false},
        {"-0", false},        {"000", false},       {"True", true},     {"tRUE", true},
        {"False", false},     {"FALSE", false},     {"", std::nullopt}, {"yes", std::nullopt},
        {" 1", std::nullopt}, {"1x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadCallClientText(c.text), c.value) << c.text;
}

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
    ASSERT_TRUE(book.SaveProfile(*f.store));
    EXPECT_EQ(f.store->ReadString(f.Key(kProfilesKey), kStandardProfile), "10");
    EXPECT_FALSE(f.store->GetValue(f.Key(kProfilesKey), ""));
}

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
        EXPECT_FALSE(book.accounts[i].CallClient());
    }
    // Shown, the imported account offers its server to the check cycle.
    book.ShowAccount(2, f.prompt);
    EXPECT_EQ(book.form.post_office, "pop.x.org");
    // Tab "#1" is shown after the load.
    AccountBook fresh;
    GetAccoundata(*f.store, fresh, f.prompt);
    EXPECT_EQ(fresh.form.full_address, "key@example.org");
}

TEST(Accounts, WrongKindEndsTheLoadKeepingWhatWasRead) {
    StoreFixture f;
    PrepareAccountSlots(*f.store);
    WriteSlot(f, 1, "a@x.org", true);
    WriteSlot(f, 2, "b@x.org", true);
    WriteSlot(f, 3, "c@x.org", true);
    ASSERT_TRUE(f.store->WriteString(f.Key(Slot(2).c_str()), "Checked", "1"));
    ASSERT_TRUE(f.store->WriteString(f.Key(kProfilesKey), "Work", "111"));
    ASSERT_TRUE(f.store->WriteString(f.Key(kSettingsKey), "Current Account", "Work"));

    AccountBook book;
    EXPECT_FALSE(GetAccoundata(*f.store, book, f.prompt));
    EXPECT_EQ(f.prompt.shown.size(), 0u);  // no message for accounts
    ASSERT_EQ(book.accounts.size(), 2u);
    EXPECT_TRUE(book.accounts[0].included);
    EXPECT_EQ(book.accounts[1].full_address, "b@x.org");  // strings already read stay
    EXPECT_EQ(book.accounts[1].password, "pw");
    EXPECT_FALSE(book.accounts[1].included);
    EXPECT_TRUE(book.profiles.empty());
    EXPECT_EQ(book.profile_box, kStandardProfile);
    EXPECT_EQ(book.form.full_address, "a@x.org");  // steps after the failure still ran
}

TEST(Accounts, SavedSlotsReadBackWithPasswordsScrambled) {
    StoreFixture f;
    AccountBook book;
    GetAccoundata(*f.store, book, f.prompt);
    book.accounts[0].full_address = "me@example.org";
    book.accounts[0].password = "p";
    book.accounts[0].email_called = "-1";
    book.accounts[0].included = true;
    book.accounts[4].password = std::string("\xff\x00\x80 \"\\", 6);
    ASSERT_TRUE(SaveAccountdata(*f.store, book));

    const auto slot1 = f.Key(Slot(1).c_str());
    std::vector<std::string> names;
    for (const auto& v : f.store->Values(slot1)) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Full Address", "Post Office", "User", "Password",
                                               "Emailer", "Checked", "Email Called"}));
    EXPECT_NE(f.store->ReadString(slot1, "Password"), "p");

    AccountBook back;
    EXPECT_TRUE(GetAccoundata(*f.store, back, f.prompt));
    EXPECT_EQ(back.accounts[0].full_address, "me@example.org");
    EXPECT_EQ(back.accounts[0].password, "p");
    EXPECT_TRUE(back.accounts[0].CallClient());
    EXPECT_TRUE(back.accounts[0].included);
    EXPECT_EQ(back.accounts[4].password, book.accounts[4].password);
}

class FormTest : public ::testing::Test {
  protected:
    StoreFixture f;
    AccountBook book;
    void SetUp() override {
        PrepareAccountSlots(*f.store);
        WriteSlot(f, 1, "a@x.org", true, "-1");
        WriteSlot(f, 2, "b@x.org", false, "");  // unreadable call-client text
        WriteSlot(f, 3, "c@x.org", true, "False");
        ASSERT_TRUE(GetAccoundata(*f.store, book, f.prompt));
    }
};

TEST_F(FormTest, ShowingAnAccountFillsOrClearsTheForm) {
    EXPECT_EQ(book.form.full_address, "a@x.org");
    EXPECT_TRUE(book.form.call_client);
    book.ShowAccount(1, f.prompt);  // "Email Called" empty: nothing to log in with
    EXPECT_EQ(book.form.full_address, "");
    EXPECT_EQ(book.form.post_office, "");
    EXPECT_EQ(book.form.password, "");
    book.ShowAccount(2, f.prompt);
    EXPECT_EQ(book.form.user, "user3");
    EXPECT_FALSE(book.form.call_client);
    EXPECT_EQ(book.shown_tab, 2);
}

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
    book.SaveShownAccount(10);
    EXPECT_EQ(book.accounts.size(), 3u);
    // Choosing a profile brings the numbers back.
    book.InterpretProfileSeq("1");
    EXPECT_EQ(book.profile_checks[0].label, "#1 [a@x.org]");
}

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
        f.prompt.inputs = {c.input};
        EXPECT_EQ(book.NewProfile(f.prompt), c.added);
        ASSERT_GE(f.prompt.shown.size(), 1u);
        EXPECT_EQ(f.prompt.shown[0].caption, "Orvel - New Profile");
        EXPECT_EQ(f.prompt.shown[0].text, "Please enter profile name");
        EXPECT_EQ(f.prompt.Count("message"), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(f.prompt.shown.back().text,
                      "Profile already exists. Please choose a new name!");
        }
    }
    EXPECT_EQ(book.profiles.back(), "Home");
    EXPECT_EQ(book.profile_box, "Home");
    ASSERT_EQ(book.profile_checks.size(), book.accounts.size());
    EXPECT_EQ(book.profile_checks[2].label, "#3 [c@x.org]");
    EXPECT_FALSE(book.profile_checks[0].ticked);
    // Not stored until saved.
    EXPECT_FALSE(f.store->GetValue(f.Key(kProfilesKey), "Home"));
}

TEST_F(FormTest, TickingAnEntryWritesTheProfileAtOnce) {
    book.profile_box = "Never saved";
    book.InterpretProfileSeq("000");
    ASSERT_TRUE(book.TickProfileEntry(1, true, *f.store));
    EXPECT_EQ(f.store->ReadString(f.Key(kProfilesKey), "Never saved"), "010");
    EXPECT_TRUE(book.accounts[1].included);
    EXPECT_FALSE(book.accounts[0].included);
}

TEST_F(FormTest, DeleteAndApplyProfiles) {
    const auto key = f.Key(kProfilesKey);
    ASSERT_TRUE(f.store->WriteString(key, "First", "100"));
    ASSERT_TRUE(f.store->WriteString(key, "Second", "011"));
    ASSERT_TRUE(f.store->WriteString(key, "Third", ""));
    ASSERT_TRUE(f.store->WriteString(f.Key(kSettingsKey), "Current Account", "Second"));
    AccountBook b;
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
    EXPECT_FALSE(b.DeleteProfile(*f.store));  // the first profile stays
    EXPECT_EQ(b.profiles.size(), 3u);

    b.UseProfile("Second", *f.store);
    EXPECT_TRUE(b.DeleteProfile(*f.store));
    EXPECT_EQ(b.profiles, (std::vector<std::string>{"First", "Third"}));
    EXPECT_FALSE(f.store->GetValue(key, "Second"));
    EXPECT_EQ(b.profile_box, "First");  // the first profile is selected and applied
    EXPECT_EQ(b.profile_in_force, "First");
    EXPECT_TRUE(b.accounts[0].included);
    EXPECT_FALSE(b.delete_profile_enabled);
}

}  // namespace
}  // namespace orvel::config
