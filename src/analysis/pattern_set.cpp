#include "analysis/pattern_set.hpp"

#include <deque>

#include "common/text.hpp"

namespace orvel {

namespace {

bool HasLowerAZ(std::string_view s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

}  // namespace

PatternSet::PatternSet(const std::vector<std::string>& patterns) : pattern_count_(patterns.size()) {
    // Only bytes that occur in some pattern get a class of their own; every
    // other byte shares class 0, which keeps the transition table small.
    bool used[256] = {};
    for (const auto& p : patterns) {
        if (p.empty() || HasLowerAZ(p)) continue;
        for (char c : p) used[static_cast<unsigned char>(c)] = true;
    }
    classes_ = 1;
    for (int b = 0; b < 256; ++b)
        if (used[b]) class_of_[b] = static_cast<uint8_t>(classes_++);
    // Reading the text in upper case: a-z take the class of A-Z.
    for (int b = 'a'; b <= 'z'; ++b) class_of_[b] = class_of_[b - 'a' + 'A'];

    const auto width = static_cast<std::size_t>(classes_);
    next_.assign(width, -1);
    std::vector<std::vector<int32_t>> ends(1);
    for (std::size_t id = 0; id < patterns.size(); ++id) {
        const auto& p = patterns[id];
        if (p.empty() || HasLowerAZ(p)) continue;
        int32_t node = 0;
        for (char c : p) {
            const std::size_t slot = node * width + class_of_[static_cast<unsigned char>(c)];
            if (next_[slot] < 0) {
                next_[slot] = static_cast<int32_t>(ends.size());
                ends.emplace_back();
                next_.resize(next_.size() + width, -1);
            }
            node = next_[slot];
        }
        ends[node].push_back(static_cast<int32_t>(id));
    }

    const std::size_t nodes = ends.size();
    out_begin_.assign(nodes + 1, 0);
    for (std::size_t n = 0; n < nodes; ++n) {
        out_begin_[n + 1] = out_begin_[n] + static_cast<int32_t>(ends[n].size());
        out_ids_.insert(out_ids_.end(), ends[n].begin(), ends[n].end());
    }

    // Breadth-first: failure links, then the full transition table and the
    // output links (nearest suffix node where a pattern ends).
    std::vector<int32_t> fail(nodes, 0);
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
        const int32_t u = queue.front();
        queue.pop_front();
        const int32_t f = fail[u];
        out_link_[u] = (out_begin_[f + 1] > out_begin_[f]) ? f : out_link_[f];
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
}

template <typename OnMatch>
void PatternSet::Scan(std::string_view text, OnMatch&& on_match) const {
    if (out_ids_.empty()) return;
    const auto width = static_cast<std::size_t>(classes_);
    int32_t state = 0;
    for (char c : text) {
        state = next_[state * width + class_of_[static_cast<unsigned char>(c)]];
        for (int32_t t = report_[state]; t >= 0; t = out_link_[t])
            for (int32_t k = out_begin_[t]; k < out_begin_[t + 1]; ++k) on_match(out_ids_[k]);
    }
}

void PatternSet::Count(std::string_view text, std::vector<uint32_t>& counts) const {
    Scan(text, [&](int32_t id) { ++counts[id]; });
}

void PatternSet::Mark(std::string_view text, std::vector<char>& found) const {
    Scan(text, [&](int32_t id) { found[id] = 1; });
}

bool PatternSet::AnyIn(std::string_view text) const {
    if (out_ids_.empty()) return false;
    const auto width = static_cast<std::size_t>(classes_);
    int32_t state = 0;
    for (char c : text) {
        state = next_[state * width + class_of_[static_cast<unsigned char>(c)]];
        if (report_[state] >= 0) return true;
    }
    return false;
}

}  // namespace orvel
