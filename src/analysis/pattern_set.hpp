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
    // True when any pattern occurs in one of the lines. The same answer as
    // AnyIn over the lines joined with line breaks, as long as no pattern
    // holds a line break itself (see SpansLines).
    bool AnyInLines(const std::vector<std::string>& lines) const;
    // True when some pattern holds a CR or LF, so a match can cross lines.
    bool SpansLines() const { return spans_lines_; }

  private:
    // The automaton over the whole text: every occurrence, once each.
    template <typename OnMatch>
    void Scan(std::string_view text, OnMatch&& on_match) const;
    // Trie walks from the positions where a pattern can start; stops early
    // when `on_match` returns true.
    template <typename OnStop>
    bool Walks(std::string_view text, OnStop&& on_match) const;
    // Byte pairs (the second 256 for the end of the text) that can begin a match.
    void SetStart(unsigned b0, unsigned b1);
    bool StartsAt(unsigned b0, unsigned b1) const;
    // With every pattern at least four bytes long, a sharper filter: a hash
    // of the first four bytes (upper-cased) of every pattern.
    static std::size_t QuadSlot(uint32_t quad) { return (quad * 2654435761u) >> 16; }
    bool QuadMayStart(uint32_t quad) const {
        const std::size_t slot = QuadSlot(quad);
        return (quads_[slot / 64] >> (slot % 64)) & 1;
    }

    std::size_t pattern_count_ = 0;
    bool spans_lines_ = false;
    int classes_ = 1;
    uint8_t class_of_[256] = {};
    uint64_t starts_[(256 * 257 + 63) / 64] = {};
    bool use_quads_ = false;
    std::vector<uint64_t> quads_;  // 1 << 16 bits when use_quads_
    // Transitions: next_[row + class], where a row starts at node * classes_.
    // Entries hold the target's row shifted left by two, bit 0 set when the
    // target reports a match and bit 1 when the transition is an edge of the
    // trie, so a scan reads one entry per byte.
    std::vector<int32_t> next_;
    std::vector<int32_t> out_link_;   // nearest proper suffix node ending a pattern, or -1
    std::vector<int32_t> report_;     // first node to report from: itself or out_link_
    std::vector<int32_t> out_begin_;  // patterns ending exactly at a node:
    std::vector<int32_t> out_ids_;    //   out_ids_[out_begin_[n] .. out_begin_[n + 1])
};

}  // namespace orvel
