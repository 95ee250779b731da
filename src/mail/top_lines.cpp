/*
 * Keeps the first lines TopLineCount allows: the headers, the blank separator and up to bodyLines
 * body lines.
 */
#include "mail/top_lines.hpp"

namespace orvel {

StringList TopOfMessage(const StringList& lines, std::size_t bodyLines) {
    const std::size_t kept = TopLineCount(std::span(lines), bodyLines);
    return StringList(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kept));
}

}  // namespace orvel
