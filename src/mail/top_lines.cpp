#include "mail/top_lines.hpp"

#include <algorithm>

namespace orvel {

StringList TopOfMessage(const StringList& lines, std::size_t bodyLines) {
    const auto blank =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); });
    if (blank == lines.end()) return lines;
    const auto bodyStart = blank + 1;
    const auto available = static_cast<std::size_t>(lines.end() - bodyStart);
    return StringList(lines.begin(),
                      bodyStart + static_cast<std::ptrdiff_t>(std::min(bodyLines, available)));
}

}  // namespace orvel
