// A multi-pattern matcher over texts compared in upper case.
//
// The topic dictionaries hold thousands of entries after the Adult expansion,
// and every entry is counted with overlapping occurrences. One substring
// search per entry would read each message thousands of times; the matcher
// reads it once — a filter of the byte pairs (or four-byte groups) that can
// begin a pattern, then a walk down a trie of all patterns from each
// candidate position — and reports exactly the occurrences those searches
// would find, each from its first byte. A set of a few patterns whose first
// bytes are alike enough finds its candidates with a vector filter instead
// (see PrefixFilter), sixteen positions at a time.
//
// The text is upper-cased (A-Z only) while it is read. Patterns are matched
// byte for byte as given, so a pattern holding a lower-case letter a-z can
// never match; callers upper-case patterns first when the rule says "both
// sides upper-cased". Empty patterns never match.
//
// Where Hyperscan is available the set is also compiled for it, and its
// vectorised scan does the work; the trie stays as the fallback when the
// scan cannot run, and is the whole matcher where the library is missing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/literal_scanner.hpp"
#include "analysis/prefix_filter.hpp"

namespace orvel {

class PatternSet {
  public:
    PatternSet() = default;
    explicit PatternSet(const std::vector<std::string>& patterns);
    // Fastest lets a set find its candidates with the vector filter or the
    // scanner wherever they serve it; Plain keeps to the trie's own filters.
    // Both find exactly the same occurrences.
    enum class Matching { Fastest, Plain };
    PatternSet(const std::vector<std::string>& patterns, Matching matching);

    // Sets from this many patterns on get the scanner: its database takes
    // milliseconds to build where the trie takes microseconds, and its scan
    // gains most over large sets.
    static constexpr std::size_t kScannerFrom = 500;
    // True when the scanner does the matching (Hyperscan present, large set).
    bool Vectorised() const { return scanner_ != nullptr; }
    // True when the vector filter finds this set's candidates.
    bool Filtered() const { return filter_.has_value(); }

    std::size_t Size() const { return pattern_count_; }

    // counts[i] += number of (overlapping) occurrences of pattern i in the text.
    // `counts` must hold Size() entries.
    void Count(std::string_view text, std::vector<uint32_t>& counts) const;
    // found[i] := 1 for every pattern i that occurs in the text (others untouched).
    void Mark(std::string_view text, std::vector<char>& found) const;
    // True when any pattern occurs in the text.
    bool AnyIn(std::string_view text) const;
    // The same over a text given in pieces laid end to end (see LinePieces),
    // so a text need not be copied together to be searched.
    void Count(std::span<const std::string_view> pieces, std::vector<uint32_t>& counts) const;
    void Mark(std::span<const std::string_view> pieces, std::vector<char>& found) const;
    // True when any pattern occurs in one of the lines. The same answer as
    // AnyIn over the lines joined with line breaks, as long as no pattern
    // holds a line break itself (see SpansLines).
    bool AnyInLines(std::span<const std::string> lines) const;
    // found[i] := 1 for every pattern i that occurs in one of the lines.
    void MarkInLines(std::span<const std::string> lines, std::vector<char>& found) const;
    // Appends the id of every occurrence in the text given in pieces: a
    // message holds few of a large set's patterns, so a list of what was
    // found costs less than a count for every pattern (see TallyHits).
    void CollectIds(std::span<const std::string_view> pieces, std::vector<uint32_t>& ids) const;
    void CollectIds(std::string_view text, std::vector<uint32_t>& ids) const;
    // True when some pattern holds a CR or LF, so a match can cross lines.
    bool SpansLines() const { return spans_lines_; }

  private:
    PatternSet(const std::vector<std::string>& patterns, bool with_scanner, bool with_filter);
    // Every occurrence in the text laid together from the pieces, by the
    // scanner or else the trie; true when `on_match` asked to stop.
    template <typename OnMatch>
    bool Scan(std::span<const std::string_view> pieces, OnMatch&& on_match) const;
    // Every occurrence within the lines taken one by one.
    template <typename OnMatch>
    bool ScanLines(std::span<const std::string> lines, OnMatch&& on_match) const;
    // The trie's walks of this set and of its short patterns.
    template <typename OnMatch>
    bool TrieWalks(std::string_view text, OnMatch&& on_match) const;
    // Trie walks from the positions where a pattern can start, reporting
    // every pattern that starts there; stops early when `on_match` returns true.
    template <typename OnMatch>
    bool Walks(std::string_view text, OnMatch&& on_match) const;
    // The walk from position i alone.
    template <typename OnMatch>
    bool WalkFrom(std::string_view text, std::size_t i, OnMatch& on_match) const;
    // The walk from position i when its first `gram_` bytes (upper-cased)
    // are `gram`: straight to the node they lead to, then on down the text.
    template <typename OnMatch>
    bool WalkFromGram(std::string_view text, std::size_t i, uint32_t gram, OnMatch& on_match) const;
    // Reports the patterns ending at `node`, reached by the text before j,
    // and at every node further down the text from there.
    template <typename OnMatch>
    bool WalkOn(std::string_view text, std::size_t j, int32_t node, OnMatch& on_match) const;
    // The node at depth gram_ that the group leads to, or -1.
    int32_t GramNode(uint32_t gram) const;
    std::size_t GramNodeSlot(uint32_t gram) const;
    void AddGramNode(uint32_t gram, int32_t node);
    // Walks of this set (groups of four) and its short set (groups of three)
    // in one pass over the text.
    template <typename OnMatch>
    bool WalksWithShort(std::string_view text, OnMatch& on_match) const;
    // Walks of a set whose patterns are all skip_span_ bytes or longer,
    // leaping over the stretches of text where none can start.
    template <typename OnMatch>
    bool SkippingWalks(std::string_view text, OnMatch& on_match) const;
    static constexpr int kShiftBits = 14;
    static std::size_t ShiftSlot(uint32_t block) {
        return (block * 2654435761u) >> (32 - kShiftBits);
    }
    void AddStart(const std::string& pattern);
    // Byte pairs (the second 256 for the end of the text) that can begin a match.
    void SetStart(unsigned b0, unsigned b1);
    bool StartsAt(unsigned b0, unsigned b1) const;
    // 8 KB: a table four times the size let through a few positions fewer,
    // but missed the first-level cache so often that it cost more.
    static constexpr int kGramBits = 16;
    static std::size_t GramSlot(uint32_t gram) { return (gram * 2654435761u) >> (32 - kGramBits); }
    // Behind the vector filter, which lets through few positions of a few
    // patterns' groups, a smaller table sifts as well and stays in the cache.
    static constexpr int kSiftBits = 14;
    std::size_t StartSlot(uint32_t gram) const {
        return filter_ ? GramSlot(gram) >> (kGramBits - kSiftBits) : GramSlot(gram);
    }

    std::size_t pattern_count_ = 0;
    bool spans_lines_ = false;
    std::vector<uint64_t> starts_;  // 256 * 257 bits, when neither gram_ nor filter_
    std::size_t gram_ = 0;          // 3 or 4 when every pattern is that long, else 0
    std::vector<uint64_t> grams_;   // 1 << kGramBits (kSiftBits) bits when gram_
    // When gram_: every group of gram_ bytes that begins a pattern, with the
    // trie node it leads to; open addressing, a power of two long, at most
    // half full. It settles the candidates that the filter lets through in
    // one probe, where a walk would search the widest nodes of the trie.
    struct GramEntry {
        uint32_t gram;
        int32_t node;  // -1: free
    };
    std::vector<GramEntry> gram_nodes_;
    int gram_node_shift_ = 32;  // 32 - log2 of its length
    // When every pattern is four bytes or longer (and the set is small
    // enough for the leaps to be long): skip_span_ is the shortest
    // length (at most kMaxSkipSpan), and shifts_ tells, for a group of three
    // bytes (by ShiftSlot) ending a window of skip_span_ bytes, how far the
    // window may move on before a pattern could begin in it: the fewest
    // bytes that follow the group within the first skip_span_ bytes of any
    // pattern holding it there. Groups sharing a slot share the smallest.
    std::size_t skip_span_ = 0;
    std::vector<uint8_t> shifts_;
    static constexpr std::size_t kMinSkipSpan = 4;
    static constexpr std::size_t kMaxSkipSpan = 32;
    struct Edge {
        uint8_t byte;
        int32_t child;
    };
    std::array<int32_t, 256> root_{};  // child of the root by text byte, or -1
    // Node n's children are edges_[nodes_[n].edge_begin .. nodes_[n + 1].edge_begin),
    // and the patterns ending there out_ids_[nodes_[n].out_begin ..
    // nodes_[n + 1].out_begin): side by side, a step of a walk reads both
    // from one place.
    struct Node {
        int32_t edge_begin;
        int32_t out_begin;
    };
    std::vector<Node> nodes_;  // one more than there are nodes
    std::vector<Edge> edges_;
    std::vector<int32_t> out_ids_;
    // The patterns under four bytes when there are longer ones too (same ids).
    std::shared_ptr<const PatternSet> short_;
    std::shared_ptr<const LiteralScanner> scanner_;  // null without Hyperscan
    // Sets of a few patterns find their candidates with the vector filter
    // (when the processor has it) instead of the filters above.
    std::optional<PrefixFilter> filter_;
};

// A pattern that occurs, and how often.
struct PatternHit {
    uint32_t id;
    uint32_t count;
};
// The collected ids as one hit per pattern, by ascending id.
std::vector<PatternHit> TallyHits(std::vector<uint32_t> ids);

// The pieces of "the text of" the lines as JoinLines makes it (each line
// followed by CR LF), for the matchers that take pieces: views into the
// lines, nothing copied.
std::vector<std::string_view> LinePieces(std::span<const std::string> lines);

}  // namespace orvel
