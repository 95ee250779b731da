// The wizard's rules without its window: the page sequence and buttons, the
// copies at "&Next >>", the fields that must never be saved as values, and
// the save that writes the store in one transaction and the override-protect
// entries to orvel's merge file.
#include "setup/wizard_model.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/accounts.hpp"
#include "config/config_fixture.hpp"
#include "config/options_io.hpp"
#include "config/password.hpp"
#include "lists/list_file.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel::setup {
namespace {

namespace fs = std::filesystem;
using config::test_support::StoreFixture;

// Security defaults to empty, so rows without it can leave it out.
ImportedAccount Row(std::string address, std::string server, std::string user, std::string origin,
                    std::string security = {}) {
    return {std::move(address), std::move(server), std::move(user), std::move(origin),
            std::move(security)};
}

// Two desktop-client rows and two Windows rows; the second desktop row and
// the second Windows row share an address.
ImportResult FourRows() {
    ImportResult r;
    // The second row and the fourth share bob's address. This lets the save tests show that a
    // ticked row duplicating the key account is skipped.
    r.rows = {Row("ann@home.example", "pop.home.example:1110", "ann", kDesktopClientOrigin),
              Row("bob@work.example", "mail.work.example", "bob", kDesktopClientOrigin, "STARTTLS"),
              Row("dan@winhome.example", "pop.winhome.example", "dan", kWindowsAccountsOrigin),
              Row("bob@work.example", "mail.work.example", "bob", kWindowsAccountsOrigin, "TLS")};
    // Only the desktop-client addresses get mailto entries; these two are added to the model's
    // override-protect list.
    r.mailtoEntries = {"mailto:ann@home.example", "mailto:bob@work.example"};
    return r;
}

// Adds to StoreFixture an app folder for the merge file, plus helpers that read account slots back
// from the store.
struct WizardFixture : StoreFixture {
    std::string folder = test::FreshFolder("app");

    std::vector<std::string> Slots() { return store->SubKeyNames(Key(config::kAccountsKey)); }
    std::string Slot(int n, const char* value) {
        // Slots are subkeys named "#" plus the number under the accounts key. A missing value
        // reads as "?", so absence differs from an empty string.
        const std::string path = std::string(config::kAccountsKey) + "\\#" + std::to_string(n);
        return store->ReadString(Key(path.c_str()), value).value_or("?");
    }
    StringList MergeFile() {
        StringList entries;
        // The read result is ignored, so a missing merge file gives an empty list.
        ReadListFile(folder + "AddTect.orvel", entries);
        return entries;
    }
};

TEST(WizardModel, PagesButtonsHintsAndPictures) {
    WizardModel none({}, {});
    // Without imported rows the Import page is left out: 11 pages, starting at KeyAccount. With
    // rows there are 12, starting at Import.
    ASSERT_EQ(none.Sequence().size(), 11u);
    EXPECT_EQ(none.Current(), WizardPage::KeyAccount);
    WizardModel w(FourRows(), {"Thunderbird", "Evolution"});
    ASSERT_EQ(w.Sequence().size(), 12u);
    EXPECT_EQ(w.Current(), WizardPage::Import);
    EXPECT_EQ(std::string(w.Hint()).substr(0, 42), "The Wizard has detected several email acco");
    // The first detected client name becomes the key account's emailer.
    EXPECT_EQ(w.key.emailer, "Thunderbird");
    EXPECT_FALSE(w.PreviousEnabled());
    EXPECT_TRUE(w.NextEnabled());
    int pictureTwo = 0;
    // Starting at index 1, each Next must advance exactly one page.
    for (std::size_t i = 1; i < w.Sequence().size(); ++i) {
        w.Next();
        EXPECT_EQ(w.CurrentIndex(), i);
        EXPECT_TRUE(w.PreviousEnabled());
        // The bool adds as 0 or 1, so the total counts the pages showing picture 2.
        pictureTwo += w.Picture() == 2;
        const bool silent =
            w.Current() == WizardPage::Philosophy || w.Current() == WizardPage::ProtectAnywhere;
        EXPECT_EQ(std::string(w.Hint()).empty(), silent);
    }
    EXPECT_EQ(pictureTwo, 1);
    EXPECT_EQ(w.Current(), WizardPage::Final);
    EXPECT_FALSE(w.NextEnabled());
    w.Next();  // the last page stays
    EXPECT_EQ(w.Current(), WizardPage::Final);
    // Twenty calls are more than the 12 pages, showing that Previous stops at the first page.
    for (std::size_t i = 0; i < 20; ++i) w.Previous();
    EXPECT_EQ(w.Current(), WizardPage::Import);
    EXPECT_FALSE(w.PreviousEnabled());
    // The starting ticks: everything but the last filter option.
    EXPECT_EQ(w.alphabets, std::vector<bool>(12, true));
    EXPECT_EQ(w.topics, std::vector<bool>(6, true));
    EXPECT_EQ(w.filterOptions, (std::vector<bool>{true, true, true, true, true, true, false}));
}

// At each Next, the first ticked row in list order overwrites address, server, user and security;
// the password is never touched.
TEST(WizardModel, TheFirstTickedRowFillsTheKeyAccountAtEveryNext) {
    WizardModel w(FourRows(), {});
    w.Next();
    EXPECT_EQ(w.key.address, "");  // nothing ticked: the fields keep their state
    w.Previous();
    // Row 1 is bob's desktop-client row, so its STARTTLS comes along.
    w.SetTicked(1, true);
    w.Next();
    EXPECT_EQ(w.key.address, "bob@work.example");
    EXPECT_EQ(w.key.server, "mail.work.example");
    EXPECT_EQ(w.key.user, "bob");
    EXPECT_EQ(w.key.security, "STARTTLS");
    w.key.user = "typed by hand";
    w.key.password = "secret";
    w.Previous();
    EXPECT_EQ(w.key.user, "typed by hand");  // "<< &Previous" copies nothing
    w.Next();
    EXPECT_EQ(w.key.user, "bob");  // replaced while a row is ticked
    EXPECT_EQ(w.key.password, "secret");
    // With row 0 ticked as well, ann's row comes first and replaces bob.
    w.SetTicked(0, true);
    w.Next();
    EXPECT_EQ(w.key.address, "ann@home.example");
}

// While the SMTP field is empty it mirrors key.server at each Next. SetSmtp with text pins it, and
// SetSmtp("") frees it again.
TEST(WizardModel, TheSmtpFieldFollowsThePopServerUntilTheUserTypesThere) {
    WizardModel w({}, {});
    w.key.server = "pop.one.example";
    w.Next();
    EXPECT_EQ(w.Smtp(), "pop.one.example");
    w.key.server = "pop.two.example";
    w.Next();
    EXPECT_EQ(w.Smtp(), "pop.two.example");
    w.SetSmtp("smtp.mine.example");
    w.key.server = "pop.three.example";
    w.Next();
    // Two copies in a row leave the pinned value alone.
    w.Next();
    EXPECT_EQ(w.Smtp(), "smtp.mine.example");
    w.SetSmtp("");  // emptied: it follows again
    w.Next();
    EXPECT_EQ(w.Smtp(), "pop.three.example");
}

// Entries are compared without case, empty text and the sample text are refused, and the list
// stays sorted without case.
TEST(WizardModel, OverrideProtectListTakesEachEntryOnce) {
    WizardModel w(FourRows(), {});
    const std::size_t start = w.Overtect().size();
    EXPECT_EQ(start, 11u);  // nine newsletters and the two mailto: entries
    EXPECT_TRUE(w.AddOvertect("Acme Supplies"));
    // This differs from the entry above only in case, so it counts as a duplicate.
    EXPECT_FALSE(w.AddOvertect("ACME supplies"));
    EXPECT_FALSE(w.AddOvertect(""));
    EXPECT_FALSE(w.AddOvertect(kSampleOvertectText));
    EXPECT_EQ(w.Overtect().size(), start + 1);
    EXPECT_TRUE(
        std::is_sorted(w.Overtect().begin(), w.Overtect().end(),
                       [](const auto& a, const auto& b) { return CompareNoCase(a, b) < 0; }));
    // Removal is by index, and an index past the end is ignored.
    w.RemoveOvertect(0);
    w.RemoveOvertect(999);  // no such line: nothing happens
    EXPECT_EQ(w.Overtect().size(), start);
}

TEST(WizardModel, WithoutTicksOnlySlotOneIsWrittenAndSamplesAreNeverValues) {
    WizardFixture f;
    WizardModel w({}, {"Thunderbird"});
    // A window may hand the samples over as field texts.
    w.key = {"me@example.org", "pop.example.org", "me", kSamplePassword, "Thunderbird", ""};
    w.SetSmtp(kSampleSmtpServer);
    // Turning off incremental delivery saves Delivery Method as false. Unticking alphabet 2 makes
    // the third character of the tick string '0'.
    w.incremental = false;
    w.alphabets[2] = false;
    ASSERT_TRUE(w.Save(*f.store, f.folder)) << f.store->LastError();
    EXPECT_EQ(f.Slots(), std::vector<std::string>{"#1"});
    EXPECT_EQ(f.Slot(1, "Full Address"), "me@example.org");
    EXPECT_EQ(f.Slot(1, "Post Office"), "pop.example.org");
    EXPECT_EQ(f.Slot(1, "User"), "me");
    EXPECT_EQ(f.Slot(1, "Password"), "");
    EXPECT_EQ(f.Slot(1, "Emailer"), "Thunderbird");
    EXPECT_EQ(f.Slot(1, "Email Called"), "0");
    const auto bouncing = f.Key(config::kBouncingKey);
    EXPECT_EQ(f.store->ReadString(bouncing, "SMTP Host"), "");
    EXPECT_EQ(f.store->ReadBool(bouncing, "Delivery Method"), false);

    // What orvel reads from it: the key account, included, without a password.
    config::AccountBook book;
    // Reading the store back through orvel's own config code checks that the wizard writes the
    // form orvel expects. Slot 2 stays empty.
    ASSERT_TRUE(config::GetAccoundata(*f.store, book, f.prompt));
    EXPECT_EQ(book.accounts[0].full_address, "me@example.org");
    EXPECT_TRUE(book.accounts[0].included);
    EXPECT_EQ(book.accounts[0].password, "");
    EXPECT_EQ(book.accounts[1].full_address, "");
    config::Options options;
    config::ReadTopics(*f.store,
                       options);  // the Settings values the wizard leaves to orvel are absent
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(options.topics.Ticked(i));
    // Only the seventh filter option (index 6) is unticked, as the model starts.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(options.filter_options.Ticked(i), i < 6);
    EXPECT_EQ(options.alphabet_groups.TickString(), "110111111111");
    ASSERT_TRUE(config::GetBouncingdata(*f.store, options));
    EXPECT_FALSE(options.bouncing.incremental_delivery);
}

TEST(WizardModel, TickedRowsFillTheNextSlotsWithoutTheKeyAccountsAddress) {
    WizardFixture f;
    WizardModel w(FourRows(), {});
    // Ticking all four rows and then unticking row 0 leaves rows 1 to 3, so row 1, bob's desktop
    // row, becomes the key account at Next.
    for (std::size_t i = 0; i < 4; ++i) w.SetTicked(i, true);
    w.SetTicked(0, false);
    w.Next();  // the key account becomes bob@work.example
    // A UTF-8 password is saved scrambled; UnscramblePassword must give back the same bytes.
    w.key.password = "pa\xC3\x9F";
    ASSERT_TRUE(w.Save(*f.store, f.folder)) << f.store->LastError();
    // Slot 1 holds the key account, row 2 fills slot 2, and row 3 gives no slot, so there are just
    // two.
    EXPECT_EQ(f.Slots(), (std::vector<std::string>{"#1", "#2"}));
    EXPECT_EQ(f.Slot(1, "Full Address"), "bob@work.example");
    EXPECT_EQ(config::UnscramblePassword(f.Slot(1, "Password")), "pa\xC3\x9F");
    EXPECT_EQ(f.Slot(1, "Connection Security"), "STARTTLS");
    // The Windows row with bob's address is skipped as the key account's duplicate.
    EXPECT_EQ(f.Slot(2, "Full Address"), "dan@winhome.example");
    // Imported rows carry no password, so slot 2 saves an empty one.
    EXPECT_EQ(f.Slot(2, "Password"), "");
}

TEST(WizardModel, ASlotTakenOverKeepsNothingOfTheAccountBefore) {
    WizardFixture f;
    const auto old = f.Key((std::string(config::kAccountsKey) + "\\#2").c_str());
    // The old occupant of slot 2 has a scrambled password and a location. Writing dan there must
    // clear both rather than merge with them.
    ASSERT_TRUE(f.store->WriteString(old, "Password", config::ScramblePassword("old secret")));
    ASSERT_TRUE(f.store->WriteString(old, "Password Location", "keyring"));
    WizardModel w(FourRows(), {});
    w.SetTicked(0, true);
    // Row 0 becomes the key account in slot 1, and row 2 goes to slot 2.
    w.SetTicked(2, true);
    w.Next();
    ASSERT_TRUE(w.Save(*f.store, f.folder));
    EXPECT_EQ(f.Slot(2, "Full Address"), "dan@winhome.example");
    EXPECT_EQ(f.Slot(2, "Password"), "");
    EXPECT_EQ(f.Slot(2, "Password Location"), "");
}

TEST(WizardModel, AKeyPageLeftEmptyKeepsTheAccountOfSlotOne) {
    WizardFixture f;
    const auto slot = f.Key((std::string(config::kAccountsKey) + "\\#1").c_str());
    ASSERT_TRUE(f.store->WriteString(slot, "Full Address", "kept@example.org"));
    ASSERT_TRUE(f.store->WriteString(slot, "Post Office", "pop.kept.example"));
    WizardModel w({}, {});
    // With address and server left as samples, slot 1 is not written, yet the other pages, such as
    // topics, are still saved.
    w.key.address = kSampleAddress;  // the samples count as empty
    w.key.server = kSampleServer;
    w.topics[0] = false;
    ASSERT_TRUE(w.Save(*f.store, f.folder));
    EXPECT_EQ(f.Slot(1, "Full Address"), "kept@example.org");
    EXPECT_EQ(f.Slot(1, "Post Office"), "pop.kept.example");
    // An unticked topic is saved as false under its item name.
    EXPECT_EQ(f.store->ReadBool(f.Key(config::kTopicsKey), config::kTopicItems[0]), false);
}

TEST(WizardModel, OverrideProtectEntriesGoToTheMergeFileOnlyWhenOrvelLacksThem) {
    WizardFixture f;
    // Orvel's own list already holds one newsletter, written in a different case, so the compare
    // ignores case.
    ASSERT_TRUE(WriteListFile(f.folder + "Overtect.orvel", {"LINUX WEEKLY DIGEST", "@x.example"}));
    // A merge file an earlier run left for orvel keeps its entries.
    ASSERT_TRUE(WriteListFile(f.folder + "AddTect.orvel", {"pending@example.org"}));
    WizardModel w(FourRows(), {});
    w.AddOvertect("Acme Supplies");
    ASSERT_TRUE(w.Save(*f.store, f.folder));
    const StringList merged = f.MergeFile();
    EXPECT_EQ(merged.front(), "pending@example.org");
    auto holds = [&](const std::string& e) { return std::count(merged.begin(), merged.end(), e); };
    EXPECT_EQ(holds("Acme Supplies"), 1);
    EXPECT_EQ(holds("mailto:ann@home.example"), 1);
    EXPECT_EQ(holds("mailto:bob@work.example"), 1);
    EXPECT_EQ(holds("mailto:dan@winhome.example"), 0);  // the Windows rows give none
    EXPECT_EQ(holds("Linux Weekly Digest"), 0);         // orvel's list has it already
    // One pending entry, Acme, two mailto entries and eight of the nine newsletters (one is
    // already in orvel's list).
    EXPECT_EQ(merged.size(), 1u + 1u + 2u + 8u);
    // The list file itself is orvel's: the wizard never writes it.
    StringList overtect;
    ASSERT_TRUE(ReadListFile(f.folder + "Overtect.orvel", overtect));
    EXPECT_EQ(overtect.size(), 2u);
    // A second save adds nothing twice.
    ASSERT_TRUE(w.Save(*f.store, f.folder));
    // On the second save every entry is already in the merge file, so the file comes out
    // identical.
    EXPECT_EQ(f.MergeFile(), merged);
}

// Either failure must roll back the whole store transaction and leave no merge file.
TEST(WizardModel, AFailedSaveLeavesStoreAndFolderAsTheyWereAndSaysSo) {
    struct Case {
        const char* what;
        bool refuseStore;
    } cases[] = {{"the store refuses the last value", true},
                 {"the merge file cannot be written", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WizardFixture f;
        const auto slot = f.Key((std::string(config::kAccountsKey) + "\\#1").c_str());
        ASSERT_TRUE(f.store->WriteString(slot, "Full Address", "before@example.org"));
        const std::string before = store::ExportAllReg(*f.store);
        std::string folder = f.folder;
        // RefuseWritesOf makes the store reject writes of that value. The other case points the
        // folder through a regular file, so the merge file cannot be created.
        if (c.refuseStore)
            f.RefuseWritesOf("Alphabet Groups");
        else
            folder = f.folder + "not-a-folder/";
        if (!c.refuseStore) test::WriteFile(f.folder + "not-a-folder", "a file");
        WizardModel w(FourRows(), {});
        w.key.address = "after@example.org";
        ScriptedPrompt prompt;
        // "Yes" answers the save question; "No" answers the run question asked after the failure
        // message.
        prompt.answers = {Answer::Yes, Answer::No};
        w.Close(prompt, f.store.get(), folder, [] { return std::string(); });
        EXPECT_EQ(store::ExportAllReg(*f.store), before);
        EXPECT_FALSE(fs::exists(f.folder + "AddTect.orvel"));
        ASSERT_EQ(prompt.Count("message"), 1u);
        // shown[1] is the failure message, right after the save question.
        EXPECT_EQ(prompt.shown[1].text.find(kSaveFailedMessage), 0u);
        EXPECT_NE(prompt.shown[1].text.find("Nothing was saved."), std::string::npos);
    }
}

// Close always asks both questions: it saves only on "Yes" to saving, and calls the launcher only
// on "Yes" to running.
TEST(WizardModel, ClosingAsksToSaveThenToRunOrvel) {
    struct Case {
        Answer save;
        Answer run;
        bool saved;
        bool started;
    } cases[] = {{Answer::No, Answer::Yes, false, true},
                 {Answer::Yes, Answer::No, true, false},
                 {Answer::Yes, Answer::Yes, true, true}};
    for (const Case& c : cases) {
        WizardFixture f;
        const std::string before = store::ExportAllReg(*f.store);
        WizardModel w({}, {});
        w.key.address = "me@example.org";
        ScriptedPrompt prompt;
        prompt.answers = {c.save, c.run};
        int starts = 0;
        w.Close(prompt, f.store.get(), f.folder, [&] {
            ++starts;
            return std::string();
        });
        ASSERT_EQ(prompt.shown.size(), 2u);
        EXPECT_EQ(prompt.shown[0].text, kSaveQuestion);
        EXPECT_EQ(prompt.shown[1].text, kRunQuestion);
        EXPECT_EQ(starts, c.started ? 1 : 0);
        // A save changes the exported store and creates the merge file; declining leaves both as
        // they were.
        EXPECT_EQ(store::ExportAllReg(*f.store) != before, c.saved);
        EXPECT_EQ(fs::exists(f.folder + "AddTect.orvel"), c.saved);
    }
    // A program that cannot start is told.
    WizardFixture f;
    WizardModel w({}, {});
    ScriptedPrompt prompt;
    prompt.answers = {Answer::No, Answer::Yes};
    // The launcher's non-empty return is shown as a third prompt, after the two questions.
    w.Close(prompt, f.store.get(), f.folder, [] { return std::string("orvel: not found"); });
    ASSERT_EQ(prompt.shown.size(), 3u);
    EXPECT_EQ(prompt.shown[2].text, "orvel: not found");
}

}  // namespace
}  // namespace orvel::setup
