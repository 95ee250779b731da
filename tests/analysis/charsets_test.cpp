/*
 * Checks the charset rules: LoadForbiddenCharsets fills a record's list of forbidden codes from
 * the ticked alphabet groups, DetectCharset reads the declared charset from the headers, and
 * IsForbiddenCharset matches a charset against that list. AnalyzeMessage combines them into the
 * "<-Alphabet" mark. Each case builds its settings with WithGroups and uses a fresh TTavMsg, so
 * the cases share only the group constants.
 */
#include "analysis/charsets.hpp"

#include <gtest/gtest.h>

#include "analysis/analyze.hpp"
#include "fixtures.hpp"

namespace orvel {
namespace {

// Starts from default AnalysisSettings and sets the flag at each given index; any index not listed
// keeps its default value.
AnalysisSettings WithGroups(std::initializer_list<int> groups) {
    AnalysisSettings s;
    for (int g : groups) s.alphabet_groups[g] = true;
    return s;
}

// Indexes into alphabet_groups. Which tokens each group brings is fixed only by the expectations
// in the tests below.
constexpr int kCyrillic = 4, kGreek = 5, kJapanese = 7, kVietnamese = 11;

TEST(Charsets, TicketGroupsGiveTheirTokensInGroupOrder) {
    TTavMsg m;
    // Vietnamese is passed before Greek, yet the Greek tokens come first: the list follows group
    // index order, not the order of the arguments.
    LoadForbiddenCharsets(m, WithGroups({kVietnamese, kGreek}));
    EXPECT_EQ(m.SLForbiddenInternetCodes,
              (StringList{"iso-8859-7", "28597", "windows-1253", "1253", "windows-1258", "1258"}));

    // The Japanese group names iso-2022-jp twice; both are kept.
    LoadForbiddenCharsets(m, WithGroups({kJapanese}));
    EXPECT_EQ(std::count(m.SLForbiddenInternetCodes.begin(), m.SLForbiddenInternetCodes.end(),
                         "iso-2022-jp"),
              2);
    // Eight tokens, not fourteen: a second load on the same record replaces the earlier six tokens
    // instead of adding to them.
    EXPECT_EQ(m.SLForbiddenInternetCodes.size(), 8u);

    // With no group ticked the list ends up empty, so an earlier load leaves nothing behind.
    LoadForbiddenCharsets(m, WithGroups({}));
    EXPECT_TRUE(m.SLForbiddenInternetCodes.empty());
}

TEST(Charsets, DetectsTheDeclaredCharset) {
    struct Case {
        StringList headers;
        std::string expected;
    };
    // The cases pin the rule down. Only a double-quoted charset= value with its closing quote
    // counts; the key may be in any case, and the value is returned in its own case. Failing that,
    // an encoded word must open the Subject header, whose name also matches in any case. A quoted
    // charset in any header beats the subject whatever their order, but an empty quoted value does
    // not.
    const Case cases[] = {
        {{"Content-Type: text/plain; charset=\"KOI8-R\""}, "KOI8-R"},  // case kept
        {{"Content-Type: text/plain; CHARSET=\"koi8-r\""}, "koi8-r"},
        {{"Content-Type: text/plain; charset=\"koi8-r"}, ""},  // no closing quote
        {{"Content-Type: text/plain; charset=us-ascii"}, ""},  // unquoted: not seen
        {{"Subject: =?windows-1251?B?8OXq6+Ds4A==?="}, "windows-1251"},
        {{"SUBJECT: =?Big5?Q?abc?="}, "Big5"},
        {{"Subject: hello =?koi8-r?B?abc?="}, ""},  // not the first word of the subject
        // A quoted charset anywhere before wins over the subject's encoded word.
        {{"Content-Type: text/plain; charset=\"us-ascii\"", "Subject: =?koi8-r?B?abc?="},
         "us-ascii"},
        {{"Subject: =?koi8-r?B?abc?=", "Content-Type: text/plain; charset=\"us-ascii\""},
         "us-ascii"},
        // An empty quoted charset leaves the subject to decide.
        {{"Content-Type: text/plain; charset=\"\"", "Subject: =?koi8-r?B?abc?="}, "koi8-r"},
        {{"Subject: =?koi8-r"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        TTavMsg m;
        m.Headers = c.headers;
        // The first header labels a failing case; the empty case has none to print.
        EXPECT_EQ(DetectCharset(m), c.expected) << (c.headers.empty() ? "" : c.headers[0]);
    }
}

TEST(Charsets, ForbiddenCharsetMatchesAWholeTokenWithoutRegardToCase) {
    TTavMsg m;
    LoadForbiddenCharsets(m, WithGroups({kCyrillic}));
    EXPECT_TRUE(IsForbiddenCharset(m, "KOI8-R"));
    EXPECT_TRUE(IsForbiddenCharset(m, "1251"));
    // Matching is on whole tokens, so a string longer or shorter than a listed token, such as
    // iso-8859, fails.
    EXPECT_FALSE(IsForbiddenCharset(m, "iso-8859-5x"));
    EXPECT_FALSE(IsForbiddenCharset(m, "iso-8859"));
    EXPECT_FALSE(IsForbiddenCharset(m, ""));
    TTavMsg none;
    // A record that was never loaded has an empty list and so forbids nothing.
    EXPECT_FALSE(IsForbiddenCharset(none, "koi8-r"));
}

TEST(Charsets, AlphabetMarkOnlyForATickedGroup) {
    struct Case {
        std::initializer_list<int> groups;
        std::string header;
        bool marked;
    };
    // Each case runs the full analysis on a plain record plus the extra headers. The mark appears
    // only when the detected charset is forbidden by a ticked group, and it sets Percentage to 50.
    const Case cases[] = {
        {{kCyrillic}, "Content-Type: text/plain; charset=\"KOI8-R\"", true},
        {{kGreek}, "Content-Type: text/plain; charset=\"KOI8-R\"", false},
        {{kCyrillic}, "Subject: =?windows-1251?B?8OXq6+Ds4A==?=", true},
        {{}, "Content-Type: text/plain; charset=\"KOI8-R\"", false},
        // The quoted charset wins even when it belongs to no ticked group.
        {{kCyrillic},
         "Content-Type: text/plain; charset=\"us-ascii\"\r\nSubject: =?koi8-r?B?a?=",
         false},
    };
    for (const auto& c : cases) {
        test::Env env;
        env.settings = WithGroups(c.groups);
        // Compile rebuilds the reference lists from the environment's empty dictionaries before
        // Context is taken.
        env.Compile();
        auto m = test::PlainMessage();
        // The header string may hold several CRLF-separated headers, and each becomes its own
        // header line; the last case therefore adds both Content-Type and Subject.
        for (const auto& l : SplitLines(c.header)) m->Headers.push_back(l);
        AnalyzeMessage(*m, env.Context());
        EXPECT_EQ(m->Reason == "<-Alphabet", c.marked) << c.header << " -> " << m->Reason;
        // The plain record otherwise scores 0, so any nonzero percentage here comes from the
        // alphabet mark.
        EXPECT_EQ(m->Percentage, c.marked ? 50 : 0) << c.header;
    }
}

}  // namespace
}  // namespace orvel
