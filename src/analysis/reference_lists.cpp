#include "analysis/reference_lists.hpp"

#include <utility>

namespace orvel {

ReferenceLists::ReferenceLists(std::array<StringList, kTopicCount> dictionaries,
                               StringList spammers, StringList newsletters)
    : dictionaries_(std::move(dictionaries)),
      spammers_(std::move(spammers)),
      newsletters_(std::move(newsletters)) {
    std::vector<std::string> words;
    for (std::size_t t = 0; t < kTopicCount; ++t) {
        first_id_[t] = words.size();
        for (const auto& entry : dictionaries_[t])
            words.push_back(UpperCase(SplitEntry(entry).word));
    }
    first_id_[kTopicCount] = words.size();
    dictionary_words_ = PatternSet(words);

    words.clear();
    for (const auto& entry : spammers_) words.push_back(UpperCase(entry));
    spammer_words_ = PatternSet(words);

    // Newsletter entries are compared as stored against an upper-cased text,
    // so only entries written in capitals can ever match (PatternSet drops
    // the others by itself).
    newsletter_words_ = PatternSet(newsletters_);
}

bool ReferenceLists::HasSpammerIn(std::string_view upper_text) const {
    return spammer_words_.AnyIn(upper_text);
}

bool ReferenceLists::IsKnownNewsletter(std::string_view text) const {
    return newsletter_words_.AnyIn(text);
}

}  // namespace orvel
