// The six topics, their dictionaries and the record counters they feed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lists/lists.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {

// Topic (lists/lists.hpp) numbers the dictionaries in their loading order.
constexpr std::size_t kTopicCount = 6;

struct TopicInfo {
    Topic topic;
    const char* name;  // asked of the topic selector (case counts)
    int16_t TTavMsg::*counter;
};

// Indexed by Topic.
extern const std::array<TopicInfo, kTopicCount> kTopicInfo;
inline const TopicInfo& Info(Topic t) { return kTopicInfo[static_cast<std::size_t>(t)]; }

// A dictionary entry: an optional leading digit is its weight, the rest its word.
struct DictionaryEntry {
    int weight = 0;
    std::string_view word;
};
DictionaryEntry SplitEntry(std::string_view entry);

}  // namespace orvel
