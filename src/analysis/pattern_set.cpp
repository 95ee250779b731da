#include "analysis/pattern_set.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "common/text.hpp"

namespace orvel {

namespace {

bool HasLowerAZ(std::string_view s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

// UpperAZ of every byte, read from a table in the scanning loops.
constexpr std::array<uint8_t, 256> kUpperAZ = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<uint8_t>(UpperAZ(static_cast<char>(static_cast<unsigned char>(b))));
    return table;
}();

bool Usable(const std::string& p) { return !p.empty() && !HasLowerAZ(p); }

// The first `length` bytes upper-cased (A-Z only), the first one highest.
uint32_t Gram(const char* p, std::size_t length) {
    uint32_t q = 0;
    for (std::size_t k = 0; k < length; ++k)
        q = (q << 8) | static_cast<unsigned char>(UpperAZ(p[k]));
    return q;
}

// The ids of the chosen patterns in byte order, equal ones by id. They are
// sorted by their first eight bytes as one number first: most pairs differ
// there, and a whole comparison is needed only for the others.
template <typename Chosen>
std::vector<uint32_t> InByteOrder(const std::vector<std::string>& patterns, Chosen chosen) {
    struct Sorted {
        uint64_t head;
        uint32_t id;
    };
    std::vector<Sorted> sorted;
    for (std::size_t id = 0; id < patterns.size(); ++id) {
        if (!chosen(id)) continue;
        uint64_t head = 0;
        for (std::size_t k = 0; k < 8; ++k)
            head = (head << 8) |
                   (k < patterns[id].size() ? static_cast<unsigned char>(patterns[id][k]) : 0u);
        sorted.push_back({head, static_cast<uint32_t>(id)});
    }
    std::sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) {
        if (a.head != b.head) return a.head < b.head;
        const int c = patterns[a.id].compare(patterns[b.id]);
        return c < 0 || (c == 0 && a.id < b.id);
    });
    std::vector<uint32_t> order;
    order.reserve(sorted.size());
    for (const Sorted& e : sorted) order.push_back(e.id);
    return order;
}

}  // namespace

PatternSet::PatternSet(const std::vector<std::string>& patterns)
    : PatternSet(patterns, Matching::Fastest) {}

PatternSet::PatternSet(const std::vector<std::string>& patterns, Matching matching)
    : PatternSet(patterns, matching == Matching::Fastest, matching == Matching::Fastest) {}

PatternSet::PatternSet(const std::vector<std::string>& patterns, bool with_scanner,
                       bool with_filter)
    : pattern_count_(patterns.size()) {
    std::vector<char> usable(patterns.size());
    for (std::size_t id = 0; id < patterns.size(); ++id) usable[id] = Usable(patterns[id]);
    if (with_scanner && patterns.size() >= kScannerFrom) {
        std::vector<LiteralScanner::Literal> literals;
        for (std::size_t id = 0; id < patterns.size(); ++id)
            if (usable[id]) literals.push_back({patterns[id], static_cast<uint32_t>(id)});
        scanner_ = LiteralScanner::Compile(literals);
    }
    // A few short patterns must not blunt the filter for all the others:
    // those under four bytes (under three for the vector filter, which
    // looks at three) go to a set of their own, under the same ids.
    const auto usable_count = static_cast<std::size_t>(std::count(usable.begin(), usable.end(), 1));
    const bool few =
        with_filter && usable_count <= PrefixFilter::kMaxPatterns && PrefixFilter::Available();
    const std::size_t long_from = few ? 3 : 4;
    std::size_t longer = 0, shorter = 0;
    for (std::size_t id = 0; id < patterns.size(); ++id) {
        if (!usable[id]) continue;
        const std::string& p = patterns[id];
        (p.size() >= long_from ? longer : shorter) += 1;
        if (HoldsLineBreak(p)) spans_lines_ = true;
    }
    const bool split = longer > 0 && shorter > 0;
    if (split) {
        std::vector<std::string> short_ones(patterns.size());
        for (std::size_t id = 0; id < patterns.size(); ++id)
            if (usable[id] && patterns[id].size() < long_from) short_ones[id] = patterns[id];
        short_ = std::shared_ptr<const PatternSet>(new PatternSet(short_ones, false, with_filter));
    }
    auto mine = [&](std::size_t id) {
        return usable[id] && (!split || patterns[id].size() >= long_from);
    };
    std::size_t shortest = SIZE_MAX;
    std::vector<const std::string*> mine_patterns;
    for (std::size_t id = 0; id < patterns.size(); ++id)
        if (mine(id)) {
            shortest = std::min(shortest, patterns[id].size());
            mine_patterns.push_back(&patterns[id]);
        }
    if (few) filter_ = PrefixFilter::Make(mine_patterns);
    // Patterns of three bytes or more get the sharper filter of their first
    // three or four bytes (three behind the vector filter, whose candidates
    // it sifts before a walk).
    gram_ = (shortest == SIZE_MAX || shortest < 3) ? 0
            : filter_                              ? 3
                                                   : std::min<std::size_t>(shortest, 4);
    if (gram_)
        grams_.assign((std::size_t{1} << (filter_ ? kSiftBits : kGramBits)) / 64, 0);
    else if (!filter_ && shortest != SIZE_MAX)
        starts_.assign((256 * 257 + 63) / 64, 0);

    // The trie, laid out flat: the children of node n are the edges_ from
    // nodes_[n].edge_begin to the next node's, sorted by byte. Walks stay
    // near the root, so this small layout is read from the cache where a full
    // table per node would not be. It is built from the patterns in byte
    // order: each shares the path of the one before as far as their common
    // beginning and adds nodes below it, so every node's children are made in
    // rising byte order and no node needs a list of its own.
    const std::vector<uint32_t> order = InByteOrder(patterns, mine);
    struct Link {
        int32_t parent;
        Edge edge;
    };
    std::vector<Link> links;                        // in the order the nodes are made
    std::vector<int32_t> path{0};                   // the nodes of the previous pattern, root first
    std::vector<std::pair<int32_t, int32_t>> ends;  // (node, pattern id)
    std::vector<std::pair<uint32_t, int32_t>> gram_nodes;  // (group, node at depth gram_)
    const std::string* previous = nullptr;
    int32_t nodes_made = 1;
    for (uint32_t id : order) {
        const std::string& p = patterns[id];
        std::size_t common = 0;
        if (previous)
            while (common < p.size() && common < previous->size() &&
                   p[common] == (*previous)[common])
                ++common;
        path.resize(common + 1);
        for (std::size_t depth = common; depth < p.size(); ++depth) {
            links.push_back({path[depth], {static_cast<uint8_t>(p[depth]), nodes_made}});
            path.push_back(nodes_made++);
        }
        ends.emplace_back(path[p.size()], static_cast<int32_t>(id));
        if (gram_) gram_nodes.emplace_back(Gram(p.data(), gram_), path[gram_]);
        if (gram_ || !filter_) AddStart(p);
        previous = &p;
    }

    const auto nodes = static_cast<std::size_t>(nodes_made);
    std::vector<int32_t> edge_begin(nodes + 1, 0);
    for (const Link& l : links) ++edge_begin[static_cast<std::size_t>(l.parent) + 1];
    for (std::size_t n = 0; n < nodes; ++n) edge_begin[n + 1] += edge_begin[n];
    edges_.resize(links.size());
    std::vector<int32_t> filled(edge_begin.begin(), edge_begin.end() - 1);
    for (const Link& l : links) edges_[static_cast<std::size_t>(filled[l.parent]++)] = l.edge;
    root_.fill(-1);
    for (int32_t k = edge_begin[0]; k < edge_begin[1]; ++k) {
        const Edge& e = edges_[static_cast<std::size_t>(k)];
        root_[e.byte] = e.child;
        // The text is read upper-cased: a-z lead where A-Z do.
        if (e.byte >= 'A' && e.byte <= 'Z') root_[e.byte - 'A' + 'a'] = e.child;
    }

    if (gram_ == 4 && shortest >= kMinSkipSpan) {
        skip_span_ = std::min(shortest, kMaxSkipSpan);
        const auto leap = static_cast<uint8_t>(skip_span_ - 2);
        shifts_.assign(std::size_t{1} << kShiftBits, leap);
        std::size_t narrowed = 0;
        for (uint32_t id : order) {
            const std::string& p = patterns[id];
            for (std::size_t end = 2; end < skip_span_; ++end) {
                uint8_t& shift = shifts_[ShiftSlot(Gram(p.data() + end - 2, 3))];
                if (shift == leap) ++narrowed;
                shift = std::min(shift, static_cast<uint8_t>(skip_span_ - 1 - end));
            }
        }
        // A large set narrows so many groups (here more than a sixteenth)
        // that the leaps are short and the plain pass is faster.
        if (narrowed * 16 > shifts_.size()) {
            skip_span_ = 0;
            shifts_ = {};
        }
    }
    if (gram_) {
        std::sort(gram_nodes.begin(), gram_nodes.end());
        gram_nodes.erase(std::unique(gram_nodes.begin(), gram_nodes.end()), gram_nodes.end());
        std::size_t slots = 16;
        while (slots < 2 * gram_nodes.size()) slots *= 2;
        gram_nodes_.assign(slots, {0, -1});
        gram_node_shift_ = 32 - std::countr_zero(slots);
        for (const auto& [gram, node] : gram_nodes) AddGramNode(gram, node);
    }

    std::stable_sort(ends.begin(), ends.end());
    std::vector<int32_t> out_begin(nodes + 1, 0);
    for (const auto& [node, id] : ends) ++out_begin[node + 1];
    for (std::size_t n = 0; n < nodes; ++n) out_begin[n + 1] += out_begin[n];
    nodes_.resize(nodes + 1);
    for (std::size_t n = 0; n <= nodes; ++n) nodes_[n] = {edge_begin[n], out_begin[n]};
    out_ids_.reserve(ends.size());
    for (const auto& [node, id] : ends) out_ids_.push_back(id);
}

// Where a pattern can start in a text: a hash of its first `gram_` bytes,
// or else its first two bytes, in either case for letters (a one-byte
// pattern starts wherever its byte stands).
void PatternSet::AddStart(const std::string& p) {
    if (gram_) {
        const std::size_t slot = StartSlot(Gram(p.data(), gram_));
        grams_[slot / 64] |= uint64_t{1} << (slot % 64);
        return;
    }
    auto cases = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return std::pair<unsigned, unsigned>{b, (c >= 'A' && c <= 'Z') ? b - 'A' + 'a' : b};
    };
    const auto [a0, a1] = cases(p[0]);
    for (unsigned b0 : {a0, a1}) {
        if (p.size() == 1) {
            for (unsigned b1 = 0; b1 <= 256; ++b1) SetStart(b0, b1);
        } else {
            const auto [c0, c1] = cases(p[1]);
            SetStart(b0, c0);
            SetStart(b0, c1);
        }
    }
}

void PatternSet::SetStart(unsigned b0, unsigned b1) {
    const std::size_t bit = b0 * 257 + b1;
    starts_[bit / 64] |= uint64_t{1} << (bit % 64);
}

bool PatternSet::StartsAt(unsigned b0, unsigned b1) const {
    const std::size_t bit = b0 * 257 + b1;
    return (starts_[bit / 64] >> (bit % 64)) & 1;
}

// The product's top bits, which every byte of the group stirs (its low bits
// would hold only the group's last bytes, and groups alike in those would
// crowd together).
std::size_t PatternSet::GramNodeSlot(uint32_t gram) const {
    return (gram * 2246822519u) >> gram_node_shift_;
}

void PatternSet::AddGramNode(uint32_t gram, int32_t node) {
    const std::size_t mask = gram_nodes_.size() - 1;
    std::size_t s = GramNodeSlot(gram);
    while (gram_nodes_[s].node >= 0) s = (s + 1) & mask;
    gram_nodes_[s] = {gram, node};
}

int32_t PatternSet::GramNode(uint32_t gram) const {
    const std::size_t mask = gram_nodes_.size() - 1;
    for (std::size_t s = GramNodeSlot(gram);; s = (s + 1) & mask) {
        const GramEntry& e = gram_nodes_[s];
        if (e.node < 0 || e.gram == gram) return e.node;
    }
}

template <typename OnMatch>
bool PatternSet::WalkOn(std::string_view text, std::size_t j, int32_t node,
                        OnMatch& on_match) const {
    for (;;) {
        const Node* here = nodes_.data() + node;  // with the next: where its lists end
        for (int32_t k = here[0].out_begin; k < here[1].out_begin; ++k)
            if (on_match(static_cast<uint32_t>(out_ids_[k]))) return true;
        if (j == text.size()) return false;
        const uint8_t byte = kUpperAZ[static_cast<unsigned char>(text[j++])];
        const Edge* e = edges_.data() + here[0].edge_begin;
        const Edge* end = edges_.data() + here[1].edge_begin;
        while (e != end && e->byte < byte) ++e;
        if (e == end || e->byte != byte) return false;
        node = e->child;
    }
}

template <typename OnMatch>
bool PatternSet::WalkFrom(std::string_view text, std::size_t i, OnMatch& on_match) const {
    const int32_t node = root_[static_cast<unsigned char>(text[i])];
    return node >= 0 && WalkOn(text, i + 1, node, on_match);
}

// No pattern of the set ends above depth gram_, so nothing is missed by
// starting below it.
template <typename OnMatch>
bool PatternSet::WalkFromGram(std::string_view text, std::size_t i, uint32_t gram,
                              OnMatch& on_match) const {
    const int32_t node = GramNode(gram);
    return node >= 0 && WalkOn(text, i + gram_, node, on_match);
}

// Patterns rarely start at a given byte, so each position is first checked
// against the start filter (independent reads the processor can overlap),
// and only candidates walk the trie from there. Every occurrence is found
// once, from its first byte, so overlapping occurrences all count.
template <typename OnMatch>
bool PatternSet::Walks(std::string_view text, OnMatch&& on_match) const {
    if (out_ids_.empty()) return false;
    auto walk = [&](std::size_t i) { return WalkFrom(text, i, on_match); };
    if (filter_ && gram_ == 3) {
        return filter_->Candidates(text, [&](std::size_t i) {
            if (i + 3 > text.size()) return false;
            const uint32_t gram = Gram(text.data() + i, 3);
            const std::size_t slot = StartSlot(gram);
            return ((grams_[slot / 64] >> (slot % 64)) & 1) &&
                   WalkFromGram(text, i, gram, on_match);
        });
    }
    if (filter_) return filter_->Candidates(text, walk);
    const std::size_t n = text.size();
    // The group length is made a constant of each loop: the rolling group
    // then needs no mask for four bytes, and upper-casing is one table read.
    auto gram_walks = [&](auto length) {
        constexpr std::size_t g = decltype(length)::value;
        if (n < g) return false;
        // Locals, not members: the compiler cannot tell that a match
        // reported leaves them alone, and would read them again every byte.
        const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
        const uint64_t* const grams = grams_.data();
        const std::size_t last = n - g;
        uint32_t gram = Gram(text.data(), g - 1);
        for (std::size_t i = 0; i <= last; ++i) {
            gram = (gram << 8) | kUpperAZ[bytes[i + g - 1]];
            if constexpr (g < 4) gram &= (uint32_t{1} << (8 * g)) - 1;
            const std::size_t slot = GramSlot(gram);
            if (((grams[slot / 64] >> (slot % 64)) & 1) && WalkFromGram(text, i, gram, on_match))
                return true;
        }
        return false;
    };
    if (skip_span_) return SkippingWalks(text, on_match);
    if (gram_ == 4) return gram_walks(std::integral_constant<std::size_t, 4>{});
    if (gram_ == 3) return gram_walks(std::integral_constant<std::size_t, 3>{});
    for (std::size_t i = 0; i < n; ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const unsigned b1 = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 256;
        if (StartsAt(b0, b1) && walk(i)) return true;
    }
    return false;
}

// A window of skip_span_ bytes is moved along the text by the group of three
// bytes at its end: a group that ends no pattern's first skip_span_ bytes
// lets it leap almost its whole length; where a pattern could begin at the
// window's first byte, the four-byte filter and a walk decide. Occurrences
// are reported by their first byte, in order, as the plain walks do.
template <typename OnMatch>
bool PatternSet::SkippingWalks(std::string_view text, OnMatch& on_match) const {
    const std::size_t span = skip_span_;
    const std::size_t n = text.size();
    if (n < span) return false;  // every pattern is longer than the text
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const uint8_t* const shifts = shifts_.data();
    const uint64_t* const grams = grams_.data();
    auto upper = [&](std::size_t k) { return uint32_t{kUpperAZ[bytes[k]]}; };
    for (std::size_t end = span - 1; end < n;) {
        const uint32_t block = (upper(end - 2) << 16) | (upper(end - 1) << 8) | upper(end);
        if (const uint8_t shift = shifts[ShiftSlot(block)]) {
            end += shift;
            continue;
        }
        const std::size_t i = end + 1 - span;
        const uint32_t gram =
            (upper(i) << 24) | (upper(i + 1) << 16) | (upper(i + 2) << 8) | upper(i + 3);
        const std::size_t slot = GramSlot(gram);
        if (((grams[slot / 64] >> (slot % 64)) & 1) && WalkFromGram(text, i, gram, on_match))
            return true;
        ++end;
    }
    return false;
}

template <typename OnMatch>
bool PatternSet::TrieWalks(std::string_view text, OnMatch&& on_match) const {
    if (short_ && gram_ == 4 && short_->gram_ == 3 && !short_->short_ && !short_->filter_ &&
        !short_->out_ids_.empty())
        return WalksWithShort(text, on_match);
    return Walks(text, on_match) || (short_ && short_->TrieWalks(text, on_match));
}

// The set and its three-byte patterns in one pass: the group of three bytes
// from each position is read once for both filters, where two passes would
// each pay for reading the text. Occurrences are reported in another order
// than the two passes would, which none of the callers depends on.
template <typename OnMatch>
bool PatternSet::WalksWithShort(std::string_view text, OnMatch& on_match) const {
    const PatternSet& small = *short_;
    const std::size_t n = text.size();
    if (n < 3) return false;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const uint64_t* const grams = grams_.data();
    const uint64_t* const small_grams = small.grams_.data();
    auto may_start = [](const uint64_t* filter, uint32_t gram) {
        const std::size_t slot = GramSlot(gram);
        return (filter[slot / 64] >> (slot % 64)) & 1;
    };
    uint32_t three = Gram(text.data(), 2);
    for (std::size_t i = 0; i + 3 <= n; ++i) {
        three = ((three << 8) | kUpperAZ[bytes[i + 2]]) & 0xFFFFFFu;
        if (may_start(small_grams, three) && small.WalkFromGram(text, i, three, on_match))
            return true;
        if (i + 4 > n) continue;
        const uint32_t four = (three << 8) | kUpperAZ[bytes[i + 3]];
        if (may_start(grams, four) && WalkFromGram(text, i, four, on_match)) return true;
    }
    return false;
}

// The scanner fails only before it reports anything (no memory for its
// working space), so the trie can take over without counting twice.
template <typename OnMatch>
bool PatternSet::Scan(std::span<const std::string_view> pieces, OnMatch&& on_match) const {
    if (scanner_) {
        const auto outcome = scanner_->Scan(pieces, on_match);
        if (outcome != LiteralScanner::Outcome::Failed)
            return outcome == LiteralScanner::Outcome::Stopped;
    }
    if (pieces.size() == 1) return TrieWalks(pieces[0], on_match);
    std::size_t size = 0;
    for (std::string_view p : pieces) size += p.size();
    std::string joined;
    joined.reserve(size);
    for (std::string_view p : pieces) joined += p;
    return TrieWalks(joined, on_match);
}

template <typename OnMatch>
bool PatternSet::ScanLines(std::span<const std::string> lines, OnMatch&& on_match) const {
    if (scanner_ && !spans_lines_) {
        // No pattern holds a line break, so none matches across the one laid
        // between two lines: one scan answers for all of them.
        const auto outcome = scanner_->Scan(LinePieces(lines), on_match);
        if (outcome != LiteralScanner::Outcome::Failed)
            return outcome == LiteralScanner::Outcome::Stopped;
    }
    // The vector filter reads whole blocks: lines laid together with a
    // break between them, which no pattern crosses, fill its blocks where
    // short lines one by one would each leave most of one unread.
    if (filter_ && !spans_lines_) return TrieWalks(JoinLines(lines), on_match);
    for (const auto& line : lines)
        if (TrieWalks(line, on_match)) return true;
    return false;
}

void PatternSet::Count(std::span<const std::string_view> pieces,
                       std::vector<uint32_t>& counts) const {
    Scan(pieces, [&](uint32_t id) {
        ++counts[id];
        return false;
    });
}

void PatternSet::Mark(std::span<const std::string_view> pieces, std::vector<char>& found) const {
    Scan(pieces, [&](uint32_t id) {
        found[id] = 1;
        return false;
    });
}

void PatternSet::Count(std::string_view text, std::vector<uint32_t>& counts) const {
    Count(std::span(&text, 1), counts);
}

void PatternSet::Mark(std::string_view text, std::vector<char>& found) const {
    Mark(std::span(&text, 1), found);
}

void PatternSet::CollectIds(std::span<const std::string_view> pieces,
                            std::vector<uint32_t>& ids) const {
    Scan(pieces, [&](uint32_t id) {
        ids.push_back(id);
        return false;
    });
}

void PatternSet::CollectIds(std::string_view text, std::vector<uint32_t>& ids) const {
    CollectIds(std::span(&text, 1), ids);
}

std::vector<PatternHit> TallyHits(std::vector<uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    std::vector<PatternHit> hits;
    for (uint32_t id : ids) {
        if (hits.empty() || hits.back().id != id)
            hits.push_back({id, 1});
        else
            ++hits.back().count;
    }
    return hits;
}

bool PatternSet::AnyIn(std::string_view text) const {
    return Scan(std::span(&text, 1), [](uint32_t) { return true; });
}

bool PatternSet::AnyInLines(std::span<const std::string> lines) const {
    return ScanLines(lines, [](uint32_t) { return true; });
}

void PatternSet::MarkInLines(std::span<const std::string> lines, std::vector<char>& found) const {
    ScanLines(lines, [&](uint32_t id) {
        found[id] = 1;
        return false;
    });
}

std::vector<std::string_view> LinePieces(std::span<const std::string> lines) {
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * lines.size());
    for (const auto& line : lines) {
        pieces.emplace_back(line);
        pieces.emplace_back("\r\n");
    }
    return pieces;
}

}  // namespace orvel
