/*
 * Tests the helpers that prepare header and body text for display. HeaderCharsetRuns splits a
 * header value into runs of bytes, each tagged with a charset name. RawHeaderField takes one
 * field's undecoded value from a header block. CharsetParameter and TextCharset find the charset
 * declared in a Content-Type, or in the text part of a message that the caller asks for.
 * DisplayCharsetName maps a declared charset to a normalized upper-case name. Each table reports
 * the input of any failing case.
 */
#include "mail/display_charset.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel {
namespace {

using Runs = std::vector<CharsetRun>;

// Each run pairs a charset name with its bytes, and an empty name marks text outside any encoded
// word. An empty value gives no runs at all, not one empty run.
TEST(HeaderCharsetRuns, Table) {
    const struct {
        const char* value;
        Runs runs;
    } cases[] = {
        {"plain subject", {{"", "plain subject"}}},
        {"", {}},
        // B and Q words, the charset mapped, "_" a blank in Q.
        {"=?utf-8?B?0J/RgNC40LLQtdGC?=",
         {{"UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}}},
        {"=?windows-1251?Q?=CF=F0=E8_=E2?=", {{"WINDOWS-1251", "\xCF\xF0\xE8 \xE2"}}},
        {"=?KOI8-R?q?=F0=D2=C9?=", {{"KOI8-R", "\xF0\xD2\xC9"}}},
        {"=?gb2312?B?xOO6ww==?=", {{"GB18030", "\xC4\xE3\xBA\xC3"}}},
        // The blanks between two words go; the two halves of a character
        // split over them join.
        {"=?utf-8?B?w6k=?= \t =?utf-8?Q?=C3?= =?utf-8?Q?=A9?=", {{"UTF-8", "\xC3\xA9\xC3\xA9"}}},
        // Text around words stays, blanks included.
        {"Re: =?utf-8?Q?caf=C3=A9?= now", {{"", "Re: "}, {"UTF-8", "caf\xC3\xA9"}, {"", " now"}}},
        // Two charsets side by side stay apart.
        {"=?koi8-r?Q?=F0?= =?iso-8859-1?Q?=E9?=", {{"KOI8-R", "\xF0"}, {"WINDOWS-1252", "\xE9"}}},
        // RFC 2231 language in the charset.
        {"=?UTF-8*en?Q?hi?=", {{"UTF-8", "hi"}}},
        // Not words: another letter, unclosed, blank in the charset.
        {"=?utf-8?X?abc?= x", {{"", "=?utf-8?X?abc?= x"}}},
        {"a =?utf-8?Q?abc", {{"", "a =?utf-8?Q?abc"}}},
        {"=?ut f?Q?abc?=", {{"", "=?ut f?Q?abc?="}}},
        // A broken candidate before a real word does not hide it.
        {"=? =?utf-8?Q?ok?=", {{"", "=? "}, {"UTF-8", "ok"}}},
        // Markup stays as the characters it is.
        {"<img src=file:///x>", {{"", "<img src=file:///x>"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(HeaderCharsetRuns(c.value), c.runs) << c.value;
}

// The name is matched in any case, so "from" finds "From:". A continuation line that starts with a
// tab is joined on with a single blank, and semicolons stay in the value. The "Subject:" after the
// empty line is not the one returned, and a field that is absent gives an empty string.
TEST(RawHeaderField, KeepsEncodedWordsSemicolonsAndJoinsContinuations) {
    const StringList headers = {"From: =?utf-8?Q?A?= <a@b.c>",
                                "Subject: =?utf-8?Q?one?=", "\t=?utf-8?Q?two?=; three", "",
                                "Subject: body text"};
    EXPECT_EQ(RawHeaderField(headers, "Subject"), "=?utf-8?Q?one?= =?utf-8?Q?two?=; three");
    EXPECT_EQ(RawHeaderField(headers, "from"), "=?utf-8?Q?A?= <a@b.c>");
    EXPECT_EQ(RawHeaderField(headers, "Cc"), "");
}

// The parameter name must stand as a whole word, so "xcharset" does not match, and neither does
// "charset" inside a quoted name value. Quotes and surrounding blanks are removed. For the
// "charset*=" form only the part before the first apostrophe is kept.
TEST(CharsetParameter, Table) {
    const struct {
        const char* contentType;
        const char* charset;
    } cases[] = {
        {"text/plain; charset=koi8-r", "koi8-r"},
        {"text/plain; CHARSET=\"windows-1251\"; format=flowed", "windows-1251"},
        {"text/plain;charset = utf-8 ", "utf-8"},
        {"text/plain; charset*=utf-8'en'", "utf-8"},
        {"text/plain; xcharset=koi8-r", ""},
        {"text/plain; name=\"charset.txt\"", ""},
        {"text/plain", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetParameter(c.contentType), c.charset) << c.contentType;
}

// In a multipart message the charset comes from the part whose text subtype is asked for, even
// when its charset parameter sits on a folded line. A single-part message gives its own charset
// whatever subtype is asked for, and no Content-Type at all gives an empty string.
TEST(TextCharset, PrefersTheWantedTextPart) {
    const StringList mail = {"Content-Type: multipart/alternative; boundary=\"b\"",
                             "",
                             "--b",
                             "Content-Type: text/html;",
                             "  charset=\"koi8-r\"",
                             "",
                             "<p>x</p>",
                             "--b",
                             "Content-Type: text/plain; charset=windows-1251",
                             "",
                             "x",
                             "--b--"};
    EXPECT_EQ(TextCharset(mail, "plain"), "windows-1251");
    EXPECT_EQ(TextCharset(mail, "html"), "koi8-r");
    EXPECT_EQ(TextCharset({"Content-Type: text/html; charset=utf-8", "", "x"}, "plain"), "utf-8");
    EXPECT_EQ(TextCharset({"Subject: x", "", "x"}, "plain"), "");
}

// Only some names are mapped to another name: ISO-8859-1, GB2312 and Shift_JIS, plus "utf8", which
// gains its hyphen. Every other name is only unquoted and upper-cased, and an empty name stays
// empty.
TEST(DisplayCharsetName, Table) {
    const struct {
        const char* declared;
        const char* iconvName;
    } cases[] = {
        {"", ""},
        {"ISO-8859-1", "WINDOWS-1252"},
        {"us-ascii", "US-ASCII"},
        {"\"utf8\"", "UTF-8"},
        {"utf-8", "UTF-8"},
        {"windows-1251", "WINDOWS-1251"},
        {"koi8-r", "KOI8-R"},
        {"iso-2022-jp", "ISO-2022-JP"},
        {"GB2312", "GB18030"},
        {"Shift_JIS", "CP932"},
        {"x-unknown-thing", "X-UNKNOWN-THING"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayCharsetName(c.declared), c.iconvName) << c.declared;
}

}  // namespace
}  // namespace orvel
