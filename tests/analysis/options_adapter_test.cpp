// The analysis reads the options through one snapshot: every value must come
// from the option it stands for.
#include "analysis_inputs/options_adapter.hpp"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(OptionsAdapter, TakesEveryValueFromItsOption) {
    config::Options o;
    o.topics.SetTicked(0, true);           // Adult/Erotic
    o.topics.SetTicked(3, true);           // Junk/Scams/Phony Proposals
    o.filter_options.SetTicked(6, true);   // Please mark suspicious e-mail for deletion
    o.alphabet_groups.SetTicked(4, true);  // Cyrillic
    o.settings.surveillance_level = SurveillanceLevel::Medium;
    o.settings.display_info = config::kShowBoth;
    o.settings.load_contacts_on_start = false;
    o.bouncing.travel_bounce_all_heavy = false;
    o.bouncing.max_heavy_size = "300";
    o.bouncing.heavy_file = "Overweight";

    const AnalysisSettings s = SettingsFromOptions(o);
    EXPECT_TRUE(s.IsChecked("Adult"));
    EXPECT_TRUE(s.IsChecked("Junk"));
    EXPECT_FALSE(s.IsChecked("Health"));
    EXPECT_FALSE(s.IsChecked("adult"));  // case counts
    EXPECT_TRUE(s.IsOptionChecked("suspicious e-mail"));
    EXPECT_FALSE(s.IsOptionChecked("non-Latin characters"));
    for (std::size_t g = 0; g < s.alphabet_groups.size(); ++g)
        EXPECT_EQ(s.alphabet_groups[g], g == 4) << g;
    EXPECT_EQ(s.level, SurveillanceLevel::Medium);
    EXPECT_EQ(s.display_info, 2);
    EXPECT_FALSE(s.use_address_books);
    EXPECT_FALSE(s.bounce_all_heavy);
    EXPECT_EQ(s.max_heavy_size_kb, 300);
    EXPECT_EQ(s.heavy_template_name, "Overweight");
}

TEST(OptionsAdapter, InitialOptions) {
    const AnalysisSettings s = SettingsFromOptions(config::Options{});
    EXPECT_TRUE(s.ticked_topics.empty());
    EXPECT_TRUE(s.ticked_options.empty());
    EXPECT_EQ(s.level, SurveillanceLevel::High);
    EXPECT_EQ(s.display_info, 0);
    EXPECT_TRUE(s.use_address_books);
    EXPECT_TRUE(s.bounce_all_heavy);
    EXPECT_EQ(s.max_heavy_size_kb, 250);
}

// A stored number no level has never reaches the options (loading keeps the
// initial High); every level the options can hold carries through.
TEST(OptionsAdapter, EveryLevelCarriesThrough) {
    for (SurveillanceLevel level :
         {SurveillanceLevel::High, SurveillanceLevel::Medium, SurveillanceLevel::Low}) {
        config::Options o;
        o.settings.surveillance_level = level;
        EXPECT_EQ(SettingsFromOptions(o).level, level) << StoredNumber(level);
    }
}

}  // namespace
}  // namespace orvel
