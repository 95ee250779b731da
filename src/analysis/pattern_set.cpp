#include "analysis/pattern_set.hpp"

#include <algorithm>
#include <cstdint>

#include "common/text.hpp"

namespace orvel {

namespace {

bool HasLowerAZ(std::string_view s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

bool Usable(const std::string& p) { return !p.empty() && !HasLowerAZ(p); }

constexpr int32_t kEndsPattern = 1;  // the child is where some pattern ends
constexpr int32_t kEdge = 2;         // the child exists
constexpr int kRowShift = 2;

// The first `length` bytes upper-cased (A-Z only), the first one highest.
uint32_t Gram(const char* p, std::size_t length) {
    uint32_t q = 0;
    for (std::size_t k = 0; k < length; ++k)
        q = (q << 8) | static_cast<unsigned char>(UpperAZ(p[k]));
    return q;
}

}  // namespace

PatternSet::PatternSet(const std::vector<std::string>& patterns) : pattern_count_(patterns.size()) {
    // Only bytes that occur in some pattern get a class of their own; every
    // other byte shares class 0, which keeps the rows short.
    bool used[256] = {};
    std::size_t total_length = 0;
    std::size_t shortest = SIZE_MAX;
    for (const auto& p : patterns) {
        if (!Usable(p)) continue;
        total_length += p.size();
        shortest = std::min(shortest, p.size());
        for (char c : p) used[static_cast<unsigned char>(c)] = true;
        if (p.find_first_of("\r\n") != std::string::npos) spans_lines_ = true;
    }
    classes_ = 1;
    for (int b = 0; b < 256; ++b)
        if (used[b]) class_of_[b] = static_cast<uint8_t>(classes_++);
    // Reading the text in upper case: a-z take the class of A-Z.
    for (int b = 'a'; b <= 'z'; ++b) class_of_[b] = class_of_[b - 'a' + 'A'];

    // The trie, one row of `width` children per node.
    const auto width = static_cast<std::size_t>(classes_);
    std::vector<int32_t> child;
    child.reserve((total_length + 1) * width);
    child.assign(width, -1);
    std::size_t nodes = 1;
    std::vector<std::pair<int32_t, int32_t>> ends;  // (node, pattern id)
    // Patterns of three bytes or more get the sharper filter of their first
    // three or four bytes.
    gram_ = (shortest == SIZE_MAX || shortest < 3) ? 0 : std::min<std::size_t>(shortest, 4);
    if (gram_) grams_.assign((std::size_t{1} << 16) / 64, 0);
    for (std::size_t id = 0; id < patterns.size(); ++id) {
        const auto& p = patterns[id];
        if (!Usable(p)) continue;
        std::size_t node = 0;
        for (char c : p) {
            const std::size_t slot = node * width + class_of_[static_cast<unsigned char>(c)];
            if (child[slot] < 0) {
                child[slot] = static_cast<int32_t>(nodes++);
                child.resize(nodes * width, -1);
            }
            node = static_cast<std::size_t>(child[slot]);
        }
        ends.emplace_back(static_cast<int32_t>(node), static_cast<int32_t>(id));
        AddStart(p);
    }

    std::stable_sort(ends.begin(), ends.end());
    out_begin_.assign(nodes + 1, 0);
    for (const auto& [node, id] : ends) ++out_begin_[node + 1];
    for (std::size_t n = 0; n < nodes; ++n) out_begin_[n + 1] += out_begin_[n];
    out_ids_.reserve(ends.size());
    for (const auto& [node, id] : ends) out_ids_.push_back(id);

    // Children as tagged rows (see next_).
    next_.assign(child.size(), 0);
    for (std::size_t i = 0; i < child.size(); ++i) {
        if (child[i] < 0) continue;
        const auto node = static_cast<std::size_t>(child[i]);
        const bool ends_here = out_begin_[node + 1] > out_begin_[node];
        next_[i] = static_cast<int32_t>((node * width) << kRowShift) | kEdge |
                   (ends_here ? kEndsPattern : 0);
    }
}

// Where a pattern can start in a text: a hash of its first `gram_` bytes,
// or else its first two bytes, in either case for letters (a one-byte
// pattern starts wherever its byte stands).
void PatternSet::AddStart(const std::string& p) {
    if (gram_) {
        const std::size_t slot = GramSlot(Gram(p.data(), gram_));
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

// Patterns rarely start at a given byte, so each position is first checked
// against the start filter (independent reads the processor can overlap),
// and only candidates walk the trie from there. Every occurrence is found
// once, from its first byte, so overlapping occurrences all count.
template <typename OnMatch>
bool PatternSet::Walks(std::string_view text, OnMatch&& on_match) const {
    if (out_ids_.empty()) return false;
    const auto width = static_cast<std::size_t>(classes_);
    const std::size_t n = text.size();
    // Walks the trie from `i`; true when `on_match` asks to stop.
    auto walk = [&](std::size_t i) {
        int32_t entry = 0;
        for (std::size_t j = i; j < n; ++j) {
            entry = next_[static_cast<std::size_t>(entry >> kRowShift) +
                          class_of_[static_cast<unsigned char>(text[j])]];
            if (!(entry & kEdge)) return false;
            if (entry & kEndsPattern) {
                const std::size_t node = static_cast<std::size_t>(entry >> kRowShift) / width;
                for (int32_t k = out_begin_[node]; k < out_begin_[node + 1]; ++k)
                    if (on_match(out_ids_[k])) return true;
            }
        }
        return false;
    };
    if (gram_) {
        if (n < gram_) return false;
        const uint32_t mask = gram_ == 4 ? 0xFFFFFFFFu : (uint32_t{1} << (8 * gram_)) - 1;
        uint32_t gram = Gram(text.data(), gram_ - 1);
        for (std::size_t i = 0; i + gram_ <= n; ++i) {
            gram = ((gram << 8) | static_cast<unsigned char>(UpperAZ(text[i + gram_ - 1]))) & mask;
            if (GramMayStart(gram) && walk(i)) return true;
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
    Walks(text, [&](int32_t id) {
        ++counts[id];
        return false;
    });
}

void PatternSet::Mark(std::string_view text, std::vector<char>& found) const {
    Walks(text, [&](int32_t id) {
        found[id] = 1;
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
