// Byte-string helpers shared by every subsystem.
//
// Message text is kept as received: bytes in std::string. Case changes touch
// A-Z and a-z only, never the locale, so the same message gives the same
// verdict on every machine. Every rule that needs casing, trimming or a
// case-blind search calls these helpers, so there is one definition of each.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

using StringList = std::vector<std::string>;

constexpr char UpperAZ(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
constexpr char LowerAZ(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

bool EqualsNoCase(std::string_view a, std::string_view b);
// Orders two texts as a case-blind sorted list does: A-Z lowered, then byte by byte
// (bytes compared unsigned). Returns <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);
// Position of needle in haystack at or after `from`, ignoring A-Z case; npos when absent.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from = 0);
bool ContainsNoCase(std::string_view haystack, std::string_view needle);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Trimming removes blanks and control characters (every byte <= 0x20) at the ends.
std::string_view TrimView(std::string_view s);
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// "The text of" a list: every line followed by CR LF. No lines give an empty text.
std::string JoinLines(const StringList& lines);
std::string JoinLines(std::span<const std::string> lines);
// Splits a text into lines at CR LF, LF or CR. A final line break adds no empty line.
StringList SplitLines(std::string_view text);
// The same lines as views into the text, nothing copied.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// True when the text holds a CR or an LF.
bool HoldsLineBreak(std::string_view s);

// Number of overlapping-free occurrences of a char.
std::size_t CountChar(std::string_view s, char c);

// `text` with every occurrence of `token` (A-Z case ignored) replaced by
// `value`, left to right; a value is never searched again.
std::string ReplaceAllNoCase(std::string text, std::string_view token, std::string_view value);

// Text for an HTML page or attribute: "&", "<", ">" and '"' written as
// entities, so that it shows as text and never as markup.
std::string HtmlEscape(std::string_view text);

}  // namespace orvel
