// What a POP3 TOP gives of a message: its header lines, the empty line after
// them and the first lines of the body.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "common/text.hpp"

namespace orvel {

StringList TopOfMessage(const StringList& lines, std::size_t bodyLines);

// How many of the lines TopOfMessage keeps, for lines of any string type.
template <typename Line>
std::size_t TopLineCount(std::span<const Line> lines, std::size_t bodyLines) {
    const auto blank =
        std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.empty(); });
    if (blank == lines.end()) return lines.size();
    const auto bodyStart = static_cast<std::size_t>(blank - lines.begin()) + 1;
    return bodyStart + std::min(bodyLines, lines.size() - bodyStart);
}

}  // namespace orvel
