// The verdict score: what the message center does with an analysed message
// before it lists it — links and pictures, the Protected list, the address
// books and the two override lists, the clamp, the deletion mark, the target
// list, the comment, and the bounce mark of overweight messages.
#pragma once

#include <span>
#include <string>

#include "analysis/analysis_context.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {

struct VerdictOutcome {
    bool filtered = true;  // "Filtered Mail" (true) or "Unauthorized Mail (Spam)"
    std::string comment;   // the "Comment" column by the display setting
};

// `address_book` holds the address-book entries (consulted only when the
// address books are loaded at start, see AnalysisSettings::use_address_books).
// Sets CheckforDeletion, WhichListView and, for overweight messages,
// Checkforbounce, Bouncecategory and Bouncelines.
VerdictOutcome ScoreVerdict(TTavMsg& m, const AnalysisContext& ctx,
                            std::span<const std::string> address_book = {});

// The comment by the display setting: 0 "{n%}", 1 reason + ">", 2 both.
std::string VerdictComment(const TTavMsg& m, int display_info);
// The date column: the day, month and year (and the time when the date
// starts with the day).
std::string ShortDate(std::string_view date);
// Clamp of the score into 0..100.
int16_t Clamp100(int16_t percentage);
// A number of text lines divided by 10, rounded half to even.
int LinesTenth(std::size_t lines);

}  // namespace orvel
