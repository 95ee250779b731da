/*
 * Tests reading and writing options by their stored name. DescribeOption and DescribeOptions give
 * each name a group and a kind. SetOptionText and the typed SetOptionFlag and SetOptionNumber
 * return an OptionSet result, and they tell the model's observer only when a value is Changed or
 * Adjusted. Values also round-trip through SaveTopics and SaveBouncingdata and back through
 * ReadTopics and GetBouncingdata, and a load clamps out-of-range values the same way a set does.
 */
#include "config/option_values.hpp"

#include <gtest/gtest.h>

#include <set>

#include "config/options_io.hpp"
#include "config/store_layout.hpp"
#include "config_fixture.hpp"

namespace orvel::config {
namespace {

using test_support::StoreFixture;

// Records each name the model reports, in order, so a test can check for exactly one notice per
// change and none for a refusal.
struct Recorder : OptionsObserver {
    std::vector<std::string> names;
    void OptionChanged(std::string_view n) override { names.emplace_back(n); }
};

// The model as a fresh start gets it back from `store`.
Options Reloaded(store::SettingsStore& store) {
    // Reads back with the two loads that mirror the two saves the tests use.
    Options o;
    ReadTopics(store, o);
    GetBouncingdata(store, o);
    return o;
}

TEST(OptionValues, DescribeExactlyTheValuesTheStoreCarries) {
    StoreFixture f;
    // Saves the defaults, so every value the two saves can write is present.
    ASSERT_TRUE(SaveTopics(*f.store, Options{}, "Profile X"));
    ASSERT_TRUE(SaveBouncingdata(*f.store, Options{}));
    const std::pair<const char*, OptionGroup> keys[] = {
        {kTopicsKey, OptionGroup::Topics},
        {kSettingsKey, OptionGroup::Settings},
        {kBouncingKey, OptionGroup::Bouncing},
    };
    // Counts every stored value. Together with the uniqueness check, matching this count at the
    // end proves that stored values and descriptions correspond one to one.
    std::size_t stored = 0;
    for (const auto& [key, group] : keys)
        for (const std::string& name : f.ValueNames(key)) {
            ++stored;
            const OptionDescription* d = DescribeOption(name);
            ASSERT_NE(d, nullptr) << name;
            EXPECT_EQ(d->group, group) << name;
        }
    std::set<std::string_view> names;
    for (const OptionDescription& d : DescribeOptions()) names.insert(d.name);
    EXPECT_EQ(names.size(), DescribeOptions().size()) << "a name is described twice";
    EXPECT_EQ(DescribeOptions().size(), stored);
}

TEST(OptionValues, EveryKindRoundTripsThroughItsNameAndTheStore) {
    struct Case {
        const char* name;
        OptionKind kind;
        const char* text;  // set, then read back after a save and a load
    };
    // One or more names of each kind, each with a text that differs from its default.
    const Case cases[] = {
        {"Health/Diets", OptionKind::Flag, "1"},
        {"I don't send email to myself", OptionKind::Flag, "1"},
        {"Automatic deletion", OptionKind::Flag, "1"},
        {"Delivery Screen Visible", OptionKind::Flag, "0"},
        {"Delivery Method", OptionKind::Flag, "1"},
        {"TimeBar", OptionKind::Number, "45"},
        {"Display info after check", OptionKind::Number, "2"},
        {"Orvel Width", OptionKind::Number, "1024"},
        {"Left Position", OptionKind::Number, "-8"},
        {"All or Selected", OptionKind::Number, "0"},
        {"Surveillance level", OptionKind::Level, "1"},
        {"Message Center Lay-out", OptionKind::Text, "btnhrz"},
        {"Log file size", OptionKind::Text, "650"},
        {"SMTP Password", OptionKind::Text, "s3cret pass"},
        {"Maximum Size for Travelling", OptionKind::Text, "1200"},
        {"Alphabet Groups", OptionKind::TickString, "010000000011"},
        {"Address books", OptionKind::TickString, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptionDescription* d = DescribeOption(c.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, c.kind);
        Options o;
        Recorder rec;
        o.SetObserver(&rec);
        // If the text equalled the default, the set would be Unchanged and the case would test
        // nothing.
        ASSERT_NE(OptionText(o, c.name), c.text) << "the case must change the value";
        EXPECT_EQ(SetOptionText(o, c.name, c.text), OptionSet::Changed);
        EXPECT_EQ(rec.names, std::vector<std::string>{c.name});
        EXPECT_EQ(OptionText(o, c.name), c.text);
        // The same value again is no change, and nobody is told.
        EXPECT_EQ(SetOptionText(o, c.name, c.text), OptionSet::Unchanged);
        // Still one name: the repeated set notified nobody.
        EXPECT_EQ(rec.names.size(), 1u);

        StoreFixture f;
        // The profile name is empty; only the option values matter here.
        ASSERT_TRUE(SaveTopics(*f.store, o, ""));
        ASSERT_TRUE(SaveBouncingdata(*f.store, o));
        EXPECT_EQ(OptionText(Reloaded(*f.store), c.name), c.text);
        // Detaches the observer before `rec`, declared after `o`, is destroyed.
        o.SetObserver(nullptr);
    }
}

TEST(OptionValues, TypedAccessFollowsTheKind) {
    Options o;
    // The typed setters write straight through to the model's fields.
    EXPECT_EQ(SetOptionFlag(o, "Preview Pane Visible", false), OptionSet::Changed);
    EXPECT_EQ(o.settings.preview_pane_visible, false);
    EXPECT_EQ(OptionFlag(o, "Preview Pane Visible"), false);
    EXPECT_EQ(SetOptionNumber(o, "OUT box column sort", 5), OptionSet::Changed);
    EXPECT_EQ(o.settings.out_box_sort_column, 5);
    EXPECT_EQ(OptionNumber(o, "OUT box column sort"), 5);
    // A flag is no number and a number no flag.
    EXPECT_EQ(OptionNumber(o, "Preview Pane Visible"), std::nullopt);
    EXPECT_EQ(OptionFlag(o, "OUT box column sort"), std::nullopt);
    EXPECT_EQ(SetOptionNumber(o, "Preview Pane Visible", 1), OptionSet::WrongKind);
    EXPECT_EQ(SetOptionFlag(o, "SMTP Host", true), OptionSet::WrongKind);
    // Geometry no window has reported reads as what a save would write.
    EXPECT_EQ(OptionNumber(o, "Orvel Height"), kDesignHeight);
    EXPECT_EQ(OptionNumber(o, "Top Position"), 0);
    // The level sets the slider too, as a load does.
    EXPECT_EQ(SetOptionNumber(o, "Surveillance level", 2), OptionSet::Changed);
    EXPECT_EQ(o.settings.surveillance_level, SurveillanceLevel::Low);
    EXPECT_EQ(o.settings.surveillance_slider, SurveillanceLevel::Low);
    // Unticking a topic unticks its group box, as a click does.
    ASSERT_EQ(SetOptionFlag(o, "Junk/Scams/Phony Proposals", true), OptionSet::Changed);
    // The topics group box starts ticked, so it is still ticked here; unticking one topic clears
    // it.
    ASSERT_TRUE(o.topics.GroupTicked());
    EXPECT_EQ(SetOptionFlag(o, "Junk/Scams/Phony Proposals", false), OptionSet::Changed);
    EXPECT_FALSE(o.topics.GroupTicked());
}

TEST(OptionValues, RefusedValuesLeaveTheModelAndTellNobody) {
    struct Case {
        const char* name;
        const char* text;
        OptionSet result;
    };
    // Names must match exactly, letter case included. "Display info after check" accepts 0 to 2.
    // Non-numeric, empty or int-overflowing text for a number is WrongKind, and so is a flag other
    // than "0" or "1". "Current Account" is not held in Options at all.
    const Case cases[] = {
        {"No Such Option", "1", OptionSet::UnknownName},
        {"timebar", "5", OptionSet::UnknownName},  // letter case counts
        {"Display info after check", "3", OptionSet::OutOfRange},
        {"Display info after check", "-1", OptionSet::OutOfRange},
        {"All or Selected", "4", OptionSet::OutOfRange},
        {"Surveillance level", "3", OptionSet::OutOfRange},
        {"TimeBar", "ten", OptionSet::WrongKind},
        {"Current Daily Tip", "", OptionSet::WrongKind},
        {"Current Daily Tip", "99999999999", OptionSet::WrongKind},
        {"Automatic deletion", "yes", OptionSet::WrongKind},
        {"Adult/Erotic", "2", OptionSet::WrongKind},
        {"Current Account", "Profile X", OptionSet::NotHeldHere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        Options o;
        Recorder rec;
        o.SetObserver(&rec);
        // For unknown names `before` is nullopt, and it must stay that way.
        const std::optional<std::string> before = OptionText(o, c.name);
        EXPECT_EQ(SetOptionText(o, c.name, c.text), c.result);
        // Every result, refusals included, has a message text.
        EXPECT_FALSE(OptionSetText(c.result).empty());
        EXPECT_EQ(OptionText(o, c.name), before);
        EXPECT_TRUE(rec.names.empty());
        o.SetObserver(nullptr);
    }
    Options o;
    // The typed path checks the range as well.
    EXPECT_EQ(SetOptionNumber(o, "Surveillance level", -1), OptionSet::OutOfRange);
    // A text option takes any string.
    EXPECT_EQ(SetOptionText(o, "SMTP Host", "mail.example.com"), OptionSet::Changed);
    // A NotHeldHere name reads as nullopt.
    EXPECT_EQ(OptionText(o, "Current Account"), std::nullopt);
}

// Where a load brings a value inside its control's range, a set by name does
// the same and says so.
TEST(OptionValues, AdjustedLikeTheLoadAdjustsThem) {
    // Clamped cases: TimeBar keeps to 1..60, and "Maximum Size for Travelling" falls back to 250
    // for empty or non-numeric text.
    struct Case {
        const char* name;
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"TimeBar", "90", "60"},
        {"TimeBar", "0", "1"},
        {"Maximum Size for Travelling", "", "250"},
        {"Maximum Size for Travelling", "big", "250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        Options o;
        // Starting from 7 makes sure the adjusted value differs from the current one. Adjusted
        // still counts as a change and notifies once.
        ASSERT_EQ(SetOptionText(o, c.name, "7"), OptionSet::Changed);
        Recorder rec;
        o.SetObserver(&rec);
        EXPECT_EQ(SetOptionText(o, c.name, c.text), OptionSet::Adjusted);
        EXPECT_EQ(OptionText(o, c.name), c.kept);
        EXPECT_EQ(rec.names, std::vector<std::string>{c.name});

        // The load makes the same of the same stored value.
        StoreFixture f;
        // Number options are stored as integers under the settings key and text options as strings
        // under the bouncing key. The number cases here are all digits, so stoi parses them.
        const bool number = DescribeOption(c.name)->kind == OptionKind::Number;
        const auto key = f.Key(number ? kSettingsKey : kBouncingKey);
        if (number)
            ASSERT_TRUE(f.store->WriteInteger(key, c.name, std::stoi(c.text)));
        else
            ASSERT_TRUE(f.store->WriteString(key, c.name, c.text));
        // The load clamps the stored value to the same kept text.
        EXPECT_EQ(OptionText(Reloaded(*f.store), c.name), c.kept);
        o.SetObserver(nullptr);
    }
}

}  // namespace
}  // namespace orvel::config
