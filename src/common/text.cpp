/*
 * Implements the byte-string helpers declared in the header: case changes limited to A-Z,
 * case-blind comparison and search, trimming of bytes up to 0x20, and joining and splitting of
 * lines. FindNoCase does the searching for ContainsNoCase and ReplaceAllNoCase. SplitLines copies
 * the views that SplitLineViews returns, and the StringList JoinLines forwards to the span one. No
 * state is kept between calls.
 */
#include "common/text.hpp"

#include <algorithm>
#include <cstring>

namespace orvel {

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAZ(c);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAZ(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAZ(a[i]) != LowerAZ(b[i])) return false;
    return true;
}

// Equal prefixes order by length: "ab" against "ABC" matches for two bytes, then 2 < 3 gives -1.
// The unsigned casts sort bytes above 0x7F after ASCII.
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(LowerAZ(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAZ(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from) {
    // An empty needle is found at `from` itself: FindNoCase("abc", "", 3) is 3, while a `from` of
    // 4 gives npos.
    if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
    if (needle.size() > haystack.size()) return std::string_view::npos;
    // The last start at which the needle still fits; the size check above keeps this from
    // wrapping.
    const std::size_t last = haystack.size() - needle.size();
    // A byte of the needle that is no letter has one form only: memchr finds
    // its places many bytes at a time, and only those are compared.
    std::size_t anchor = 0;
    while (anchor < needle.size() && LowerAZ(needle[anchor]) != UpperAZ(needle[anchor])) ++anchor;
    if (anchor < needle.size()) {
        for (std::size_t i = from; i <= last;) {
            // The length covers the anchor byte of every start from i to last, so a hit never
            // leads to a compare past the haystack's end.
            const void* at =
                std::memchr(haystack.data() + i + anchor, needle[anchor], last - i + 1);
            if (!at) break;
            // Turns the hit back into a start. The compare below begins at byte 0, so letters
            // before the anchor are checked too.
            i = static_cast<std::size_t>(static_cast<const char*>(at) - haystack.data()) - anchor;
            std::size_t j = 0;
            while (j < needle.size() && LowerAZ(haystack[i + j]) == LowerAZ(needle[j])) ++j;
            if (j == needle.size()) return i;
            // Moves past this start, so the next memchr cannot return the same anchor again.
            ++i;
        }
        return std::string_view::npos;
    }
    // Every byte of the needle is a letter, so each start is screened by its lowered first byte.
    const char first = LowerAZ(needle[0]);
    for (std::size_t i = from; i <= last; ++i) {
        if (LowerAZ(haystack[i]) != first) continue;
        std::size_t j = 1;
        while (j < needle.size() && LowerAZ(haystack[i + j]) == LowerAZ(needle[j])) ++j;
        if (j == needle.size()) return i;
    }
    return std::string_view::npos;
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    return FindNoCase(haystack, needle) != std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Covers space, tab, CR, LF and NUL. Bytes above 0x7F are not trimmed because the compare is
// unsigned.
static bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && IsTrimmed(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && IsTrimmed(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string JoinLines(const StringList& lines) { return JoinLines(std::span(lines)); }

std::string JoinLines(std::span<const std::string> lines) {
    std::size_t total = 0;
    // Adds 2 for each CR LF, so the reserve equals the final size.
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

StringList SplitLines(std::string_view text) {
    const std::vector<std::string_view> views = SplitLineViews(text);
    return StringList(views.begin(), views.end());
}

// A byte at a time: the lines asked about are short, and a search for a set
// of two characters would call memchr once per byte.
bool HoldsLineBreak(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; });
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    // memchr finds the breaks many bytes at a time. The next LF is looked up
    // only once the lines have passed it, so a text broken by CR alone is
    // still read once, not once per line.
    std::vector<std::string_view> lines;
    const char* const begin = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    std::size_t lf = 0;  // the next LF at or after `start`, or n
    bool lf_known = false;
    while (start < n) {
        // For "a\rb\nc" the LF at 3 is found once and serves both "a" and "b". Only after "b",
        // when start is 4, is it looked up again; none is found, so lf becomes n.
        if (!lf_known || lf < start) {
            const void* at = std::memchr(begin + start, '\n', n - start);
            lf = at ? static_cast<std::size_t>(static_cast<const char*>(at) - begin) : n;
            lf_known = true;
        }
        // Only a CR before the next LF ends this line; a later CR is looked for once the lines
        // reach it.
        const void* cr = std::memchr(begin + start, '\r', lf - start);
        if (cr) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
            lines.emplace_back(begin + start, at - start);
            start = at + 1;
            // CR LF counts as one break. A break at the very end leaves start equal to n, so no
            // empty line is added.
            if (start < n && begin[start] == '\n') ++start;
        } else {
            lines.emplace_back(begin + start, lf - start);
            // With no LF left, lf is n and start becomes n + 1, which ends the loop.
            start = lf + 1;
        }
    }
    return lines;
}

std::size_t CountChar(std::string_view s, char c) {
    std::size_t n = 0;
    for (char x : s) n += (x == c);
    return n;
}

std::string ReplaceAllNoCase(std::string text, std::string_view token, std::string_view value) {
    if (token.empty()) return text;
    std::size_t at = FindNoCase(text, token);
    while (at != std::string::npos) {
        text.replace(at, token.size(), value);
        // The search resumes after the inserted value: token "a" with value "aa" turns "a" into
        // "aa" and stops.
        at = FindNoCase(text, token, at + value.size());
    }
    return text;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace orvel
