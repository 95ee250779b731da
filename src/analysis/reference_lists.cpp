#include "analysis/reference_lists.hpp"

#include <algorithm>
#include <utility>

#include "analysis/heuristics.hpp"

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
    dictionary_patterns_ = std::make_shared<const std::vector<std::string>>(std::move(words));

    words.clear();
    for (const auto& entry : spammers_) words.push_back(UpperCase(entry));
    spammer_words_ = PatternSet(words);
    words.insert(words.end(), kMailingListWords.begin(), kMailingListWords.end());
    body_words_ = PatternSet(words);
    body_word_patterns_ = std::move(words);
    words.clear();

    // Newsletter entries are compared as stored against an upper-cased text,
    // so only entries written in capitals can ever match (PatternSet drops
    // the others by itself).
    newsletter_words_ = PatternSet(newsletters_);

    words.assign(newsletters_.begin(), newsletters_.end());
    for (const auto& entry : spammers_) words.push_back(UpperCase(entry));
    for (std::string_view marker : kKnownOriginMarkers) words.push_back(UpperCase(marker));
    header_words_ = PatternSet(words);
}

bool ReferenceLists::HasSpammerIn(std::string_view upper_text) const {
    return spammer_words_.AnyIn(upper_text);
}

bool ReferenceLists::IsKnownNewsletter(std::string_view text) const {
    return newsletter_words_.AnyIn(text);
}

// List entries come from line-based files and hold no line break, so a match
// never crosses a line: the lines can be searched one by one, which spares
// joining every message's text. Entries with a break fall back to the join.
bool ReferenceLists::HasSpammerInLines(const StringList& lines) const {
    if (spammer_words_.SpansLines()) return HasSpammerIn(JoinLines(lines));
    return spammer_words_.AnyInLines(lines);
}

ReferenceLists::BodyWords ReferenceLists::FindBodyWords(const StringList& lines) const {
    std::vector<char> found(body_words_.Size(), 0);
    body_words_.MarkInLines(lines, found);
    BodyWords words = BodyWordsFound(found);
    // An entry holding a line break can match across lines, which the pass
    // line by line does not see: the joined text answers then.
    if (spammer_words_.SpansLines()) words.spammer = HasSpammerInLines(lines);
    return words;
}

ReferenceLists::BodyWords ReferenceLists::BodyWordsFound(std::span<const char> found) const {
    BodyWords words;
    const std::size_t spammers = spammers_.size();
    for (std::size_t i = 0; i < kMailingListWords.size(); ++i)
        words.mailing_list[i] = found[spammers + i];
    words.spammer =
        std::any_of(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(spammers),
                    [](char f) { return f != 0; });
    return words;
}

ReferenceLists::RawWords ReferenceLists::FindRawWords(const StringList& raw,
                                                      const StringList& headers) const {
    const bool header_prefix =
        headers.size() <= raw.size() && std::equal(headers.begin(), headers.end(), raw.begin());
    if (!header_prefix || newsletter_words_.SpansLines() || spammer_words_.SpansLines())
        return {IsKnownNewsletterInLines(raw), HasSpammerInLines(headers)};
    // No entry holds a line break, so the lines are searched one by one: the
    // header lines once for both lists, the others for the newsletters.
    const std::span<const std::string> lines(raw);
    std::vector<char> found(header_words_.Size(), 0);
    header_words_.MarkInLines(lines.first(headers.size()), found);
    const auto newsletters = static_cast<std::ptrdiff_t>(newsletters_.size());
    const auto spammers_end = newsletters + static_cast<std::ptrdiff_t>(spammers_.size());
    auto any = [](auto from, auto to) {
        return std::any_of(from, to, [](char f) { return f != 0; });
    };
    RawWords words;
    words.spammer_in_headers = any(found.begin() + newsletters, found.begin() + spammers_end);
    words.origin_marker_possible = any(found.begin() + spammers_end, found.end());
    words.newsletter = any(found.begin(), found.begin() + newsletters) ||
                       newsletter_words_.AnyInLines(lines.subspan(headers.size()));
    return words;
}

bool ReferenceLists::IsKnownNewsletterInLines(const StringList& lines) const {
    if (newsletter_words_.SpansLines()) return IsKnownNewsletter(JoinLines(lines));
    return newsletter_words_.AnyInLines(lines);
}

std::vector<std::string> UpperCaseAll(std::span<const std::string> entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(UpperCase(e));
    return out;
}

const PatternSet& ForbiddenWordsCache::For(std::span<const std::string> forbidden) {
    if (!built_ ||
        !std::equal(forbidden.begin(), forbidden.end(), entries_.begin(), entries_.end())) {
        entries_.assign(forbidden.begin(), forbidden.end());
        set_ = PatternSet(UpperCaseAll(forbidden));
        built_ = true;
    }
    return set_;
}

const PatternSet& ForbiddenWordsCache::WithDictionary(std::span<const std::string> forbidden,
                                                      const ReferenceLists& reference) {
    if (!joint_dictionary_ || joint_dictionary_ != reference.DictionaryPatterns() ||
        !std::equal(forbidden.begin(), forbidden.end(), joint_entries_.begin(),
                    joint_entries_.end())) {
        joint_dictionary_ = reference.DictionaryPatterns();
        joint_entries_.assign(forbidden.begin(), forbidden.end());
        std::vector<std::string> patterns;
        if (joint_dictionary_) patterns = *joint_dictionary_;
        for (auto& entry : UpperCaseAll(forbidden)) patterns.push_back(std::move(entry));
        const auto& body_words = reference.BodyWordPatterns();
        patterns.insert(patterns.end(), body_words.begin(), body_words.end());
        joint_set_ = PatternSet(patterns);
    }
    return joint_set_;
}

}  // namespace orvel
