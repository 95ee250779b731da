// Links in a message's text: the "www." and "mailto:" scan that fills
// HTMLlinks, the link counters and Unsubstrings. The MIME decoder calls it
// for HTML and named text parts, the analysis for the body text again.
#pragma once

#include <string>
#include <string_view>

#include "common/text.hpp"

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

// The same scan over many texts. Counters move at once; the links wait and go
// into the record's sorted lists together at Finish, because adding them one
// by one to a sorted list costs the square of their number, and a crafted
// message can carry hundreds of thousands.
class LinkScan {
public:
    explicit LinkScan(TTavMsg& msg) : msg_(msg) {}
    void Scan(std::string_view text);
    // Adds the links seen so far to HTMLlinks and Unsubstrings.
    void Finish();

private:
    TTavMsg& msg_;
    StringList links_;
    StringList unsubscribe_;
};

}  // namespace orvel
