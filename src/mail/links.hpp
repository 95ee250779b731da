// Links in a message's text: the "www." and "mailto:" scan that fills
// HTMLlinks, the link counters and Unsubstrings. The MIME decoder calls it
// for HTML and named text parts, the analysis for the body text again.
#pragma once

#include <string>
#include <string_view>

namespace orvel {

class TTavMsg;

// Lower-cased, keeping only a-z and the characters . / : ? @ _
std::string NormalizeLink(std::string_view link);
// Whether a normalised link offers to unsubscribe.
bool IsUnsubscribeLink(std::string_view normalized);
// Scans `text` for links and records them in `msg`. Every call counts the
// links it sees, so a text scanned twice counts its links twice, while the
// link lists hold each link once.
void CollectLinks(TTavMsg& msg, std::string_view text);

}  // namespace orvel
