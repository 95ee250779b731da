/*
 * Tests the header layer of the mail parser. It covers finding a field in a block of lines, where
 * HeaderIndex must give exactly what the linear FindHeader gives. It also covers taking a field's
 * value, decoding encoded words and normalizing address lists. The ParseHeaders tests check the
 * fields that SetRawMail fills from a whole raw message, which Parse first splits into lines. A
 * reference decoder written straight from the rule checks DecodeEncodedWords on random text. Small
 * tests cover SizeInKB, CountRecipients and TTavMsgList.
 */
#include "mail/headers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "mail/codecs.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {
namespace {

struct Case {
    const char* in;
    const char* out;
};

TTavMsg Parse(const std::string& raw) {
    TTavMsg m;
    m.SetRawMail(SplitLines(raw));
    return m;
}

// The leading empty line does not end the search. The result is the first matching line, with its
// continuations trimmed and appended with no separator: "\tand two " and "  three" give "oneand
// twothree".
TEST(FindHeader, FirstMatchWithContinuationsGluedOn) {
    const StringList lines = {"",           "Subject: one",
                              "\tand two ", "  three",
                              "To: a@b.c",  "subject: later duplicate",
                              "",           "Content-Type: text/html"};
    EXPECT_EQ(FindHeader("SUBJECT:", lines), "Subject: oneand twothree");
    EXPECT_EQ(FindHeader("to:", lines), "To: a@b.c");
    // The search ends at the empty line after the headers.
    EXPECT_FALSE(FindHeader("CONTENT-TYPE:", lines));
    // A continuation line never matches, the name must stand first.
    EXPECT_FALSE(FindHeader("and", lines));
}

// The index gives what the search gives, name by name, in blocks with
// leading empty lines, continuations, names in any case, lines that begin
// with no letter, and headers after the block's end.
TEST(FindHeader, TheIndexFindsWhatTheSearchFinds) {
    // The second block has no empty line, so every line in it is a header. Its names start with a
    // digit, a dash or a byte above 127, and one line has no colon. The last two blocks check the
    // index when there is nothing to search.
    const std::vector<StringList> blocks = {
        {"", "Subject: one", "\tand two ", "  three", "To: a@b.c", "subject: later duplicate", "",
         "Content-Type: text/html"},
        {"From x@y Mon", "X-Mailer: m", "x-info-1 first", "X-Info-1 second", " folded", "-dash: d",
         "1num: 2", "\xE9t\xE9: e", "CHARSET=latin1", "cc: a", "CC: b"},
        {},
        {"", ""},
    };
    // The names include forms without a colon, an empty name, a name with a leading blank and
    // names with high bytes in two cases. So the index must fold case and match prefixes exactly
    // as the search does.
    const std::vector<std::string_view> names = {
        "SUBJECT:",  "subject:", "to:",   "CONTENT-TYPE:", "and",   "X-INFO-1",
        "x-mailer:", "-DASH:",   "1NUM:", "\xE9T",         "\xC9T", "CHARSET=",
        "CC:",       "From",     "",      " FOLDED",       "Z"};
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const HeaderIndex index(blocks[b]);
        for (std::string_view name : names)
            EXPECT_EQ(index.Find(name), FindHeader(name, blocks[b])) << b << " " << name;
    }
}

// For a field name, the value runs to the first ";" with blanks trimmed. For a parameter name, the
// value starts at the "=" with quotes kept. "NAME" matches inside "filename=" because the first
// occurrence wins, which gives "=b.txt".
TEST(HeaderValue, Table) {
    const struct {
        const char* name;
        const char* line;
        const char* value;
    } cases[] = {
        {"SUBJECT:", "Subject:  Hello  ", "Hello"},
        {"SUBJECT:", "Subject: first; second", "first"},
        {"CONTENT-TYPE:", "Content-Type: text/html; charset=us-ascii", "text/html"},
        {"NAME", "Content-Type: image/gif; name=\"a.gif\"", "=\"a.gif\""},
        {"NAME", "Content-Type: x/y; filename=b.txt; name=a.txt", "=b.txt"},
        {"BOUNDARY", "Content-Type: text/plain", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HeaderValue(c.name, c.line), c.value) << c.line;
}

// Q or B is accepted in either case and the charset is ignored. A word with any other letter is
// removed whole. The blank between two adjacent words stays. Words that are unclosed or cut short
// are left as they stand.
TEST(DecodeEncodedWords, Table) {
    const Case cases[] = {
        {"plain", "plain"},
        {"=?iso-8859-1?Q?caf=E9_au_lait?=", "caf\xE9 au lait"},
        {"=?whatever?q?a=41b?= tail", "aAb tail"},
        {"=?utf-8?B?SGVsbG8=?=", "Hello"},
        {"x =?utf-8?B?SGk=?= =?utf-8?Q?there?= y", "x Hi there y"},  // the blank stays
        {"before =?us-ascii?X?gone?= after", "before  after"},       // other letters vanish
        {"=?utf-8?Q?ok?= =?utf-8?Q?unfinished", "ok =?utf-8?Q?unfinished"},
        {"=?cut", "=?cut"},
        {"=?utf-8?Q", "=?utf-8?Q"},
        // A word that decodes to another encoded word is decoded again.
        {"=?x?Q?=3D=3Fx=3FQ=3F=3D41=3F=3D?=", "A"},
        // "a=" + the decoded "?x?Q?B?A?=" makes a new word "=?x?Q?B?A?=".
        {"a==?x?B?P3g/UT9CP0E/PQ==?=", "aB?A"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeEncodedWords(c.in), c.out) << c.in;
}

// The rule in its plain form: decode the first word, start again from the
// beginning. Slow, but obviously right; the real decoder must agree with it.
std::string DecodeEncodedWordsByTheRule(std::string text) {
    // Each pass replaces only the leftmost candidate word and then rescans from the start, so
    // bytes made by one decoding can join with the text before them into a new word.
    for (;;) {
        const std::size_t p = text.find("=?");
        if (p == std::string::npos) return text;
        const std::size_t q = text.find('?', p + 2);
        // Returning here also leaves any later "=?" undecoded, because the first candidate blocks
        // the rest.
        if (q == std::string::npos || q + 1 >= text.size()) return text;
        const char letter = UpperAZ(text[q + 1]);
        // The encoded text starts two characters after the letter. For "=?x?Q?a?=": p=0, q=3, the
        // letter is Q, after is "a?=", e=1 and the word is "a".
        const std::string after = q + 3 <= text.size() ? text.substr(q + 3) : std::string();
        const std::size_t e = after.find("?=");
        if (e == std::string::npos) return text;
        const std::string word = after.substr(0, e);
        // Any letter other than Q or B decodes to nothing, so the whole word disappears from the
        // text.
        const std::string decoded = letter == 'Q'   ? QPDecode(word)
                                    : letter == 'B' ? Base64Decode(word)
                                                    : std::string();
        text = text.substr(0, p) + decoded + after.substr(e + 2);
    }
}

TEST(DecodeEncodedWords, AgreesWithThePlainRuleOnRandomText) {
    // Pieces of encoded words, including encodings of "=", "?", "=?" and "?=",
    // so that decoded words often form new words with their neighbours.
    const char* const pieces[] = {"=?",  "?=",   "x?Q?", "x?B?", "x?Z?", "=3D",
                                  "=3F", "PT8=", "Pz0=", "Pw==", "PQ==", "?",
                                  "=",   "a",    " ",    "_",    "Q",    "B"};
    // The fixed seed makes all 20000 rounds the same on every run. next keeps the bits above 16 of
    // a linear congruential step, and each text has 0 to 15 pieces.
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t len = next() % 16;
        for (std::size_t i = 0; i < len; ++i) text += pieces[next() % std::size(pieces)];
        ASSERT_EQ(DecodeEncodedWords(text), DecodeEncodedWordsByTheRule(text)) << text;
    }
}

// Each address becomes "\"name\" <address>". The name comes from a phrase before "<", from a
// parenthesized comment, or from the bare address itself. Apostrophes are dropped and encoded
// words are decoded. A quoted phrase gives an empty name, and an entry with no address vanishes.
TEST(NormalizeAddressList, Table) {
    const Case cases[] = {
        {"John Smith <john@example.com>", "\"John Smith\" <john@example.com>"},
        {"john@example.com (John Smith)", "\"John Smith\" <john@example.com>"},
        {"john@example.com", "\"john@example.com\" <john@example.com>"},
        {"\"Smith, John\" <john@example.com>", "\"\" <john@example.com>"},
        {"a@b.c, d@e.f", "\"a@b.c\" <a@b.c>, \"d@e.f\" <d@e.f>"},
        {"=?iso-8859-1?Q?J=F6rg?= <j@x.de>", "\"J\xF6rg\" <j@x.de>"},
        {"O'Brien <ob@x.ie>", "\"OBrien\" <ob@x.ie>"},
        {"   ", ""},
        {"\"only quoted\"", ""},
        {"a@b.c \"unpaired", "\"a@b.c unpaired\" <a@b.c unpaired>"},
        {"x) y@z.org (c1) (c2)", "\"\" <x) y@z.org>"},  // a stray ")" does not hang
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeAddressList(c.in), c.out) << c.in;
}

// Only the first To line counts. From is decoded but not normalized, while Sender, To, Cc and
// Reply-To are normalized. Subject stops at ";", Precedence matches in any case, and the content
// type is upper-cased. With no Content-Transfer-Encoding the encoding defaults to 7BIT. Headers
// keeps all 19 lines before the empty line, the separator line included.
TEST(ParseHeaders, FieldsOfATypicalMessage) {
    const TTavMsg m = Parse(
        "From sender@example.com  Mon Jan  1 00:00:00 2001\r\n"
        "Return-Path: <bounce@example.com>\r\n"
        "From: =?iso-8859-1?Q?Ren=E9?= <rene@example.com>\r\n"
        "Sender: list@example.com\r\n"
        "To: a@b.c, d@e.f\r\n"
        "To: ignored@b.c\r\n"
        "Cc: Someone <s@x.y>\r\n"
        "Reply-To: r@x.y\r\n"
        "Message-ID: <id@x>\r\n"
        "In-Reply-To: <prev@x>\r\n"
        "Date: Mon, 1 Jan 2001 00:00:00 +0000\r\n"
        "Subject: Buy now; or later\r\n"
        "X-Mailer: Mailer 1.0\r\n"
        "X-Mailman-Version: 2.0.1\r\n"
        "pReCeDeNcE: bulk\r\n"
        "X-List-Unsubscribe: <mailto:leave@x.y>\r\n"
        "X-Info-1: http://remove.example.com\r\n"
        "Content-Type: text/plain;\r\n"
        "charset=\"iso-8859-1\"\r\n"
        "\r\n"
        "body\r\n");
    EXPECT_EQ(m.From, "Ren\xE9 <rene@example.com>");
    EXPECT_EQ(m.ReturnPath, "<bounce@example.com>");
    EXPECT_EQ(m.Sender, "\"list@example.com\" <list@example.com>");
    EXPECT_EQ(m.SendTo, "\"a@b.c\" <a@b.c>, \"d@e.f\" <d@e.f>");
    EXPECT_EQ(CountRecipients(m.SendTo), 2);
    EXPECT_EQ(m.CC, "\"Someone\" <s@x.y>");
    EXPECT_EQ(m.ReplyTo, "\"r@x.y\" <r@x.y>");
    EXPECT_EQ(m.MessageId, "<id@x>");
    EXPECT_EQ(m.InReplyTo, "<prev@x>");
    EXPECT_EQ(m.Date, "Mon, 1 Jan 2001 00:00:00 +0000");
    EXPECT_EQ(m.Subject, "Buy now");
    EXPECT_EQ(m.XMailer, "Mailer 1.0Version: 2.0.1");
    EXPECT_EQ(m.Precedence, "bulk");
    EXPECT_EQ(m.ContentType, "TEXT/PLAIN");
    EXPECT_EQ(m.CharSet, "\"iso-8859-1\"");
    EXPECT_EQ(m.ContentTransferEncoding, "7BIT");
    EXPECT_EQ(m.Unsubstrings.Lines(),
              (StringList{": http://remove.example.com", "<mailto:leave@x.y>"}));
    EXPECT_EQ(m.Headers.size(), 19u);
    EXPECT_EQ(m.Text, StringList{"body"});
}

// With no From field, the sender is the text after "From " on the separator line, cut to 72
// characters: 80 letters give 72. A shorter line keeps everything after "From ", trailing word
// included, and plain "\n" line ends work too.
TEST(ParseHeaders, SeparatorLineGivesSenderWithoutFromHeader) {
    const std::string address(80, 'a');
    const TTavMsg m = Parse("From " + address + " date\r\nSubject: hi\r\n\r\nx\r\n");
    EXPECT_EQ(m.From, std::string(72, 'a'));
    EXPECT_EQ(Parse("From x@y.z Mon\nSubject: hi\n\nx\n").From, "x@y.z Mon");
}

// The continuation " World" is appended without its blank, giving "HelloWorld".
TEST(ParseHeaders, ContinuedSubjectAndFallbacks) {
    const TTavMsg m = Parse(
        "Subject: Hello\r\n World\r\nContent-Type: TEXT/html\r\n"
        "Content-Transfer-Encoding: base64\r\n");
    EXPECT_EQ(m.Subject, "HelloWorld");
    EXPECT_EQ(m.ContentType, "TEXT/HTML");
    EXPECT_EQ(m.ContentTransferEncoding, "BASE64");
    // Without an empty line every line is a header line.
    EXPECT_EQ(m.Headers.size(), 4u);
}

// A line of blanks is not the empty line, so it counts as a header: Subject, the blanks and To
// make 3.
TEST(ParseHeaders, LineOfBlanksDoesNotEndHeaders) {
    const TTavMsg m = Parse("Subject: a\r\n   \r\nTo: x@y.z\r\n\r\nbody\r\n");
    EXPECT_EQ(m.Headers.size(), 3u);
}

TEST(ParseRawMail, EmptyRecordStaysEmpty) {
    TTavMsg m;
    m.SetRawMail(StringList{});
    EXPECT_TRUE(m.Headers.empty());
    EXPECT_EQ(m.ContentType, "");
    EXPECT_TRUE(m.Text.empty());
}

// The value is bytes divided by 1024, rounded half to even and then raised to at least 1. So 512
// is 0.5, which rounds to 0 and is raised to 1. 1536 gives 2, 2560 gives 2 and 3584 gives 4.
TEST(SizeInKB, RoundsHalfToEvenAndNeverZero) {
    const struct {
        int64_t bytes;
        int32_t kb;
    } cases[] = {{0, 1}, {511, 1}, {512, 1}, {1536, 2}, {2560, 2}, {3584, 4}, {1535, 1}, {1537, 2}};
    for (const auto& c : cases) EXPECT_EQ(SizeInKB(c.bytes), c.kb) << c.bytes;
}

// Only commas are counted, so an empty list still reports one recipient.
TEST(CountRecipients, CommasPlusOne) {
    EXPECT_EQ(CountRecipients(""), 1);
    EXPECT_EQ(CountRecipients("a"), 1);
    EXPECT_EQ(CountRecipients("a, b, c"), 3);
}

// Add leaves out a record marked Known, so the count stays 0. Remove returns the index it removed
// from, or -1 when the record is not in the list. After Remove or Delete, the later items shift
// down by one.
TEST(TTavMsgList, KnownRecordsAreLeftOutAndRemoveReportsPosition) {
    TTavMsgList list;
    auto known = std::make_unique<TTavMsg>();
    known->Known = true;
    list.Add(std::move(known));
    EXPECT_EQ(list.Count(), 0u);
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<TTavMsg>();
        m->MsgNumber = i + 1;
        list.Add(std::move(m));
    }
    ASSERT_EQ(list.Count(), 3u);
    const TTavMsg* second = list.GetItem(1);
    EXPECT_EQ(list.Remove(second), 1);
    EXPECT_EQ(list.Remove(second), -1);
    EXPECT_EQ(list.GetItem(1)->MsgNumber, 3);
    list.Delete(0);
    EXPECT_EQ(list.GetItem(0)->MsgNumber, 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace orvel
