/*
 * Gathers the lists model's lists into the two input structures the analysis reads.
 */
#include "analysis_inputs/lists_adapter.hpp"

namespace orvel {

ReferenceLists ReferenceFromLists(const ListsModel& lists) {
    std::array<StringList, kTopicCount> dictionaries;
    // Each topic's dictionary goes into the array slot of that topic's enum value.
    for (Topic t : kTopics) dictionaries[static_cast<std::size_t>(t)] = lists.Dictionary(t);
    return ReferenceLists(std::move(dictionaries), lists.Spammers(), lists.Newsletters());
}

PersonalLists PersonalFromLists(const ListsModel& lists) {
    return {lists.Forbidden(), lists.Protected(), lists.Overbid(), lists.Overtect()};
}

}  // namespace orvel
