/*
 * Tests how the option model is read from and written to the settings store. LoadTopics fills an
 * Options from the Topics and Settings keys, tells an attached observer about each value it
 * applies, and shows one notice when any value is absent or stored as the wrong kind. SaveTopics
 * writes every value in a fixed order and stops at the first refused write. Models are compared
 * through their saved export, so two Options count as alike when SaveTopics writes them alike.
 * Each test builds its own StoreFixture, so no store state passes between tests; the bouncing
 * tests do the same for GetBouncingdata and SaveBouncingdata.
 */
#include "config/options_io.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/text.hpp"
#include "config/autostart.hpp"
#include "config/password.hpp"
#include "config_fixture.hpp"

namespace orvel::config {
namespace {

using test_support::StoreFixture;

// Every stored option set away from its initial value.
Options Modified() {
    // Ticks alternate items in each list, even positions for topics and odd positions for filter
    // options, so neither tick string matches a fresh model.
    Options o;
    for (std::size_t i = 0; i < o.topics.Count(); i += 2) o.topics.SetTicked(i, true);
    for (std::size_t i = 1; i < o.filter_options.Count(); i += 2)
        o.filter_options.SetTicked(i, true);
    // Tick strings hold one character per list item: two address books and twelve alphabet groups,
    // the same lengths as the all-zero strings a fresh save writes.
    o.address_books.ApplyTicks("10");
    o.alphabet_groups.ApplyTicks("010000000011");
    SettingsValues& s = o.settings;
    // 17 lies inside the range the load clamps TimeBar to (0 becomes 1 and 500 becomes 60 further
    // down), so it survives the round trip unchanged.
    s.time_bar = 17;
    s.surveillance_level = SurveillanceLevel::Medium;
    s.cycle_thru_accounts = false;
    s.automatic_deletion = true;
    s.confirm_deletion = true;
    s.write_deleted_log = false;
    s.log_file_size = "650";
    s.start_with_windows = false;
    s.start_immediately = true;
    s.bring_window_to_front = true;
    s.call_mail_client = true;
    s.minimize_to_system_tray = false;
    s.set_more_rules_down = false;
    s.minimize_to_tray_on_start = false;
    s.load_contacts_on_start = false;
    s.left_bar_visible = false;
    s.button_bar_visible = false;
    s.confirm_launch_client = true;
    s.display_info = 2;
    s.display_raw_text = false;
    // A negative left edge checks that signed positions come back as stored.
    s.left = -8;
    s.top = 20;
    s.width = 1024;
    s.height = 700;
    s.current_daily_tip = 5;
    s.white_help_visible = false;
    s.auto_adjust_timer = false;
    s.hide_delivery_screen = false;
    s.message_center_layout = "btnhrz";
    s.save_to_quarantine = false;
    s.show_tip = false;
    s.generate_bouncing_report = false;
    s.generate_deletion_report = false;
    s.message_center_gridlines = false;
    s.preview_pane_visible = false;
    s.quarantine_autodeletion_check = false;
    s.prompt_log_overwrite = false;
    s.inbin_columns = "1|2|3|";
    s.outbin_columns = "4|5|6|";
    s.in_box_sort_column = 4;
    s.out_box_sort_column = 1;
    s.delete_unticked_interactive = false;
    // The model must differ from a fresh Options in every stored value, so that a lost value shows
    // up as a changed line in the export.
    return o;
}

// The stored form of a model: two models are alike when they save alike.
std::string Saved(const Options& o) {
    // Saves into a fresh fixture under a fixed profile name and returns its export. The comparison
    // therefore covers every stored value and its order, whatever store the model was loaded from.
    StoreFixture f;
    EXPECT_TRUE(SaveTopics(*f.store, o, "Profile X"));
    return f.Export();
}

// Observer that records, in call order, the name of each option the model reports as changed;
// tests read the list to see which values a load applied and in what sequence.
struct Recorder : OptionsObserver {
    std::vector<std::string> names;
    void Attach(Options& o) { o.SetObserver(this); }
    void OptionChanged(std::string_view n) override { names.emplace_back(n); }
};

// The single notice LoadTopics shows when a value is missing or unreadable; the carriage returns
// are part of the expected text.
const char* const kMessage =
    "Brennix' Orvel cannot find settings in Windows Registry.\r"
    "Keys will be regenerated during this session. \r"
    "Please press ALT+G to verify current settings!";

TEST(LoadTopics, FreshStoreKeepsInitialValuesAndTheExitWritesEverything) {
    StoreFixture f;
    Options o;
    Recorder rec;
    rec.Attach(o);
    // A fresh store holds no values, so the load returns false and shows exactly one message.
    EXPECT_FALSE(LoadTopics(*f.store, o, f.prompt));
    ASSERT_EQ(f.prompt.shown.size(), 1u);
    EXPECT_EQ(f.prompt.shown[0].kind, "message");
    EXPECT_EQ(f.prompt.shown[0].text, kMessage);
    EXPECT_TRUE(rec.names.empty());  // stopped at the first topic
    EXPECT_EQ(Saved(o), Saved(Options{}));
    EXPECT_EQ(o.settings.surveillance_slider,
              SurveillanceLevel::Low);  // not loaded: the slider stays at 2
    EXPECT_TRUE(o.topics.GroupTicked());

    // Saving after the failed load regenerates everything: 13 values under Topics and the 45 names
    // listed next under Settings.
    ASSERT_TRUE(SaveTopics(*f.store, o, kStandardProfile));
    EXPECT_EQ(f.ValueNames(kTopicsKey).size(), 13u);
    const std::vector<std::string> settings_order = {"TimeBar",
                                                     "Surveillance level",
                                                     "Cycle thru accounts",
                                                     "Automatic deletion",
                                                     "Confirm deletion",
                                                     "Write deleted log",
                                                     "Log file size",
                                                     "Start with Windows",
                                                     "Start immediately",
                                                     "Bring window to front",
                                                     "Call mail client",
                                                     "Minimize to system tray",
                                                     "Set more rules down",
                                                     "Minimize to Tray on Start",
                                                     "Load MS Outlook Contacts on Start",
                                                     "Address books",
                                                     "Alphabet Groups",
                                                     "Left Bar Visible",
                                                     "Button Bar Visible",
                                                     "Confirm launch of Email Client",
                                                     "Display info after check",
                                                     "Display Raw Text source",
                                                     "Left Position",
                                                     "Top Position",
                                                     "Orvel Width",
                                                     "Orvel Height",
                                                     "Current Daily Tip",
                                                     "White Help Visible",
                                                     "Auto Adjust Timer",
                                                     "Delivery Screen Visible",
                                                     "Message Center Lay-out",
                                                     "Current Account",
                                                     "Delete and Save to 40",
                                                     "Show Tip",
                                                     "Generate Bouncing Report",
                                                     "Generate Deletion Report",
                                                     "Message Center Gridlines",
                                                     "Preview Pane Visible",
                                                     "Quarantine Autodeletion Check",
                                                     "Prompt Log Overwrite",
                                                     "InBin Columns",
                                                     "OutBin Columns",
                                                     "IN box column sort",
                                                     "OUT box column sort",
                                                     "Delete Unticked Interactive"};
    // This is the save order. The next test shows that the load applies some of these values in a
    // different order.
    EXPECT_EQ(f.ValueNames(kSettingsKey), settings_order);
    // Tick lists that were never loaded are written as all-zero strings of their list length.
    EXPECT_EQ(f.store->ReadString(f.Key(kSettingsKey), "Alphabet Groups"), "000000000000");
    EXPECT_EQ(f.store->ReadString(f.Key(kSettingsKey), "Address books"), "00");

    // Regenerated: the next start reads everything without a word.
    Options again;
    ScriptedPrompt quiet;
    // Once every value exists, the load returns true and prompts nothing.
    EXPECT_TRUE(LoadTopics(*f.store, again, quiet));
    EXPECT_EQ(quiet.shown.size(), 0u);
    EXPECT_EQ(Saved(again), Saved(Options{}));
}

TEST(LoadTopics, EveryValueComesBackInLoadOrder) {
    StoreFixture f;
    const Options m = Modified();
    ASSERT_TRUE(SaveTopics(*f.store, m, "Profile X"));
    Options o;
    Recorder rec;
    rec.Attach(o);
    ASSERT_TRUE(LoadTopics(*f.store, o, f.prompt));
    EXPECT_EQ(f.prompt.shown.size(), 0u);
    EXPECT_EQ(Saved(o), Saved(m));
    // When a valid level is stored, the slider follows it; on the fresh store above it stayed Low.
    EXPECT_EQ(o.settings.surveillance_slider, SurveillanceLevel::Medium);
    EXPECT_FALSE(o.topics.GroupTicked());  // an unticked topic unticks "All filters"
    EXPECT_FALSE(o.filter_options.GroupTicked());

    // 57 notifications in total: the 13 topics come first, then 44 settings. Current Account is
    // never reported by this load.
    ASSERT_EQ(rec.names.size(), 13u + 1u + 43u);
    EXPECT_EQ(rec.names[0], "Adult/Erotic");
    // Topics hold six items and filter options seven, which together make the 13 Topics values;
    // index 6 is therefore the first filter option.
    EXPECT_EQ(rec.names[6], "I can't read non-Latin characters");
    EXPECT_EQ(rec.names[13], "TimeBar");
    // Gives the index of a name in the notification list, or the list size when the name was never
    // reported.
    auto pos = [&](const char* n) {
        return std::find(rec.names.begin(), rec.names.end(), n) - rec.names.begin();
    };
    // Load order differs from save order in these places.
    EXPECT_LT(pos("Alphabet Groups"), pos("Load MS Outlook Contacts on Start"));
    EXPECT_LT(pos("Auto Adjust Timer"), pos("Left Position"));
    EXPECT_LT(pos("Show Tip"), pos("Current Daily Tip"));
    // The arrangement is applied after the quarantine option.
    EXPECT_EQ(pos("Message Center Lay-out"), pos("Delete and Save to 40") + 1);
    EXPECT_EQ(pos("Current Account"), static_cast<long>(rec.names.size()));  // accounts read it
}

// Each value loads on its own: one that is absent or stored as another kind
// keeps its state, every other value is applied, and the message shows once.
TEST(LoadTopics, AMissingOrWrongKindValueCostsOnlyItself) {
    StoreFixture full;
    const Options m = Modified();
    ASSERT_TRUE(SaveTopics(*full.store, m, "Profile X"));
    Options reference;
    Recorder all;
    all.Attach(reference);
    // A load of the undamaged store gives the full notification order that each damaged case is
    // compared with.
    ASSERT_TRUE(LoadTopics(*full.store, reference, full.prompt));
    // Exported once and reimported for each case, so every case starts from identical data.
    const std::string exported = full.Export();

    // Delete removes the value. AsNumber and AsString overwrite it with a kind other than the one
    // the loader reads, for example a number for the text value Log file size.
    enum Damage { kDelete, kAsNumber, kAsString };
    struct Case {
        const char* key;
        const char* name;
        Damage damage;
    };
    const Case cases[] = {
        {kTopicsKey, "Adult/Erotic", kDelete},
        {kTopicsKey, "Promotions/Bargains/Travelling", kAsString},
        {kTopicsKey, "I can't read non-Latin characters", kDelete},
        {kSettingsKey, "TimeBar", kDelete},
        {kSettingsKey, "Surveillance level", kAsString},
        {kSettingsKey, "Log file size", kAsNumber},  // a string stored as a number
        {kSettingsKey, "Alphabet Groups", kAsNumber},
        {kSettingsKey, "InBin Columns", kDelete},  // an absent string keeps its state too
        {kSettingsKey, "Orvel Height", kDelete},
        {kSettingsKey, "Current Daily Tip", kAsString},
        {kSettingsKey, "Delete Unticked Interactive", kDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        ASSERT_TRUE(store::ImportReg(*f.store, exported).ok);
        const auto key = f.Key(c.key);
        bool damaged = false;
        if (c.damage == kDelete) damaged = f.store->DeleteValue(key, c.name);
        if (c.damage == kAsNumber) damaged = f.store->WriteInteger(key, c.name, 1);
        if (c.damage == kAsString) damaged = f.store->WriteString(key, c.name, "1");
        // Each damage must report success; otherwise the case would quietly test an undamaged
        // store.
        ASSERT_TRUE(damaged);

        Options o;
        Recorder rec;
        rec.Attach(o);
        // One damaged value is enough to make the load return false.
        EXPECT_FALSE(LoadTopics(*f.store, o, f.prompt));
        ASSERT_EQ(f.prompt.shown.size(), 1u);
        EXPECT_EQ(f.prompt.shown[0].text, kMessage);
        // Every value but the damaged one applied, in the loading order.
        std::vector<std::string> expected = all.names;
        // Removing the damaged name from the reference order gives exactly what this load must
        // report: all other values still arrive, in the same order.
        std::erase(expected, std::string(c.name));
        EXPECT_EQ(rec.names, expected);
        // Saved again, only the damaged value can differ from what was stored.
        const StringList was = SplitLines(Saved(m));
        const StringList now = SplitLines(Saved(o));
        ASSERT_EQ(now.size(), was.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != was[i]) {
                EXPECT_NE(now[i].find(c.name), std::string::npos) << now[i];
            }
        }

        Options read;
        // ReadTopics reports without prompting. A deleted value goes to absent and a wrong-kind
        // value goes to unreadable, one entry each.
        const SettingsLoad load = ReadTopics(*f.store, read);
        EXPECT_EQ(load.absent.size(), c.damage == kDelete ? 1u : 0u);
        EXPECT_EQ(load.unreadable.size(), c.damage == kDelete ? 0u : 1u);
    }
    // Spot checks of the model on one damaged store.
    StoreFixture f;
    ASSERT_TRUE(store::ImportReg(*f.store, exported).ok);
    // Height lies between Width and White Help Visible in load order, so the checks below show
    // that the load continues on both sides of the gap.
    ASSERT_TRUE(f.store->DeleteValue(f.Key(kSettingsKey), "Orvel Height"));
    Options o;
    LoadTopics(*f.store, o, f.prompt);
    EXPECT_EQ(o.settings.width, 1024);            // before: loaded
    EXPECT_EQ(o.settings.height, std::nullopt);   // the missing one: initial
    EXPECT_FALSE(o.settings.white_help_visible);  // after: loaded
    EXPECT_EQ(o.settings.message_center_layout, "btnhrz");
}

TEST(LoadTopics, NumbersOutsideTheirControlsRange) {
    struct Case {
        const char* name;
        std::int32_t stored;
        std::function<bool(const SettingsValues&)> check;
    };
    // Each case writes one out-of-range integer over a complete default save, then checks where
    // the loaded value ends up.
    const Case cases[] = {
        {"TimeBar", 0, [](const SettingsValues& s) { return s.time_bar == 1; }},
        {"TimeBar", 500, [](const SettingsValues& s) { return s.time_bar == 60; }},
        {"Surveillance level", 7,
         [](const SettingsValues& s) {
             // A stored 7 loads as High while the slider keeps its initial Low, so level and
             // slider can disagree after an out-of-range value.
             return s.surveillance_level == SurveillanceLevel::High &&
                    s.surveillance_slider == SurveillanceLevel::Low;
         }},
        {"Surveillance level", -1,
         [](const SettingsValues& s) { return s.surveillance_level == SurveillanceLevel::High; }},
        {"Display info after check", 3,
         [](const SettingsValues& s) { return s.display_info == kShowPercentage; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        StoreFixture f;
        ASSERT_TRUE(SaveTopics(*f.store, Options{}, "P"));
        // Overwriting a value that SaveTopics wrote keeps every other value present, so only the
        // range handling is being tested.
        ASSERT_TRUE(f.store->WriteInteger(f.Key(kSettingsKey), c.name, c.stored));
        Options o;
        EXPECT_TRUE(LoadTopics(*f.store, o, f.prompt));  // the load goes on
        EXPECT_TRUE(c.check(o.settings));
    }
}

TEST(LoadTopics, TickStringsFromTheStore) {
    StoreFixture f;
    ASSERT_TRUE(SaveTopics(*f.store, Options{}, "P"));
    const auto key = f.Key(kSettingsKey);
    // Shorter than the twelve groups and holding a character other than 0 or 1.
    ASSERT_TRUE(f.store->WriteString(key, "Alphabet Groups", "1x1"));
    ASSERT_TRUE(f.store->WriteString(key, "Address books", "1111"));  // longer than the list
    Options o;
    // Set before the load so the result shows which positions the stored string overrides.
    o.alphabet_groups.ApplyTicks("000111111111");
    ASSERT_TRUE(LoadTopics(*f.store, o, f.prompt));
    // Trace: positions 0 and 2 take the stored 1s; position 1 holds 'x' and ends as 0, its prior
    // state; positions 3 to 11 lie beyond the stored string and keep their earlier ticks, giving
    // 101111111111.
    EXPECT_EQ(o.alphabet_groups.TickString(), "101111111111");
    // The four-character string is cut to the two address books in the list.
    EXPECT_EQ(o.address_books.TickString(), "11");
}

// The setup wizard writes the Topics key and "Alphabet Groups" only: the
// first start reads each of them, and its exit writes them back as they were.
TEST(LoadTopics, AStoreOnlyTheWizardWrote) {
    StoreFixture f;
    const auto topics = f.Key(kTopicsKey);
    // All six topics ticked, then every filter option except the deletion one.
    for (const char* t : kTopicItems) ASSERT_TRUE(f.store->WriteBool(topics, t, true));
    for (const char* t : kFilterOptionItems)
        ASSERT_TRUE(f.store->WriteBool(
            topics, t, std::string_view(t) != "Please mark suspicious e-mail for deletion"));
    ASSERT_TRUE(f.store->WriteString(f.Key(kSettingsKey), "Alphabet Groups", "010000100001"));

    Options o;
    // Values the wizard never wrote make the load return false and show one notice, yet the values
    // it did write are applied.
    EXPECT_FALSE(LoadTopics(*f.store, o, f.prompt));
    EXPECT_EQ(f.prompt.Count("message"), 1u);
    EXPECT_EQ(o.topics.TickString(), "111111");
    // A group is ticked only when all its items are: six ticked topics tick the group, and one
    // unticked filter option unticks its group.
    EXPECT_TRUE(o.topics.GroupTicked());
    EXPECT_EQ(o.filter_options.TickString(), "1111110");
    EXPECT_FALSE(o.filter_options.GroupTicked());
    EXPECT_EQ(o.alphabet_groups.TickString(), "010000100001");
    // Everything the wizard did not write keeps its initial value.
    Options expected;
    expected.topics.ApplyTicks("111111");
    expected.filter_options.ApplyTicks("1111110");
    expected.alphabet_groups.ApplyTicks("010000100001");
    EXPECT_EQ(Saved(o), Saved(expected));

    ASSERT_TRUE(SaveTopics(*f.store, o, kStandardProfile));
    // The exit save fills in every Settings value, while the wizard's values come back unchanged.
    EXPECT_EQ(f.ValueNames(kSettingsKey).size(), 45u);
    EXPECT_EQ(f.store->ReadString(f.Key(kSettingsKey), "Alphabet Groups"), "010000100001");
    EXPECT_EQ(f.store->ReadBool(f.Key(kTopicsKey), "Please mark suspicious e-mail for deletion"),
              false);

    // Complete now: the next start says nothing.
    ScriptedPrompt quiet;
    Options again;
    EXPECT_TRUE(LoadTopics(*f.store, again, quiet));
    EXPECT_EQ(quiet.Count(), 0u);
}

// orvel-check has no exit that regenerates missing values: it writes them at
// once, with the values it uses, so its notice comes once.
TEST(LoadTopics, TheCommandLineWritesMissingValuesAndSaysSoOnce) {
    StoreFixture f;
    ASSERT_TRUE(f.store->WriteString(f.Key(kSettingsKey), "Alphabet Groups", "111111111111"));
    ASSERT_TRUE(f.store->WriteString(f.Key(kSettingsKey), "TimeBar", "7"));  // wrong kind
    Options o;
    // This variant writes missing values during the load itself instead of leaving them to a later
    // save.
    EXPECT_FALSE(LoadTopicsForCommandLine(*f.store, o, f.prompt));
    ASSERT_EQ(f.prompt.Count("message"), 1u);
    const std::string& text = f.prompt.shown[0].text;
    // Trace: 57 values in all, and only Alphabet Groups and TimeBar are present (TimeBar as the
    // wrong kind), so 55 held no value.
    EXPECT_NE(text.find("held no value for 55 of the 57 settings"), std::string::npos) << text;
    EXPECT_NE(text.find("have been written"), std::string::npos) << text;
    EXPECT_NE(text.find("\"TimeBar\""), std::string::npos) << text;
    EXPECT_NE(text.find("orvel-check store import FILE"), std::string::npos) << text;
    EXPECT_NE(text.find("orvel-check account add"), std::string::npos) << text;
    // The command-line notice must not use the wording of the registry message.
    EXPECT_EQ(text.find("Windows"), std::string::npos) << text;
    EXPECT_EQ(o.alphabet_groups.TickString(), "111111111111");

    // Written with the values this run used; the value of the wrong kind is
    // left for the user to see and mend.
    EXPECT_EQ(f.ValueNames(kSettingsKey).size(), 44u);  // all but "Current Account"
    EXPECT_EQ(f.ValueNames(kTopicsKey).size(), 13u);
    EXPECT_EQ(f.store->ReadString(f.Key(kSettingsKey), "TimeBar"), "7");
    EXPECT_EQ(f.store->ReadString(f.Key(kSettingsKey), "Alphabet Groups"), "111111111111");
    // A missing width is written as kDesignWidth, the value this run used.
    EXPECT_EQ(f.store->ReadInteger(f.Key(kSettingsKey), "Orvel Width"), kDesignWidth);

    // The next run finds everything that was written; only the broken value is named.
    ScriptedPrompt second;
    // Nothing is missing now, so the notice only names the unreadable TimeBar and the load still
    // returns false.
    EXPECT_FALSE(LoadTopicsForCommandLine(*f.store, o, second));
    ASSERT_EQ(second.Count(), 1u);
    EXPECT_EQ(second.shown[0].text.find("held no value"), std::string::npos);
    // Storing TimeBar as an integer mends the store, and the third run returns true without any
    // prompt.
    ASSERT_TRUE(f.store->WriteInteger(f.Key(kSettingsKey), "TimeBar", 7));
    ScriptedPrompt third;
    EXPECT_TRUE(LoadTopicsForCommandLine(*f.store, o, third));
    EXPECT_EQ(third.Count(), 0u);
}

TEST(SaveTopics, StartWithWindowsWritesTheAutostartEntry) {
    namespace fs = std::filesystem;
    StoreFixture f;
    // Clears any entry from an earlier run so the first check starts with no file.
    RemoveAutostartEntry();
    Options o;
    o.settings.start_with_windows = false;
    ASSERT_TRUE(SaveTopics(*f.store, o, "P"));
    EXPECT_FALSE(fs::exists(AutostartEntryPath()));

    o.settings.start_with_windows = true;
    ASSERT_TRUE(SaveTopics(*f.store, o, "P"));
    const std::string entry = orvel::test::ReadFile(AutostartEntryPath());
    EXPECT_NE(entry.find("[Desktop Entry]"), std::string::npos);
    // The entry must hold the desktop-entry header and a line ending in orvel followed by a
    // closing quote.
    EXPECT_NE(entry.find("orvel\"\n"), std::string::npos);

    // Unticked later: an entry written before is left where it is.
    o.settings.start_with_windows = false;
    ASSERT_TRUE(SaveTopics(*f.store, o, "P"));
    EXPECT_TRUE(fs::exists(AutostartEntryPath()));
    // Removes the entry so the file does not outlive the test.
    EXPECT_TRUE(RemoveAutostartEntry());
}

TEST(SaveTopics, AFailedWriteKeepsWhatCameBeforeAndWritesNothingAfter) {
    StoreFixture f;
    // Current Account comes after Message Center Lay-out and before Delete and Save to 40 in save
    // order, so it splits the values into written and unwritten.
    f.RefuseWritesOf("Current Account");
    EXPECT_FALSE(SaveTopics(*f.store, Modified(), "P"));
    const auto key = f.Key(kSettingsKey);
    EXPECT_EQ(f.store->ReadString(key, "Message Center Lay-out"), "btnhrz");
    EXPECT_FALSE(f.store->GetValue(key, "Current Account"));
    EXPECT_FALSE(f.store->GetValue(key, "Delete and Save to 40"));
}

TEST(Bouncing, FreshStoreKeepsInitialFlagsAndTheLimitIs250) {
    StoreFixture f;
    Options o;
    // An empty Bouncing key still reads successfully, and every field keeps its initial value.
    ASSERT_TRUE(GetBouncingdata(*f.store, o));
    EXPECT_EQ(o.bouncing.max_heavy_size, "250");
    // The limit is held as text and read back as a number through MaxHeavySizeKb.
    EXPECT_EQ(o.MaxHeavySizeKb(), 250);
    EXPECT_EQ(o.bouncing.bogus_account, "");  // a missing text reads as empty
    EXPECT_EQ(o.bouncing.send_confirmation_bcc, true);
    EXPECT_EQ(o.bouncing.all_or_selected, kSelectedOneByOne);
    EXPECT_EQ(o.bouncing.smtp_password, "");
}

TEST(Bouncing, ValuesAsStored) {
    struct Case {
        const char* name;
        bool as_number;
        const char* text;
        std::uint32_t number;
        std::function<bool(const Options&)> check;
    };
    // For the size limit, empty text still gives 250 from MaxHeavySizeKb, and non-numeric text is
    // replaced by "250" in the model itself. A nonzero Delivery Method such as 7 turns incremental
    // delivery on.
    const Case cases[] = {
        {"Maximum Size for Travelling", false, "500", 0,
         [](const Options& o) { return o.bouncing.max_heavy_size == "500"; }},
        {"Maximum Size for Travelling", false, "", 0,
         [](const Options& o) { return o.MaxHeavySizeKb() == 250; }},
        {"Maximum Size for Travelling", false, "lots", 0,
         [](const Options& o) { return o.bouncing.max_heavy_size == "250"; }},
        {"Send Confirmation BCC", true, "", 0,
         [](const Options& o) { return !o.bouncing.send_confirmation_bcc; }},
        {"Delivery Method", true, "", 7,
         [](const Options& o) { return o.bouncing.incremental_delivery; }},
        {"All or Selected", true, "", 1,
         [](const Options& o) { return o.bouncing.all_or_selected == 1; }},
        {"All or Selected", true, "", 9,  // no such button: keeps its state
         [](const Options& o) { return o.bouncing.all_or_selected == kSelectedOneByOne; }},
        {"Delivery Method", false, "1", 0,  // wrong kind: keeps its state
         [](const Options& o) { return !o.bouncing.incremental_delivery; }},
        {"SMTP Host", false, "mail.example.org", 0,
         [](const Options& o) { return o.bouncing.smtp_host == "mail.example.org"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        StoreFixture f;
        const auto key = f.Key(kBouncingKey);
        // Each case writes one value of the chosen kind into an otherwise empty key.
        if (c.as_number)
            ASSERT_TRUE(f.store->WriteDword(key, c.name, c.number));
        else
            ASSERT_TRUE(f.store->WriteString(key, c.name, c.text));
        Options o;
        // Odd values and wrong kinds never make the read fail; they only leave the field at its
        // initial state.
        ASSERT_TRUE(GetBouncingdata(*f.store, o));
        EXPECT_TRUE(c.check(o));
    }
}

TEST(Bouncing, SavedInTableOrderWithTheSmtpPasswordScrambled) {
    StoreFixture f;
    Options o;
    o.bouncing.smtp_password = "s3cret!";
    o.bouncing.smtp_login = true;
    o.bouncing.max_heavy_size = "400";
    o.bouncing.smtp_allow_plain_login = true;
    EXPECT_FALSE(Options{}.bouncing.smtp_allow_plain_login) << "off unless the user ticks it";
    ASSERT_TRUE(SaveBouncingdata(*f.store, o));
    // Names appear in the order SaveBouncingdata writes them, which is its fixed table order.
    EXPECT_EQ(f.ValueNames(kBouncingKey),
              (std::vector<std::string>{
                  "Reject File", "Complaint File", "Rescue File", "Heavy File",
                  "Bounce All Deleted", "Send Confirmation BCC", "Automatic Unsubscribing",
                  "Unsubscribing with Permission", "Bogus Post Office Account", "SMTP Host",
                  "SMTP UserName", "SMTP Password", "SMTP Login", "Travel Bounce all Heavy",
                  "Maximum Size for Travelling", "Delivery Method", "All or Selected",
                  "Auto Copy to Clipboard", "SMTP Allow Plain Login"}));
    const auto key = f.Key(kBouncingKey);
    const auto stored = f.store->ReadString(key, "SMTP Password");
    // The stored form is ScramblePassword's output rather than the text as typed, and the load
    // below reverses it.
    EXPECT_NE(stored, "s3cret!");
    EXPECT_EQ(stored, ScramblePassword("s3cret!"));
    EXPECT_EQ(f.store->ReadString(key, "Maximum Size for Travelling"), "400");  // a text

    Options back;
    ASSERT_TRUE(GetBouncingdata(*f.store, back));
    EXPECT_EQ(back.bouncing.smtp_password, "s3cret!");
    EXPECT_TRUE(back.bouncing.smtp_login);
    EXPECT_TRUE(back.bouncing.smtp_allow_plain_login);
}

TEST(Bouncing, AFailedWriteStopsTheSave) {
    StoreFixture f;
    // SMTP Login comes after SMTP Password and before Travel Bounce all Heavy in the table, so the
    // value before it exists and the one after it does not.
    f.RefuseWritesOf("SMTP Login");
    EXPECT_FALSE(SaveBouncingdata(*f.store, Options{}));
    const auto key = f.Key(kBouncingKey);
    EXPECT_TRUE(f.store->GetValue(key, "SMTP Password"));
    EXPECT_FALSE(f.store->GetValue(key, "Travel Bounce all Heavy"));
}

}  // namespace
}  // namespace orvel::config
