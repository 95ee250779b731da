/*
 * Finds the charsets a message's text is written in and the names to hand to iconv for them.
 * HeaderCharsetRuns decodes RFC 2047 encoded words in a header value into byte runs, each tagged
 * with a charset or with none for plain text, and merges neighbouring runs of the same charset.
 * RawHeaderField, CharsetParameter and TextCharset find the charset declared by a header block or
 * a text part. DisplayCharsetName passes every declared name through one alias table, so
 * mislabelled or oddly spelled charsets map to a single iconv name.
 */
#include "mail/display_charset.hpp"

#include <utility>

#include "mail/codecs.hpp"
#include "mail/headers.hpp"

namespace orvel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool AllBlank(std::string_view s) {
    for (char c : s)
        if (!IsBlank(c)) return false;
    return true;
}

// One encoded word found at `at`: its end (past "?="), charset and bytes.
struct EncodedWord {
    std::size_t end = 0;
    std::string charset;
    std::string bytes;
};

// Parses "=?charset?B|Q?text?=" starting at `at`, which points to "=?". It fails when the charset
// is empty or holds a blank, when the encoding letter is neither B nor Q in either case, or when
// no "?=" follows. For example, "=?utf-8?Q?caf=C3=A9?=" gives charset "utf-8" and the UTF-8 bytes
// of "café".
bool ReadEncodedWord(std::string_view s, std::size_t at, EncodedWord& word) {
    const std::size_t q1 = s.find('?', at + 2);
    if (q1 == std::string_view::npos || q1 + 3 >= s.size() || s[q1 + 2] != '?') return false;
    const std::string_view charset = s.substr(at + 2, q1 - at - 2);
    if (charset.empty() || charset.find_first_of(" \t") != std::string_view::npos) return false;
    const char letter = UpperAZ(s[q1 + 1]);
    if (letter != 'B' && letter != 'Q') return false;
    const std::size_t close = s.find("?=", q1 + 3);
    if (close == std::string_view::npos) return false;
    const std::string_view encoded = s.substr(q1 + 3, close - q1 - 3);
    word.end = close + 2;
    word.charset = std::string(charset);
    word.bytes = letter == 'B' ? Base64Decode(encoded) : QPDecode(encoded);
    return true;
}

// Empty byte runs are dropped. A run whose charset equals the last run's, ignoring case, is
// appended to it, so a multibyte character split across two encoded words ends up contiguous.
void AddRun(std::vector<CharsetRun>& runs, std::string charset, std::string_view bytes) {
    if (bytes.empty()) return;
    if (!runs.empty() && EqualsNoCase(runs.back().charset, charset)) {
        runs.back().bytes += bytes;
        return;
    }
    runs.push_back({std::move(charset), std::string(bytes)});
}

// Names that mail programs write for another charset than iconv's of that
// name, and spellings iconv does not know.
struct Alias {
    const char* declared;
    const char* iconvName;
};
// Keys are compared ignoring case, after quotes and language suffixes have been stripped, so one
// spelling per case-folded name suffices.
constexpr Alias kAliases[] = {
    // Bytes 0x80-0x9F are control codes in ISO-8859-1 but quotes, dashes and
    // the euro sign in Windows-1252, which is what such mail means.
    {"iso-8859-1", "WINDOWS-1252"},
    {"iso8859-1", "WINDOWS-1252"},
    {"iso_8859-1", "WINDOWS-1252"},
    {"latin1", "WINDOWS-1252"},
    {"latin-1", "WINDOWS-1252"},
    {"l1", "WINDOWS-1252"},
    {"cp1252", "WINDOWS-1252"},
    {"x-cp1252", "WINDOWS-1252"},
    {"utf8", "UTF-8"},
    {"unicode-1-1-utf-8", "UTF-8"},
    {"cp1251", "WINDOWS-1251"},
    {"x-cp1251", "WINDOWS-1251"},
    {"win-1251", "WINDOWS-1251"},
    {"koi8r", "KOI8-R"},
    // GB18030 reads all of GB2312 and GBK, which senders label GB2312.
    {"gb2312", "GB18030"},
    {"gb_2312-80", "GB18030"},
    {"euc-cn", "GB18030"},
    {"x-gbk", "GB18030"},
    {"gbk", "GB18030"},
    {"cp936", "GB18030"},
    // Japanese and Korean mail programs write the vendor charsets under the
    // standard names.
    {"shift_jis", "CP932"},
    {"shift-jis", "CP932"},
    {"sjis", "CP932"},
    {"x-sjis", "CP932"},
    {"ks_c_5601-1987", "CP949"},
    {"euc-kr", "CP949"},
    {"big5", "BIG5-HKSCS"},
};

}  // namespace

// Blanks between two encoded words are dropped, so "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives one "UTF-8"
// run "ab". Text before the first word and non-blank text between words become plain runs.
std::vector<CharsetRun> HeaderCharsetRuns(std::string_view value) {
    std::vector<CharsetRun> runs;
    std::size_t i = 0;
    bool afterWord = false;  // the last thing read was an encoded word
    while (i < value.size()) {
        std::size_t at = value.find("=?", i);
        EncodedWord word;
        // A "=?" that does not start a valid word is passed over and the search resumes one
        // character later, so it stays part of the plain text.
        while (at != std::string_view::npos && !ReadEncodedWord(value, at, word))
            at = value.find("=?", at + 1);
        if (at == std::string_view::npos) break;
        const std::string_view between = value.substr(i, at - i);
        if (!(afterWord && AllBlank(between))) AddRun(runs, {}, between);
        AddRun(runs, DisplayCharsetName(word.charset), word.bytes);
        i = word.end;
        afterWord = true;
    }
    // The rest after the last word, or the whole value when there is no word, becomes a plain run.
    AddRun(runs, {}, value.substr(std::min(i, value.size())));
    return runs;
}

// Returns the value of the first header whose line starts with "name:", ignoring case. Leading
// empty lines are skipped, and the block ends at the next empty line. Continuation lines, which
// start with a blank, are trimmed and joined with single blanks, so "Subject: Hi" plus "  there"
// gives "Hi there". When no header matches, the result is empty.
std::string RawHeaderField(const StringList& headers, std::string_view name) {
    std::string field(name);
    field += ':';
    std::size_t i = 0;
    while (i < headers.size() && headers[i].empty()) ++i;
    for (; i < headers.size() && !headers[i].empty(); ++i) {
        if (!StartsWithNoCase(headers[i], field)) continue;
        std::string value = Trim(std::string_view(headers[i]).substr(field.size()));
        for (++i; i < headers.size() && !headers[i].empty() && IsBlank(headers[i].front()); ++i)
            value += ' ' + Trim(headers[i]);
        return value;
    }
    return {};
}

// Returns the unquoted value of a charset parameter. For example, 'text/plain; charset="utf-8"'
// gives "utf-8", and "charset*=us-ascii'en'x" gives "us-ascii". An occurrence inside another word,
// such as "xcharset", or one not followed by "=", is skipped and the search continues.
std::string CharsetParameter(std::string_view contentType) {
    for (std::size_t at = FindNoCase(contentType, "charset"); at != std::string_view::npos;
         at = FindNoCase(contentType, "charset", at + 1)) {
        // Only a parameter name: after ";" or a blank, followed by "=" or "*=".
        if (at > 0 && contentType[at - 1] != ';' && !IsBlank(contentType[at - 1])) continue;
        std::size_t p = at + 7;
        if (p < contentType.size() && contentType[p] == '*') ++p;
        while (p < contentType.size() && IsBlank(contentType[p])) ++p;
        if (p >= contentType.size() || contentType[p] != '=') continue;
        std::string_view v = TrimView(contentType.substr(p + 1));
        if (!v.empty() && v.front() == '"') {
            // An unclosed quote takes everything after it.
            const std::size_t close = v.find('"', 1);
            v = v.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        } else {
            v = v.substr(0, v.find_first_of("; \t"));
        }
        // RFC 2231: charset'language'text; of a charset value only the charset counts.
        v = v.substr(0, v.find('\''));
        return Trim(v);
    }
    return {};
}

// Scans every Content-Type line in the raw mail, message and part headers alike, with folded
// continuations joined. The first text/<subtype> line that has a charset wins. Failing that, the
// first charset seen in any Content-Type is used; when none is found the result is empty.
std::string TextCharset(const StringList& rawMail, std::string_view subtype) {
    const std::string wanted = "text/" + std::string(subtype);
    std::string first;
    for (std::size_t i = 0; i < rawMail.size(); ++i) {
        if (!StartsWithNoCase(rawMail[i], "content-type:")) continue;
        // The 13 skipped characters are the length of "content-type:".
        std::string value = rawMail[i].substr(13);
        while (i + 1 < rawMail.size() && !rawMail[i + 1].empty() && IsBlank(rawMail[i + 1][0]))
            value += ' ' + Trim(rawMail[++i]);
        const std::string charset = CharsetParameter(value);
        if (charset.empty()) continue;
        if (StartsWithNoCase(TrimView(value), wanted)) return charset;
        if (first.empty()) first = charset;
    }
    return first;
}

// Normalises a declared charset name. It trims the name, strips one pair of matching quotes, cuts
// at "*", maps known aliases ignoring case, and upper-cases anything else. For example,
// "\"ISO-8859-1\"" gives "WINDOWS-1252", and "utf-8*en" gives "UTF-8".
std::string DisplayCharsetName(std::string_view declared) {
    std::string_view name = TrimView(declared);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
        name.back() == name.front())
        name = TrimView(name.substr(1, name.size() - 2));
    // RFC 2231 lets an encoded word's charset carry a language: "utf-8*en".
    name = name.substr(0, name.find('*'));
    // The table is searched in order and the first match wins. Names not in the table pass through
    // upper-cased, so "koi8-r" becomes "KOI8-R".
    for (const Alias& a : kAliases)
        if (EqualsNoCase(name, a.declared)) return a.iconvName;
    return UpperCase(name);
}

}  // namespace orvel
