// A multi-pattern matcher (Aho-Corasick) over texts compared in upper case.
//
// The topic dictionaries hold thousands of entries after the Adult expansion,
// and every entry is counted with overlapping occurrences. One substring
// search per entry would read each message thousands of times; the automaton
// reads it once and reports exactly the occurrences those searches would find.
//
// The text is upper-cased (A-Z only) while it is read. Patterns are matched
// byte for byte as given, so a pattern holding a lower-case letter a-z can
// never match; callers upper-case patterns first when the rule says "both
// sides upper-cased". Empty patterns never match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class PatternSet {
  public:
    PatternSet() = default;
    explicit PatternSet(const std::vector<std::string>& patterns);

    std::size_t Size() const { return pattern_count_; }

    // counts[i] += number of (overlapping) occurrences of pattern i in the text.
    // `counts` must hold Size() entries.
    void Count(std::string_view text, std::vector<uint32_t>& counts) const;
    // found[i] := 1 for every pattern i that occurs in the text (others untouched).
    void Mark(std::string_view text, std::vector<char>& found) const;
    // True when any pattern occurs in the text.
    bool AnyIn(std::string_view text) const;

  private:
    template <typename OnMatch>
    void Scan(std::string_view text, OnMatch&& on_match) const;

    std::size_t pattern_count_ = 0;
    int classes_ = 1;
    uint8_t class_of_[256] = {};
    std::vector<int32_t> next_;       // node * classes_ + class -> node
    std::vector<int32_t> out_link_;   // nearest proper suffix node ending a pattern, or -1
    std::vector<int32_t> report_;     // first node to report from: itself or out_link_
    std::vector<int32_t> out_begin_;  // patterns ending exactly at a node:
    std::vector<int32_t> out_ids_;    //   out_ids_[out_begin_[n] .. out_begin_[n + 1])
};

}  // namespace orvel
