// The single-message tests of the analysis that need no word list: each
// answers yes or no; AnalyzeMessage decides what a yes is worth.
#pragma once

#include <array>
#include <string_view>

#include "mail/tav_msg.hpp"

namespace orvel {

// More than half of the characters are high-bit, decimal digits or "?".
bool IsIllegible(std::string_view text);
// A recipient list in harvest order: more than 5 recipients whose words share
// very few distinct two-character prefixes.
bool IsAlphabeticalBulkList(std::string_view list);
// The sender is the postmaster or webmaster (`prefix`, upper case, ending in
// "@") of the account's own domain.
bool IsOwnPostmaster(const TTavMsg& m, std::string_view prefix);
bool HasUndisclosedRecipients(const TTavMsg& m);
// The words of mailing-list wording, searched upper-cased in the body lines.
inline constexpr std::array<std::string_view, 3> kMailingListWords = {"LIST", "UNSUBSCRIBE", "OPT"};
// Mailing-list wording: "LIST" with "UNSUBSCRIBE" or "OPT". found[i] tells
// whether the body holds kMailingListWords[i].
bool IsMailingListWording(const std::array<char, 3>& found);
// Mailing-list wording in the body.
bool IsMailingList(const TTavMsg& m);
// More than half of the subject is punctuation of the phony set.
bool IsPhonySubject(std::string_view subject);
// A header marker of a reliable origin (certification service, web mail
// providers' relays).
bool HasKnownOrigin(const TTavMsg& m);
// The mailers that announce bulk-mail tools.
bool IsSuspiciousMailer(std::string_view xmailer);

// The seven known-origin markers, searched in the headers as written.
extern const std::array<std::string_view, 7> kKnownOriginMarkers;

}  // namespace orvel
