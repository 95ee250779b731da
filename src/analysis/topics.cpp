/*
 * Maps each topic, in Topic order, to its selector name and TTavMsg counter, and splits a
 * dictionary entry into its weight and word.
 */
#include "analysis/topics.hpp"

namespace orvel {

const std::array<TopicInfo, kTopicCount> kTopicInfo = {{
    {Topic::Adult, "Adult", &TTavMsg::CpteSex},
    {Topic::Internet, "Internet", &TTavMsg::CpteNet},
    {Topic::Health, "Health", &TTavMsg::CpteHealth},
    {Topic::Bargains, "Bargains", &TTavMsg::CpteBargains},
    {Topic::Finance, "Finance", &TTavMsg::CpteFinance},
    {Topic::Junk, "Junk", &TTavMsg::cptejunk},
}};

DictionaryEntry SplitEntry(std::string_view entry) {
    // One digit only: "12ad" gives weight 1 and word "2ad".
    if (!entry.empty() && entry[0] >= '0' && entry[0] <= '9')
        return {entry[0] - '0', entry.substr(1)};
    return {0, entry};
}

}  // namespace orvel
