// The message center as its page shows it, without a window: the columns of
// the two lists with their stored widths, and the three boxes of the
// "Set More Rules" panel as a clicked entry fills them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"
#include "cycle/list_model.hpp"

namespace orvel {

// The columns of "Filtered Mail" and "Unauthorized Mail (Spam)": the caption
// (with the check box) first, then one per shown sub-item.
const StringList& MessageListColumns();

// The width a column gets when the stored text has none for it, or one
// that is not a number.
inline constexpr int kFallbackColumnWidth = 50;

// The stored column-width text ("35|120|...|"): one width per column, in
// column order, each missing or unreadable one kFallbackColumnWidth.
std::vector<int> ColumnWidthsFromText(std::string_view text, std::size_t columns);
// The text that stores these widths: each in decimal followed by "|".
std::string ColumnWidthsText(const std::vector<int>& widths);

// The "Set More Rules" boxes for a message-center entry.
struct RulePrompts {
    std::string subject;  // the "Subject" column
    std::string sender;   // the "From" column
    std::string server;   // the sender from its "@" to the end, without a closing ">"
};
RulePrompts RulePromptsOf(const ListRow& entry);

}  // namespace orvel
