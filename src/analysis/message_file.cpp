#include "analysis/message_file.hpp"

#include "mail/top_lines.hpp"

namespace orvel {

FetchedMessage FetchLikeTop(std::string_view text, std::size_t body_lines) {
    FetchedMessage out;
    // Views of the lines: only those the TOP keeps are copied.
    const std::vector<std::string_view> all = SplitLineViews(text);

    // Every line but an unterminated last one ends with a line break, which
    // the server counts as CR LF.
    int64_t size = 0;
    for (const auto& l : all) size += static_cast<int64_t>(l.size()) + 2;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') size -= 2;
    out.size = size;

    const std::size_t kept = TopLineCount(std::span(all), body_lines);
    out.lines.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept));
    return out;
}

std::size_t TopLinesForLevel(SurveillanceLevel level) {
    switch (level) {
        case SurveillanceLevel::Medium:
            return 32;
        case SurveillanceLevel::Low:
            return 4;
        case SurveillanceLevel::High:
            break;
    }
    return 128;
}

}  // namespace orvel
