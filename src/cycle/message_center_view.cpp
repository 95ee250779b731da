/*
 * Turns stored text into message-list column widths and back, and fills the rule panel's prompts
 * from a clicked list row. ColumnWidthsText writes the form that ColumnWidthsFromText reads.
 */
#include "cycle/message_center_view.hpp"

#include "common/integer.hpp"

namespace orvel {

namespace {
// The entries' sub-items the rule panel reads.
constexpr std::size_t kSubjectSubItem = 2;
constexpr std::size_t kFromSubItem = 3;
}  // namespace

const StringList& MessageListColumns() {
    static const StringList columns = {"X", "Account", "Comment", "Subject", "From",
                                       "#", "CC",      "Sz/Kb",   "Date"};
    return columns;
}

std::vector<int> ColumnWidthsFromText(std::string_view text, std::size_t columns) {
    std::vector<int> widths;
    widths.reserve(columns);
    std::size_t at = 0;
    // Example: "35|120|" for three columns gives 35, 120 and kFallbackColumnWidth, because the
    // empty part after the last bar parses to nothing. A fourth column would find at past the end
    // and take the fallback without searching.
    while (widths.size() < columns) {
        if (at > text.size()) {
            widths.push_back(kFallbackColumnWidth);
            continue;
        }
        const std::size_t bar = text.find('|', at);
        const std::string_view part =
            text.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at);
        const std::optional<int> width = ParseInteger<int>(part, {.minus = false});
        widths.push_back(width ? *width : kFallbackColumnWidth);
        at = bar == std::string_view::npos ? text.size() + 1 : bar + 1;
    }
    return widths;
}

std::string ColumnWidthsText(const std::vector<int>& widths) {
    std::string text;
    for (int width : widths) text += std::to_string(width) + "|";
    return text;
}

RulePrompts RulePromptsOf(const ListRow& entry) {
    RulePrompts prompts;
    prompts.subject = entry.SubItem(kSubjectSubItem);
    prompts.sender = entry.SubItem(kFromSubItem);
    // A sender without "@" names no server: the box stays empty rather than
    // offering the whole sender as one.
    const std::size_t at = prompts.sender.find('@');
    // Example: a sender "Ann <a@b>" gives the server "@b". The "@" is kept and one trailing ">" is
    // dropped.
    if (at != std::string::npos) {
        prompts.server = prompts.sender.substr(at);
        if (!prompts.server.empty() && prompts.server.back() == '>') prompts.server.pop_back();
    }
    return prompts;
}

}  // namespace orvel
