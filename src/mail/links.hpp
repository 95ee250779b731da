// Links in a message's text: the "www." and "mailto:" scan that fills
// HTMLlinks, the link counters and Unsubstrings. The MIME decoder calls it
// for HTML and named text parts, the analysis for the body text again.
//
// Every link is kept twice. The link lists hold the normalised form, which
// the analysis counts and compares; beside them the record keeps the text
// the message wrote, and only that text may ever be opened: the normalised
// form drops digits, "-", "=", "&" and "%", so opening it would send the user
// somewhere the message never pointed to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/text.hpp"

namespace orvel {

class TTavMsg;

// Lower-cased, keeping only a-z and the characters . / : ? @ _
std::string NormalizeLink(std::string_view link);
// Whether a normalised link offers to unsubscribe.
bool IsUnsubscribeLink(std::string_view normalized);

// A link as the message wrote it, from its scheme ("http://" or "https://"
// written just before "www.", or "mailto:") to the first character that
// cannot belong to a link in text or HTML (white space, a control character,
// a quote, an apostrophe, "<", ">" or ")"), without the full stop or comma
// that ends the sentence around it. `start` is where the scan found "www."
// or "mailto:".
std::string WrittenLinkAt(std::string_view text, std::size_t start);

// The written text of each entry of one link list, found as the list finds
// its entries (without regard to A-Z case). As in the list, the first text
// recorded for an entry stays.
class WrittenLinks {
  public:
    void Remember(std::string_view entry, std::string_view written);
    // The text the message wrote for `entry`; null when the entry was never
    // written as a link (it then must not be opened).
    const std::string* Find(std::string_view entry) const;
    void Clear() { written_.clear(); }

  private:
    std::unordered_map<std::string, std::string> written_;
};

// The written links of a record, in the order of its lists: one per entry of
// HTMLlinks (the viewer's link menu), one per entry of Unsubstrings (the
// viewer's "Unsub." button and the unsubscribe question). An entry without a
// written text is left out.
StringList WrittenHtmlLinks(const TTavMsg& msg);
StringList WrittenUnsubscribeLinks(const TTavMsg& msg);

// The address to hand to the browser or mail program for a written link:
// "mailto:", "http://" and "https://" links as written, a "www." link with
// "http://" in front, one pair of enclosing angle brackets dropped (as list
// headers write them). Anything else (another scheme, a file, a text with
// blanks or control characters inside) gives nothing.
std::optional<std::string> UrlToOpen(std::string_view written);

// Adds an unsubscribe text that the message wrote as it stands (a header's
// value) to Unsubstrings, with itself as its written text.
void AddWrittenUnsubscribe(TTavMsg& msg, std::string_view text);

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

    // A normalised link and the text it came from.
    using Found = std::pair<std::string, std::string>;

  private:
    TTavMsg& msg_;
    std::vector<Found> links_;
    std::vector<Found> unsubscribe_;
};

}  // namespace orvel
