#include "analysis/message_file.hpp"

#include <algorithm>

namespace orvel {

FetchedMessage FetchLikeTop(std::string_view text, std::size_t body_lines) {
    FetchedMessage out;
    StringList all = SplitLines(text);

    // Every line but an unterminated last one ends with a line break, which
    // the server counts as CR LF.
    int64_t size = 0;
    for (const auto& l : all) size += static_cast<int64_t>(l.size()) + 2;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') size -= 2;
    out.size = size;

    std::size_t keep = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].empty()) {
            keep = std::min(all.size(), i + 1 + body_lines);
            break;
        }
    }
    all.resize(keep);
    out.lines = std::move(all);
    return out;
}

std::size_t TopLinesForLevel(int level) {
    switch (level) {
        case 1:
            return 32;
        case 2:
            return 4;
        default:
            return 128;
    }
}

}  // namespace orvel
