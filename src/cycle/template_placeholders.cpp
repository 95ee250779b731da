/*
 * Fills a template from a message or a logged row. It builds eight token-value pairs, replaces
 * each token in turn wherever it occurs and whatever its case, and finally fills $DateTimeNow$
 * from the time the caller passes. The two public functions differ only in their values: a row has
 * no body or headers, so both of those take the fixed deleted-beyond-recovery text.
 */
#include "cycle/template_placeholders.hpp"

#include <array>
#include <utility>

#include "common/date_pattern.hpp"
#include "common/text.hpp"

namespace orvel {

namespace {

// The values in the order they are filled.
using Values = std::array<std::pair<const char*, std::string>, 8>;

std::string Fill(const Values& values, std::string text, const std::tm& now) {
    for (const auto& [token, value] : values)
        text = ReplaceAllNoCase(std::move(text), token, value);
    return ReplaceAllNoCase(std::move(text), "$DateTimeNow$", FormatDate(kDateTimeNowPattern, now));
}

}  // namespace

std::string FillMessagePlaceholders(const TTavMsg& m, std::string text, const std::tm& now) {
    // $Account$ and $FullAddress$ both take the account address, and the size is the message's raw
    // number turned into text.
    const Values values{{{"$MSG$", JoinLines(m.Text)},
                         {"$HDS$", JoinLines(m.Headers)},
                         {"$Account$", m.AccountAddress},
                         {"$FullAddress$", m.AccountAddress},
                         {"$Subject$", m.Subject},
                         {"$From$", m.From},
                         {"$Size$", std::to_string(m.Size)},
                         {"$Date$", m.Date}}};
    return Fill(values, std::move(text), now);
}

std::string FillRowPlaceholders(const TemplateRow& row, std::string text, const std::tm& now) {
    // A row's size and date go in exactly as they were logged, with no reformatting.
    const Values values{{{"$MSG$", kDeletedBeyondRecovery},
                         {"$HDS$", kDeletedBeyondRecovery},
                         {"$Account$", row.account},
                         {"$FullAddress$", row.account},
                         {"$Subject$", row.subject},
                         {"$From$", row.from},
                         {"$Size$", row.sizeKb},
                         {"$Date$", row.date}}};
    return Fill(values, std::move(text), now);
}

}  // namespace orvel
