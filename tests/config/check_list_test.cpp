#include "config/check_list.hpp"

#include <gtest/gtest.h>

#include "config/options.hpp"

namespace orvel::config {
namespace {

TEST(TickString, AppliesCharacterByCharacter) {
    struct Case {
        const char* start;  // the list before, as a tick string
        const char* text;
        const char* after;
    };
    const Case cases[] = {
        {"0000", "1111", "1111"},      {"1111", "0000", "0000"},
        {"0000", "10", "1000"},         // shorter: only the first items
        {"1111", "01", "0111"},         // items past the end keep their state
        {"0000", "1x-1", "1001"},       // only "1" ticks
        {"1111", "", "1111"},           // empty: nothing changes
        {"0000", "111111111", "1111"},  // longer than the list: the rest is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " <- " + c.text);
        std::vector<bool> ticks;
        for (const char* p = c.start; *p; ++p) ticks.push_back(*p == '1');
        ApplyTickString(c.text, ticks);
        EXPECT_EQ(MakeTickString(ticks), c.after);
    }
    EXPECT_EQ(MakeTickString({}), "");
}

TEST(CheckList, GroupBoxRules) {
    Options o;
    CheckList& topics = o.topics;
    EXPECT_TRUE(topics.GroupTicked());
    EXPECT_EQ(topics.TickString(), "000000");  // items start unticked under a ticked group

    topics.SetGroupTicked(false);
    EXPECT_EQ(topics.TickString(), "000000");  // unticking the group changes nothing else
    topics.SetGroupTicked(true);
    EXPECT_EQ(topics.TickString(), "111111");

    topics.SetTicked(2, false);  // unticking one item unticks the group
    EXPECT_FALSE(topics.GroupTicked());
    topics.SetTicked(2, true);  // ticking every item again does not tick it back
    EXPECT_EQ(topics.TickString(), "111111");
    EXPECT_FALSE(topics.GroupTicked());

    // Lists without a group box ignore it.
    o.alphabet_groups.SetGroupTicked(true);
    EXPECT_EQ(o.alphabet_groups.TickString(), "000000000000");
}

TEST(CheckList, IsCheckedMatchesPartOfTheItemWithItsCase) {
    Options o;
    o.topics.SetTicked(o.topics.IndexOf("Junk/Scams/Phony Proposals"), true);
    o.filter_options.SetTicked(o.filter_options.IndexOf("I don't send email to myself"), true);
    struct Case {
        const char* name;
        bool topic;
        bool option;
    };
    const Case cases[] = {
        {"Junk", true, false},
        {"junk", false, false},  // another letter case matches no item
        {"Scams/Phony", true, false},
        {"Adult", false, false},  // not ticked
        {"send email to myself", false, true},
        {"Send email to myself", false, false},
        {"Please ask me", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(o.IsChecked(c.name), c.topic);
        EXPECT_EQ(o.IsOptionChecked(c.name), c.option);
    }
}

TEST(Options, HeavyLimitReadsAsANumber) {
    struct Case {
        const char* text;
        int kb;
    };
    const Case cases[] = {{"250", 250}, {"0", 0},     {"1000", 1000}, {" 300 ", 300},
                          {"", 250},    {"abc", 250}, {"12x", 250},   {"-5", 250}};
    for (const Case& c : cases) {
        Options o;
        o.bouncing.max_heavy_size = c.text;
        EXPECT_EQ(o.MaxHeavySizeKb(), c.kb) << "\"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace orvel::config
