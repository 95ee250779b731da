// Alphabet groups the user rejects, and the charset a message's headers declare.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analysis/analysis_settings.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {

struct AlphabetGroup {
    const char* item;    // the item of the alphabet-group list
    const char* tokens;  // charset names and code pages, each followed by "#"
};
extern const std::array<AlphabetGroup, 12> kAlphabetGroups;

// Fills the record's SLForbiddenInternetCodes from the ticked groups.
void LoadForbiddenCharsets(TTavMsg& m, const AnalysisSettings& settings);
// The charset declared in the top-level headers (quoted charset= first, then
// the first encoded word of the subject), or an empty text.
std::string DetectCharset(const TTavMsg& m);
// True when the charset equals one of the record's rejected tokens, case ignored.
bool IsForbiddenCharset(const TTavMsg& m, std::string_view charset);

}  // namespace orvel
