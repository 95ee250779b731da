// The user's settings that the analysis and the verdict read, as they stand
// at the time of the check.
//
// The options pages are the only live copy of the settings; the check takes
// this snapshot of exactly the values the rules read, right before each
// message (SettingsFromOptions in analysis_inputs/options_adapter.hpp fills it from the options
// model). Tests build it directly.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/surveillance_level.hpp"
#include "common/text.hpp"

namespace orvel {

struct AnalysisSettings {
    // Item texts of the ticked topic filters ("Adult/Erotic", ...).
    StringList ticked_topics;
    // Item texts of the ticked filter options ("I don't send email to myself", ...).
    StringList ticked_options;
    // The alphabet groups, by their index in the list (Arabic = 0 ... Vietnamese = 11).
    std::array<bool, 12> alphabet_groups{};
    SurveillanceLevel level = SurveillanceLevel::High;
    // The comment shown in the message center: 0 percentage, 1 explanation, 2 both.
    int display_info = 0;
    // "Load private Address Book(s)  immediately upon start, ": address books are consulted.
    bool use_address_books = true;
    // "Bounce all overweight messages using the following template:" and its limit in KB.
    bool bounce_all_heavy = true;
    int max_heavy_size_kb = 250;
    // The Heavy template in force: its name and the lines of its text.
    std::string heavy_template_name;
    StringList heavy_template_lines;

    // A topic counts as ticked when a ticked topic item contains `name` (case counts).
    bool IsChecked(std::string_view name) const;
    // The same rule over the ticked filter options.
    bool IsOptionChecked(std::string_view phrase) const;
};

}  // namespace orvel
