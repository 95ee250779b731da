// What the windows need to show a message's text in the charset it declares.
//
// Only for showing: the analysis, the log and saved files keep the bytes as
// received. The windows turn the bytes of each run into characters with the
// charset named here; a name iconv does not know, or none at all, falls back
// to UTF-8 and then Windows-1252 there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace orvel {

// A stretch of a header field whose bytes share one charset; `charset` is
// empty for text outside encoded words.
struct CharsetRun {
    std::string charset;
    std::string bytes;
    bool operator==(const CharsetRun&) const = default;
};

// A header field's value cut at its encoded words ("=?charset?B?...?=" and
// "=?charset?Q?...?="): each word's decoded bytes with its charset, the text
// between them as it stands. The blanks between two adjacent encoded words
// go, and neighbouring runs of the same charset are joined, so a character
// split over two words comes out whole. A word with another letter, or one
// that is not closed, stays as text.
std::vector<CharsetRun> HeaderCharsetRuns(std::string_view value);

// The value of header `name` ("Subject") as the message wrote it, encoded
// words and all: continuation lines joined by a blank, nothing cut at a
// semicolon. Empty when the header is absent.
std::string RawHeaderField(const StringList& headers, std::string_view name);

// The "charset" parameter of a Content-Type value, without its quotes and
// an RFC 2231 language tag; empty when there is none.
std::string CharsetParameter(std::string_view contentType);

// The charset of a message's text: that of its first "text/<subtype>"
// entity ("plain" or "html") that names one, else the first charset any of
// its Content-Type fields names, else empty.
std::string TextCharset(const StringList& rawMail, std::string_view subtype);

// A declared charset name as iconv knows it: aliases and names that mail
// programs write for a wider charset than the one they name (ISO-8859-1
// for Windows-1252, GB2312 for GB18030 ...) are mapped; other
// names come back upper-cased. Empty for an empty name.
std::string DisplayCharsetName(std::string_view declared);

}  // namespace orvel
