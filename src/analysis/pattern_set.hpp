// A multi-pattern matcher over texts compared in upper case.
//
// The topic dictionaries hold thousands of entries after the Adult expansion,
// and every entry is counted with overlapping occurrences. One substring
// search per entry would read each message thousands of times; the matcher
// reads it once — a filter of the byte pairs (or four-byte groups) that can
// begin a pattern, then a walk down a trie of all patterns from each
// candidate position — and reports exactly the occurrences those searches
// would find, each from its first byte.
//
// The text is upper-cased (A-Z only) while it is read. Patterns are matched
// byte for byte as given, so a pattern holding a lower-case letter a-z can
// never match; callers upper-case patterns first when the rule says "both
// sides upper-cased". Empty patterns never match.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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
    // True when any pattern occurs in one of the lines. The same answer as
    // AnyIn over the lines joined with line breaks, as long as no pattern
    // holds a line break itself (see SpansLines).
    bool AnyInLines(const std::vector<std::string>& lines) const;
    // True when some pattern holds a CR or LF, so a match can cross lines.
    bool SpansLines() const { return spans_lines_; }

  private:
    // Trie walks from the positions where a pattern can start, reporting
    // every pattern that starts there; stops early when `on_match` returns true.
    template <typename OnMatch>
    bool Walks(std::string_view text, OnMatch&& on_match) const;
    void AddStart(const std::string& pattern);
    // Byte pairs (the second 256 for the end of the text) that can begin a match.
    void SetStart(unsigned b0, unsigned b1);
    bool StartsAt(unsigned b0, unsigned b1) const;
    static constexpr int kGramBits = 18;
    static std::size_t GramSlot(uint32_t gram) { return (gram * 2654435761u) >> (32 - kGramBits); }
    bool GramMayStart(uint32_t gram) const {
        const std::size_t slot = GramSlot(gram);
        return (grams_[slot / 64] >> (slot % 64)) & 1;
    }

    std::size_t pattern_count_ = 0;
    bool spans_lines_ = false;
    uint64_t starts_[(256 * 257 + 63) / 64] = {};
    std::size_t gram_ = 0;         // 3 or 4 when every pattern is that long, else 0
    std::vector<uint64_t> grams_;  // 1 << kGramBits bits when gram_
    struct Edge {
        uint8_t byte;
        int32_t child;
    };
    std::array<int32_t, 256> root_{};  // child of the root by text byte, or -1
    std::vector<int32_t> edge_begin_;
    std::vector<Edge> edges_;
    std::vector<int32_t> out_begin_;  // patterns ending exactly at a node:
    std::vector<int32_t> out_ids_;    //   out_ids_[out_begin_[n] .. out_begin_[n + 1])
    // The patterns under four bytes when there are longer ones too (same ids).
    std::shared_ptr<const PatternSet> short_;
};

}  // namespace orvel
