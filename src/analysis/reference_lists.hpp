// The lists the analysis reads: the built-in topic dictionaries, the
// referenced spammers and the known newsletters (compiled once, after the
// start-up loading, since they never change afterwards), and the user's
// four personal lists (read live, as they stand at the time of the check).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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
    // The patterns of DictionaryWords() in id order, for a matcher over them
    // and more; a new list each time the lists are compiled.
    const std::shared_ptr<const std::vector<std::string>>& DictionaryPatterns() const {
        return dictionary_patterns_;
    }

    // True when a referenced-spammer entry occurs in the text (both upper-cased).
    bool HasSpammerIn(std::string_view text) const;
    // The same over "the text of" the lines, without joining them.
    bool HasSpammerInLines(const StringList& lines) const;
    // True when a newsletter entry, as stored, occurs in the upper-cased text.
    bool IsKnownNewsletter(std::string_view text) const;
    // What one pass over the body lines finds for two tests: a referenced
    // spammer, and which of kMailingListWords occur.
    struct BodyWords {
        bool spammer = false;
        std::array<char, 3> mailing_list{};
    };
    BodyWords FindBodyWords(const StringList& lines) const;
    // The patterns FindBodyWords looks for: the spammer entries upper-cased,
    // then kMailingListWords; and its answer from which of them occur
    // (found[i] for pattern i), for a pass that looked for them among others.
    const std::vector<std::string>& BodyWordPatterns() const { return body_word_patterns_; }
    BodyWords BodyWordsFound(std::span<const char> found) const;
    // True when a body word holds a line break, so that a pass over the
    // lines laid together could find one across two of them.
    bool BodyWordsSpanLines() const { return body_words_.SpansLines(); }
    // What one pass over the raw lines finds for two tests: a newsletter
    // entry anywhere (IsKnownNewsletterInLines), and a referenced spammer in
    // the header lines (HasSpammerInLines). The header lines are the raw
    // lines before the first empty one, as the parser takes them; when
    // `headers` are other lines, each test makes its own pass.
    // The same pass looks for the known-origin markers ignoring case: when
    // none is there, HasKnownOrigin, which heeds case, cannot answer yes.
    struct RawWords {
        bool newsletter = false;
        bool spammer_in_headers = false;
        bool origin_marker_possible = true;
    };
    RawWords FindRawWords(const StringList& raw, const StringList& headers) const;
    bool IsKnownNewsletterInLines(const StringList& lines) const;

  private:
    std::array<StringList, kTopicCount> dictionaries_;
    std::array<std::size_t, kTopicCount + 1> first_id_{};
    StringList spammers_;
    StringList newsletters_;
    std::shared_ptr<const std::vector<std::string>> dictionary_patterns_ =
        std::make_shared<const std::vector<std::string>>();
    PatternSet dictionary_words_;
    PatternSet spammer_words_;
    PatternSet newsletter_words_;
    // The spammer entries, then kMailingListWords.
    std::vector<std::string> body_word_patterns_;
    PatternSet body_words_;
    // The newsletter entries as stored, then the spammer entries, then the
    // known-origin markers upper-cased.
    PatternSet header_words_;
};

// The four personal lists, as the lists model holds them at the time of the check.
struct PersonalLists {
    std::span<const std::string> forbidden;
    std::span<const std::string> protected_list;
    std::span<const std::string> overbid;
    std::span<const std::string> overtect;
};

// The Forbidden list compiled into a matcher, rebuilt whenever the list's
// entries differ from those it was built from. The body search counts every
// entry over the whole body; one pass of the matcher replaces a search per
// entry. Owned by whoever runs the checks; single-threaded like them.
class ForbiddenWordsCache {
  public:
    // Pattern i is entry i of `forbidden`, upper-cased.
    const PatternSet& For(std::span<const std::string> forbidden);
    // The dictionary words of `reference` (ids as in its DictionaryWords())
    // followed by the Forbidden entries (entry i at id DictionaryWords().Size()
    // + i), then its body words (BodyWordPatterns(), after the Forbidden
    // entries) in one matcher: the body count needs the first two over the
    // same text as the analysis the third, and one pass reads it once.
    // Rebuilt whenever a list changes.
    const PatternSet& WithDictionary(std::span<const std::string> forbidden,
                                     const ReferenceLists& reference);

  private:
    StringList entries_;
    PatternSet set_;
    bool built_ = false;
    StringList joint_entries_;
    // Held, so a newer dictionary can never be taken for the one compiled.
    // Each compile of the reference lists makes a new one, so it also tells
    // when their body words may have changed.
    std::shared_ptr<const std::vector<std::string>> joint_dictionary_;
    PatternSet joint_set_;
};

// The Forbidden entries upper-cased, as the matcher takes them.
std::vector<std::string> UpperCaseAll(std::span<const std::string> entries);

}  // namespace orvel
