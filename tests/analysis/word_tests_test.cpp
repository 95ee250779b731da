#include "analysis/word_tests.hpp"

#include <gtest/gtest.h>

#include "analysis/analyze.hpp"
#include "analysis/heuristics.hpp"
#include "fixtures.hpp"

namespace orvel {
namespace {

using test::Env;
using test::PlainMessage;

StringList Lines(std::size_t n, const std::string& line) { return StringList(n, line); }

TEST(ForbiddenWords, ForbiddenEntryInsideALongerWordOfTheSubject) {
    Env env;
    env.forbidden = {"adult", "sex"};
    env.Compile();
    auto m = PlainMessage();
    m->Subject = "Visit Essex this summer";
    AnalyzeMessage(*m, env.Context());
    EXPECT_EQ(m->Reason, "<-Forbid. word: -sex");
    EXPECT_EQ(m->Percentage, 90);
    EXPECT_TRUE(m->BadWords.Contains("sex"));
}

TEST(ForbiddenWords, EntriesWalkFromTheLastAndEachAdds90) {
    Env env;
    env.forbidden = {"", "buy", "money", "viagra"};
    env.Compile();
    auto m = PlainMessage();
    m->Subject = "Buy VIAGRA";
    m->From = "money@spam.example";
    std::string words;
    EXPECT_TRUE(FindForbiddenWords(*m, env.Context(), words));
    EXPECT_EQ(words, "-viagra-money-buy");
    EXPECT_EQ(m->Percentage, 270);
}

TEST(ForbiddenWords, DictionaryHitsAddWeightTimes30WithoutAMark) {
    struct Case {
        Topic topic;
        bool ticked;
        int expected;
    };
    const Case cases[] = {
        {Topic::Finance, true, 90},
        {Topic::Finance, false, 0},
        {Topic::Junk, false, 90},  // Junk counts in the headers even when not ticked
        {Topic::Junk, true, 90},
    };
    for (const auto& c : cases) {
        Env env;
        env.Dict(c.topic) = {"0nothing", "3Lucky Winner"};
        if (c.ticked)
            env.settings.ticked_topics = {"Money/Business/Credit/Finance",
                                          "Junk/Scams/Phony Proposals"};
        env.Compile();
        auto m = PlainMessage();
        m->Subject = "You are the LUCKY WINNER";
        std::string words;
        EXPECT_FALSE(FindForbiddenWords(*m, env.Context(), words));
        EXPECT_EQ(words, "");
        EXPECT_EQ(m->Percentage, c.expected);
        EXPECT_EQ(m->BadWords.Contains("Lucky Winner"), c.expected > 0);
    }
}

TEST(ForbiddenWords, WeightZeroAndBlankBoundedEntries) {
    Env env;
    env.settings.ticked_topics = {"Adult/Erotic"};
    env.Dict(Topic::Adult) = {" sex ", "0naughty", "7"};  // "7" is a weight with no word
    env.Compile();
    auto m = PlainMessage();
    m->Subject = "naughty Essex";
    std::string words;
    FindForbiddenWords(*m, env.Context(), words);
    EXPECT_EQ(m->Percentage, 0);
    EXPECT_TRUE(m->BadWords.Contains("naughty"));
    EXPECT_FALSE(m->BadWords.Contains(" sex "));
    EXPECT_EQ(m->BadWords.Count(), 1u);
}

TEST(ScoreTopics, CountsEveryOverlappingOccurrenceTimesTheWeight) {
    Env env;
    env.settings.ticked_topics = {"Health/Diets", "Adult/Erotic"};
    env.Dict(Topic::Health) = {"3diet pill"};
    env.Dict(Topic::Adult) = {"1aa"};
    env.Compile();
    auto m = PlainMessage();
    m->Text.push_back("Diet pill, DIET PILL and diet pill. Baaaad.");
    ScoreTopics(*m, env.Context());
    EXPECT_EQ(m->CpteHealth, 9);
    EXPECT_EQ(m->CpteSex, 3);  // "aaaa" holds "aa" three times
    EXPECT_TRUE(m->BadWords.Contains("DIET PILL"));
    EXPECT_EQ(m->Reason, "-HLTH: 9");
    EXPECT_EQ(m->Percentage, 90);
    EXPECT_TRUE(m->CheckforDeletion);
    EXPECT_EQ(m->Cptegeneral, 12);
}

TEST(ScoreTopics, UntickedTopicsCountNothingInTheBodyJunkIncluded) {
    Env env;
    env.Dict(Topic::Junk) = {"9scam"};
    env.Compile();
    auto m = PlainMessage();
    m->Text.push_back("scam scam scam");
    ScoreTopics(*m, env.Context());
    EXPECT_EQ(m->cptejunk, 0);
    EXPECT_EQ(m->Reason, "");
    EXPECT_FALSE(m->CheckforDeletion);
}

TEST(ScoreTopics, ShortBodySearchesTheWholeRawMail) {
    Env env;
    env.settings.ticked_topics = {"Promotions/Bargains/Travelling"};
    env.Dict(Topic::Bargains) = {"9cheap"};
    env.Compile();
    TTavMsg m;
    m.RawMail = {"Subject: cheap flights", "", "short"};
    m.Text = {"short"};
    ScoreTopics(m, env.Context());
    EXPECT_EQ(m.CpteBargains, 9);
    EXPECT_EQ(m.Reason, "-COMM: 9");
}

TEST(ScoreTopics, MarkThresholds) {
    struct Case {
        int occurrences;
        bool personal;
        std::string reason;
    };
    const Case cases[] = {
        {8, false, ""},          // a topic counter of 8: no mark
        {9, false, "-MONY: 9"},  // 9: marked
        {5, true, ""},           // personal words: 5 no mark
        {6, true, "-PRSN: 6"},   // 6 marked
    };
    for (const auto& c : cases) {
        Env env;
        env.settings.ticked_topics = {"Money/Business/Credit/Finance"};
        env.Dict(Topic::Finance) = {"1loan"};
        if (c.personal) {
            env.Dict(Topic::Finance).clear();
            env.forbidden = {"loan"};
        }
        env.Compile();
        auto m = PlainMessage();
        std::string line;
        for (int i = 0; i < c.occurrences; ++i) line += "loan ";
        m->Text.push_back(line);
        ScoreTopics(*m, env.Context());
        EXPECT_EQ(m->Reason, c.reason) << c.occurrences;
        EXPECT_EQ(m->CheckforDeletion, !c.reason.empty());
        EXPECT_EQ(m->Percentage, c.reason.empty() ? 0 : 90);
    }
}

TEST(ScoreTopics, CachedForbiddenMatcherFollowsListChanges) {
    Env env;
    env.Compile();
    ForbiddenWordsCache cache;
    auto body_count = [&](StringList forbidden) {
        env.forbidden = std::move(forbidden);
        AnalysisContext ctx = env.Context();
        ctx.forbidden_cache = &cache;
        auto m = PlainMessage();
        CountTopicsInBody(*m, ctx);
        return m->CptePerso;
    };
    EXPECT_EQ(body_count({"lake"}), 12);
    EXPECT_EQ(body_count({"lake", "walk"}), 24);  // an entry added
    EXPECT_EQ(body_count({"walk", "xyz"}), 12);   // same size, other entries
    EXPECT_EQ(body_count({}), 0);
}

// With the cache, the dictionary and the Forbidden list are counted in one
// pass of a joint matcher: it must count what the two count apart, and
// follow a change of either list, a dictionary compiled anew in the same
// place included.
TEST(ScoreTopics, JointBodyMatcherCountsAsTheTwoApart) {
    Env env;
    env.settings.ticked_topics = {"Adult/Erotic", "Money/Business/Credit/Finance"};
    ForbiddenWordsCache cache;
    auto counters = [&] {
        auto apart = PlainMessage();
        auto joint = PlainMessage();
        // Over 400 characters, so the body itself is counted.
        apart->Text = joint->Text = Lines(10, "Essex sex loan loans LOAN unsecured loan sexsex");
        CountTopicsInBody(*apart, env.Context());
        AnalysisContext ctx = env.Context();
        ctx.forbidden_cache = &cache;
        CountTopicsInBody(*joint, ctx);
        EXPECT_EQ(joint->BadWords.Lines(), apart->BadWords.Lines());
        EXPECT_EQ(joint->CpteSex, apart->CpteSex);
        EXPECT_EQ(joint->CpteFinance, apart->CpteFinance);
        EXPECT_EQ(joint->CptePerso, apart->CptePerso);
        return std::vector<int>{joint->CpteSex, joint->CpteFinance, joint->CptePerso};
    };
    env.Dict(Topic::Adult) = {"2sex"};
    env.Dict(Topic::Finance) = {"1loan"};
    env.forbidden = {"loan", "essex", "sex"};  // entries also in the dictionary count in both
    env.Compile();
    EXPECT_EQ(counters(), (std::vector<int>{80, 40, 90}));
    env.forbidden = {"sex"};
    EXPECT_EQ(counters(), (std::vector<int>{80, 40, 40}));
    env.Dict(Topic::Adult) = {"3sexsex"};
    env.Compile();
    EXPECT_EQ(counters(), (std::vector<int>{30, 40, 40}));
    env.forbidden.clear();
    EXPECT_EQ(counters(), (std::vector<int>{30, 40, 0}));
}

TEST(ScoreTopics, MarksInTheirFixedOrderAndAReferencedSpammerAlwaysMarked) {
    Env env;
    env.Compile();
    TTavMsg m;
    m.Text = PlainMessage()->Text;
    m.CpteSpammers = 9;
    m.CptePerso = 7;
    m.CpteSex = 10;
    m.cptejunk = 20;
    m.CpteNet = 9;
    AppendTopicMarks(m);
    EXPECT_EQ(m.Reason, "-ADLT: 10-INET: 9-JUNK: 20-SPAM: 9-PRSN: 7");
    EXPECT_EQ(m.Cptegeneral, 55);
    EXPECT_EQ(m.Percentage, 90);
}

TEST(ScoreTopics, CountersStopAtTheTopOfSixteenBits) {
    Env env;
    env.settings.ticked_topics = {"Adult/Erotic"};
    env.Dict(Topic::Adult) = {"9x"};
    env.Compile();
    TTavMsg m;
    m.Text = {std::string(4000, 'x')};  // 36000 does not fit in 16 bits
    CountTopicsInBody(m, env.Context());
    EXPECT_EQ(m.CpteSex, 32767);
    AppendTopicMarks(m);
    EXPECT_EQ(m.Reason, "-ADLT: 32767");
}

TEST(ForbiddenBody, DensityAndWeight) {
    struct Case {
        StringList forbidden;
        StringList text, html;
        std::string reason;
        int percentage;
    };
    const std::string two = "We sell money and mortgage deals.";
    const Case cases[] = {
        // 2 entries over 30 lines: 0.0667 -> 50 points, shown as 0.06.
        {{"money", "mortgage"},
         [&] {
             auto t = Lines(29, "plain");
             t.push_back(two);
             return t;
         }(),
         {},
         "-Forbid. body 2 [0.06]",
         50},
        // 2 over 8 lines: 0.25, too dense for the weight.
        {{"money", "mortgage"},
         [&] {
             auto t = Lines(7, "plain");
             t.push_back(two);
             return t;
         }(),
         {},
         "-Forbid. body 2 [0.25]",
         0},
        // 5 entries never get the 50, however thin.
        {{"a", "b", "c", "d", "e"},
         [&] {
             auto t = Lines(99, "plain");
             t.push_back("abcde");
             return t;
         }(),
         {},
         "-Forbid. body 5 [0.05]",
         0},
        // Repeated occurrences count once; 1 over 3 lines.
        {{"money"}, {"money money", "x", "y"}, {}, "-Forbid. body 1 [0.33]", 0},
        {{"money"}, {"nothing here"}, {}, "", 0},
        // No text lines: the HTML text is searched and its lines give the density.
        {{"money"}, {}, Lines(20, "money"), "-Forbid. body 1 [0.05]", 50},
        {{"", "money"}, {"money"}, {}, "-Forbid. body 1 [1]", 0},
    };
    for (const auto& c : cases) {
        Env env;
        env.forbidden = c.forbidden;
        env.Compile();
        TTavMsg m;
        m.Text = c.text;
        m.HTMLtoTEXT = c.html;
        CheckForbiddenBody(m, env.Context());
        EXPECT_EQ(m.Reason, c.reason);
        EXPECT_EQ(m.Percentage, c.percentage) << c.reason;
    }
}

TEST(ForbiddenBody, DensityText) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {0.25, "0.25"}, {1.0 / 3, "0.33"}, {2, "2"},          {2.0 / 30, "0.06"}, {1, "1"},
        {0.1, "0.1"},   {12.5, "12.5"},    {0.00002, "0.00"}, {5e-6, "5E-6"},
    };
    for (const auto& c : cases) EXPECT_EQ(DensityText(c.value), c.text) << c.value;
}

TEST(ReferencedSpammers, AHitInHeadersOrBodySetsTheCounterOnce) {
    struct Case {
        StringList headers, text;
        bool hit;
    };
    const Case cases[] = {
        {{"Received: from mx.bulkmailer.example"}, {"hi"}, true},
        {{"Subject: hi"}, {"Sent with BULKMAILER.EXAMPLE tools"}, true},
        {{"Subject: hi"}, {"nothing"}, false},
    };
    for (const auto& c : cases) {
        Env env;
        env.spammers = {"", "bulkmailer.example", "mailer.example"};
        env.Compile();
        TTavMsg m;
        m.Headers = c.headers;
        m.Text = c.text;
        CheckReferencedSpammers(m, env.Context());
        EXPECT_EQ(m.Reason, c.hit ? "|Ref. spammer|" : "");
        EXPECT_EQ(m.CpteSpammers, c.hit ? 9 : 0);
        EXPECT_EQ(m.Percentage, c.hit ? 50 : 0);
    }
}

// The analysis finds the mailing-list words and a referenced spammer in the
// body in one pass; it must answer as the two tests do apart, spammer
// entries that hold a line break (and so match across lines) included.
TEST(ReferencedSpammers, OnePassOverTheBodyAnswersAsTheTwoTests) {
    struct Case {
        StringList spammers, text;
    };
    const Case cases[] = {
        {{"bulkmailer.example"}, {"Our list: unsubscribe at BULKMAILER.example"}},
        {{"bulkmailer.example"}, {"Opt out of the LIST", "nothing else"}},
        {{"list"}, {"a mailing List"}},  // a spammer entry that is also a list word
        {{"mass\r\nmailer"}, {"a mass", "mailer for the list"}},
        {{"mass\r\nmailer"}, {"a mass mailer"}},
        {{}, {"unsubscribe", "opt"}},
        {{"", "x"}, {}},
    };
    for (const auto& c : cases) {
        Env env;
        env.spammers = c.spammers;
        env.Compile();
        TTavMsg m;
        m.Text = c.text;
        const ReferenceLists::BodyWords words = env.reference.FindBodyWords(c.text);
        EXPECT_EQ(IsMailingListWording(words.mailing_list), IsMailingList(m)) << c.text.size();
        EXPECT_EQ(words.spammer, env.reference.HasSpammerInLines(c.text)) << c.text.size();
    }
}

// The newsletter test and the spammer test of the header lines share one
// pass over the header lines when they are the first raw lines; in every
// case the answers are those of the two tests apart.
TEST(ReferencedSpammers, OnePassOverTheRawLinesAnswersAsTheTwoTests) {
    struct Case {
        StringList spammers, newsletters, raw, headers;
    };
    const StringList raw = {"From: news@bulkmailer.example", "Subject: SLASHDOT daily", "",
                            "Read ZDNET today", "via bulkmailer.example"};
    const StringList headers(raw.begin(), raw.begin() + 2);
    const Case cases[] = {
        {{"bulkmailer.example"}, {"SLASHDOT"}, raw, headers},  // both in the headers
        {{"bulkmailer.example"}, {"ZDNET"}, raw, headers},     // newsletter in the body
        {{"nobody.example"}, {"zdnet"}, raw, headers},         // lower-case entries never match
        {{"via bulk"}, {"NONE"}, raw, headers},                // spammer only in the body
        {{"bulkmailer.example"}, {"SLASHDOT"}, raw, {"Subject: other"}},  // not the raw lines
        {{"bulkmailer.example"}, {"SLASHDOT"}, {"From: x"}, headers},     // more headers than lines
        {{"daily\r\n"}, {"SLASHDOT"}, raw, headers},  // entries with a line break
        {{}, {"DAILY\r\n\r\nREAD"}, raw, headers},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        Env env;
        env.spammers = c.spammers;
        env.newsletters = c.newsletters;
        env.Compile();
        const ReferenceLists::RawWords words = env.reference.FindRawWords(c.raw, c.headers);
        EXPECT_EQ(words.newsletter, env.reference.IsKnownNewsletterInLines(c.raw))
            << c.newsletters.size();
        EXPECT_EQ(words.spammer_in_headers, env.reference.HasSpammerInLines(c.headers))
            << c.spammers.size();
    }
}

// The pass also tells when no known-origin marker can be in the headers; it
// may err towards "possible" (it ignores case), never the other way.
TEST(ReferencedSpammers, TheRawLinesPassNeverHidesAKnownOrigin) {
    struct Case {
        StringList headers;
        bool possible;
    };
    const Case cases[] = {
        {{"X-Originating-IP: [10.0.0.1]"}, true},
        {{"x-originating-ip: [10.0.0.1]"}, true},  // possible; the test itself heeds case
        {{"Received: from a.mindspring.com (x)", "Subject: hi"}, true},
        {{"Received: from b.example (x)", "Subject: www.habeas.com"}, true},
        {{"Received: from b.example (x)", "Subject: hi"}, false},
        {{}, false},
    };
    Env env;
    env.Compile();
    for (const auto& c : cases) {
        TTavMsg m;
        m.Headers = c.headers;
        StringList raw = c.headers;
        raw.push_back("");
        raw.push_back("X-Originating-IP: [ in the body does not count");
        const ReferenceLists::RawWords words = env.reference.FindRawWords(raw, c.headers);
        EXPECT_EQ(words.origin_marker_possible, c.possible) << c.headers.size();
        if (HasKnownOrigin(m)) {
            EXPECT_TRUE(words.origin_marker_possible);
        }
    }
}

TEST(ProtectedEntry, LastMatchingEntryAsStored) {
    const StringList list = {"", "@friends.example", "Walk", "@nowhere.example"};
    auto m = PlainMessage();
    std::string entry = "stale";
    EXPECT_TRUE(FindProtectedEntry(*m, list, entry));
    EXPECT_EQ(entry, "Walk");
    m->Subject = "other";
    EXPECT_TRUE(FindProtectedEntry(*m, list, entry));
    EXPECT_EQ(entry, "@friends.example");
    m->From = "x@y";
    EXPECT_FALSE(FindProtectedEntry(*m, list, entry));
    EXPECT_EQ(entry, "");
}

}  // namespace
}  // namespace orvel
