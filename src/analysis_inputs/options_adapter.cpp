#include "analysis_inputs/options_adapter.hpp"

namespace orvel {

namespace {

StringList TickedItems(const config::CheckList& list) {
    StringList items;
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (list.Ticked(i)) items.push_back(list.Item(i));
    return items;
}

}  // namespace

AnalysisSettings SettingsFromOptions(const config::Options& options) {
    AnalysisSettings s;
    s.ticked_topics = TickedItems(options.topics);
    s.ticked_options = TickedItems(options.filter_options);
    for (std::size_t g = 0; g < s.alphabet_groups.size() && g < options.alphabet_groups.Count();
         ++g)
        s.alphabet_groups[g] = options.alphabet_groups.Ticked(g);
    s.level = options.settings.surveillance_level;
    s.display_info = options.settings.display_info;
    s.use_address_books = options.settings.load_contacts_on_start;
    s.bounce_all_heavy = options.bouncing.travel_bounce_all_heavy;
    s.max_heavy_size_kb = options.MaxHeavySizeKb();
    // Until the bounce templates land, the Heavy selector's stored name is
    // all there is; its text stays empty.
    s.heavy_template_name = options.bouncing.heavy_file;
    return s;
}

}  // namespace orvel
