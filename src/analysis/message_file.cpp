#include "analysis/message_file.hpp"

#include "mail/top_lines.hpp"

namespace orvel {

FetchedMessage FetchLikeTop(std::string_view text, std::size_t body_lines) {
    FetchedMessage out;
    const StringList all = SplitLines(text);

    // Every line but an unterminated last one ends with a line break, which
    // the server counts as CR LF.
    int64_t size = 0;
    for (const auto& l : all) size += static_cast<int64_t>(l.size()) + 2;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') size -= 2;
    out.size = size;

    out.lines = TopOfMessage(all, body_lines);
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
