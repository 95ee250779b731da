// The lists the analysis reads: the built-in topic dictionaries, the
// referenced spammers and the known newsletters (compiled once, after the
// start-up loading, since they never change afterwards), and the user's
// four personal lists (read live, as they stand at the time of the check).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pattern_set.hpp"
#include "analysis/topics.hpp"
#include "common/text.hpp"

namespace orvel {

class ReferenceLists {
  public:
    ReferenceLists() = default;
    // Dictionaries indexed by Topic, in their list order.
    ReferenceLists(std::array<StringList, kTopicCount> dictionaries, StringList spammers,
                   StringList newsletters);

    const StringList& Dictionary(Topic t) const {
        return dictionaries_[static_cast<std::size_t>(t)];
    }
    const StringList& Spammers() const { return spammers_; }
    const StringList& Newsletters() const { return newsletters_; }

    // Every dictionary word, upper-cased, in one matcher. The pattern id of
    // entry i of topic t is FirstId(t) + i.
    const PatternSet& DictionaryWords() const { return dictionary_words_; }
    std::size_t FirstId(Topic t) const { return first_id_[static_cast<std::size_t>(t)]; }

    // True when a referenced-spammer entry, upper-cased, occurs in the text.
    // `upper_text` must already be upper-cased.
    bool HasSpammerIn(std::string_view upper_text) const;
    // True when a newsletter entry, as stored, occurs in the upper-cased text.
    bool IsKnownNewsletter(std::string_view text) const;

  private:
    std::array<StringList, kTopicCount> dictionaries_;
    std::array<std::size_t, kTopicCount + 1> first_id_{};
    StringList spammers_;
    StringList newsletters_;
    PatternSet dictionary_words_;
    PatternSet spammer_words_;
    PatternSet newsletter_words_;
};

// The four personal lists, as the lists model holds them at the time of the check.
struct PersonalLists {
    std::span<const std::string> forbidden;
    std::span<const std::string> protected_list;
    std::span<const std::string> overbid;
    std::span<const std::string> overtect;
};

}  // namespace orvel
