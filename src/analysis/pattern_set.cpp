#include "analysis/pattern_set.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "common/text.hpp"

namespace orvel {

namespace {

bool HasLowerAZ(std::string_view s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

bool Usable(const std::string& p) { return !p.empty() && !HasLowerAZ(p); }

constexpr int32_t kReports = 1;   // the target state ends a pattern (itself or a suffix)
constexpr int32_t kTrieEdge = 2;  // the transition extends the current prefix by one byte
constexpr int kRowShift = 2;

// Four bytes upper-cased (A-Z only), the first one highest.
uint32_t Quad(const char* p) {
    uint32_t q = 0;
    for (int k = 0; k < 4; ++k) q = (q << 8) | static_cast<unsigned char>(UpperAZ(p[k]));
    return q;
}

}  // namespace

PatternSet::PatternSet(const std::vector<std::string>& patterns) : pattern_count_(patterns.size()) {
    // Only bytes that occur in some pattern get a class of their own; every
    // other byte shares class 0, which keeps the transition table small.
    bool used[256] = {};
    std::size_t total_length = 0;
    for (const auto& p : patterns) {
        if (!Usable(p)) continue;
        total_length += p.size();
        for (char c : p) used[static_cast<unsigned char>(c)] = true;
        if (p.find_first_of("\r\n") != std::string::npos) spans_lines_ = true;
    }
    classes_ = 1;
    for (int b = 0; b < 256; ++b)
        if (used[b]) class_of_[b] = static_cast<uint8_t>(classes_++);
    // Reading the text in upper case: a-z take the class of A-Z.
    for (int b = 'a'; b <= 'z'; ++b) class_of_[b] = class_of_[b - 'a' + 'A'];

    // The trie, one row of `width` transitions per node.
    const auto width = static_cast<std::size_t>(classes_);
    next_.reserve((total_length + 1) * width);
    next_.assign(width, -1);
    std::size_t nodes = 1;
    std::vector<std::pair<int32_t, int32_t>> ends;  // (node, pattern id)
    for (std::size_t id = 0; id < patterns.size(); ++id) {
        const auto& p = patterns[id];
        if (!Usable(p)) continue;
        std::size_t node = 0;
        for (char c : p) {
            const std::size_t slot = node * width + class_of_[static_cast<unsigned char>(c)];
            if (next_[slot] < 0) {
                next_[slot] = static_cast<int32_t>(nodes++);
                next_.resize(nodes * width, -1);
            }
            node = static_cast<std::size_t>(next_[slot]);
        }
        ends.emplace_back(static_cast<int32_t>(node), static_cast<int32_t>(id));
        // Where a pattern can start: its first two bytes (a one-byte pattern
        // starts wherever its byte stands, whatever follows).
        const auto b0 = static_cast<unsigned char>(p[0]);
        if (p.size() == 1) {
            for (int b1 = 0; b1 <= 256; ++b1) SetStart(b0, b1);
        } else {
            SetStart(b0, static_cast<unsigned char>(p[1]));
            // A second byte A-Z also starts a match when the text has it in lower case.
            if (p[1] >= 'A' && p[1] <= 'Z')
                SetStart(b0, static_cast<unsigned char>(p[1] - 'A' + 'a'));
        }
        if (p[0] >= 'A' && p[0] <= 'Z') {
            const unsigned char lower0 = static_cast<unsigned char>(p[0] - 'A' + 'a');
            for (int b1 = 0; b1 <= 256; ++b1)
                if (StartsAt(b0, b1)) SetStart(lower0, b1);
        }
    }
    std::size_t shortest = SIZE_MAX;
    for (const auto& p : patterns)
        if (Usable(p)) shortest = std::min(shortest, p.size());
    use_quads_ = shortest != SIZE_MAX && shortest >= 4;
    if (use_quads_) {
        quads_.assign((std::size_t{1} << 16) / 64, 0);
        for (const auto& p : patterns) {
            if (!Usable(p)) continue;
            const std::size_t slot = QuadSlot(Quad(p.data()));
            quads_[slot / 64] |= uint64_t{1} << (slot % 64);
        }
    }
    std::stable_sort(ends.begin(), ends.end());
    out_begin_.assign(nodes + 1, 0);
    for (const auto& [node, id] : ends) ++out_begin_[node + 1];
    for (std::size_t n = 0; n < nodes; ++n) out_begin_[n + 1] += out_begin_[n];
    out_ids_.reserve(ends.size());
    for (const auto& [node, id] : ends) out_ids_.push_back(id);

    // Breadth-first: failure links, then the full transition table and the
    // output links (nearest suffix node where a pattern ends).
    std::vector<int32_t> fail(nodes, 0);
    std::vector<char> trie_edge(next_.size(), 0);
    for (std::size_t i = 0; i < next_.size(); ++i) trie_edge[i] = next_[i] >= 0;
    out_link_.assign(nodes, -1);
    report_.assign(nodes, -1);
    std::deque<int32_t> queue;
    for (std::size_t c = 0; c < width; ++c) {
        int32_t& child = next_[c];
        if (child < 0) {
            child = 0;
        } else {
            fail[child] = 0;
            queue.push_back(child);
        }
    }
    while (!queue.empty()) {
        const auto u = static_cast<std::size_t>(queue.front());
        queue.pop_front();
        const auto f = static_cast<std::size_t>(fail[u]);
        out_link_[u] = (out_begin_[f + 1] > out_begin_[f]) ? static_cast<int32_t>(f) : out_link_[f];
        for (std::size_t c = 0; c < width; ++c) {
            int32_t& v = next_[u * width + c];
            if (v < 0) {
                v = next_[f * width + c];
            } else {
                fail[v] = next_[f * width + c];
                queue.push_back(v);
            }
        }
    }
    for (std::size_t n = 0; n < nodes; ++n)
        report_[n] = (out_begin_[n + 1] > out_begin_[n]) ? static_cast<int32_t>(n) : out_link_[n];
    // From node numbers to tagged rows (see next_).
    for (std::size_t i = 0; i < next_.size(); ++i) {
        const auto node = static_cast<std::size_t>(next_[i]);
        next_[i] = static_cast<int32_t>((node * width) << kRowShift) |
                   (trie_edge[i] ? kTrieEdge : 0) | (report_[node] >= 0 ? kReports : 0);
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

template <typename OnMatch>
void PatternSet::Scan(std::string_view text, OnMatch&& on_match) const {
    if (out_ids_.empty()) return;
    const auto width = static_cast<std::size_t>(classes_);
    int32_t entry = 0;
    for (char c : text) {
        entry = next_[static_cast<std::size_t>(entry >> kRowShift) +
                      class_of_[static_cast<unsigned char>(c)]];
        if (!(entry & kReports)) continue;
        const auto node = static_cast<std::size_t>(entry >> kRowShift) / width;
        for (int32_t t = report_[node]; t >= 0; t = out_link_[t])
            for (int32_t k = out_begin_[t]; k < out_begin_[t + 1]; ++k) on_match(out_ids_[k]);
    }
}

// Patterns rarely start at a given byte, so each position is first checked
// against the table of starting byte pairs (independent reads the processor
// can overlap), and only candidates walk the trie from there.
template <typename OnStop>
bool PatternSet::Walks(std::string_view text, OnStop&& on_match) const {
    if (out_ids_.empty()) return false;
    const std::size_t n = text.size();
    // Walks the trie from `i`; true when `on_match` asks to stop.
    auto walk = [&](std::size_t i) {
        int32_t entry = 0;
        for (std::size_t j = i; j < n; ++j) {
            entry = next_[static_cast<std::size_t>(entry >> kRowShift) +
                          class_of_[static_cast<unsigned char>(text[j])]];
            if (!(entry & kTrieEdge)) return false;
            if ((entry & kReports) && on_match(entry)) return true;
        }
        return false;
    };
    if (use_quads_) {
        if (n < 4) return false;
        uint32_t quad = Quad(text.data()) >> 8;
        for (std::size_t i = 0; i + 4 <= n; ++i) {
            quad = (quad << 8) | static_cast<unsigned char>(UpperAZ(text[i + 3]));
            if (QuadMayStart(quad) && walk(i)) return true;
        }
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const unsigned b1 = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 256;
        if (StartsAt(b0, b1) && walk(i)) return true;
    }
    return false;
}

void PatternSet::Count(std::string_view text, std::vector<uint32_t>& counts) const {
    Scan(text, [&](int32_t id) { ++counts[id]; });
}

void PatternSet::Mark(std::string_view text, std::vector<char>& found) const {
    const auto width = static_cast<std::size_t>(classes_);
    // Every pattern the walked state reports occurs in the text: the one that
    // ends there, and its suffixes.
    Walks(text, [&](int32_t entry) {
        const auto node = static_cast<std::size_t>(entry >> kRowShift) / width;
        for (int32_t t = report_[node]; t >= 0; t = out_link_[t])
            for (int32_t k = out_begin_[t]; k < out_begin_[t + 1]; ++k) found[out_ids_[k]] = 1;
        return false;
    });
}

bool PatternSet::AnyIn(std::string_view text) const {
    return Walks(text, [](int32_t) { return true; });
}

bool PatternSet::AnyInLines(const std::vector<std::string>& lines) const {
    for (const auto& line : lines)
        if (AnyIn(line)) return true;
    return false;
}

}  // namespace orvel
