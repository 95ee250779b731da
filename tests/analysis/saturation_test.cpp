// The score and the counters stop at the limits of 16 bits: more signs of
// spam never make a message look less like spam.
#include <gtest/gtest.h>

#include <functional>

#include "analysis/analyze.hpp"
#include "analysis/verdict.hpp"
#include "analysis/word_tests.hpp"
#include "analysis_inputs/options_adapter.hpp"
#include "config/options.hpp"
#include "fixtures.hpp"

namespace orvel {
namespace {

using test::Env;
using test::PlainMessage;

// A subject stuffed with words of the built-in dictionaries, a few of each
// topic in turn, until it is 3.4 KB long. Returns the weights the words
// carry in the subject test (30 per point), summed.
int64_t StuffedSubject(const ListsModel& lists, std::string& subject) {
    // The sum is kept in 64 bits so it can exceed the 16-bit limit it is checked against. Round i
    // takes entry i of every topic dictionary in turn. Dictionaries shorter than i and entries
    // weighing under 5 are skipped. The loop ends at 3400 bytes of subject, or after 10000 rounds
    // if the dictionaries run out first.
    int64_t weights = 0;
    for (std::size_t i = 0; subject.size() < 3400 && i < 10000; ++i) {
        for (const auto& info : kTopicInfo) {
            const StringList& dict = lists.Dictionary(info.topic);
            if (i >= dict.size()) continue;
            const DictionaryEntry e = SplitEntry(dict[i]);
            if (e.weight < 5) continue;
            subject += std::string(e.word) + " ";
            // Each word counts its weight 30 times, so an entry of weight 9 adds 270.
            weights += e.weight * 30;
        }
    }
    return weights;
}

TEST(Saturation, SubjectStuffedWithDictionaryWordsIsSpam) {
    const test::RealLists lists;
    // The topic filters are ticked one by one from the list's own count, so every topic the
    // options hold takes part.
    config::Options options;  // every topic filter ticked, all else as at first start
    for (std::size_t i = 0; i < options.topics.Count(); ++i) options.topics.SetTicked(i, true);
    const AnalysisSettings settings = SettingsFromOptions(options);
    const AnalysisContext ctx{settings, PersonalFromLists(lists.model), lists.reference};

    std::string subject;
    const int64_t weights = StuffedSubject(lists.model, subject);
    // Enough to run past the top of 16 bits: a wrapping score went negative.
    ASSERT_GT(weights, 32767);

    // The empty string ends the header lines; the plain body follows it.
    StringList raw = {"From: Deals <deals@offers.example>",
                      "To: me@home.example",
                      "Subject: " + subject,
                      "Date: Fri, 16 Aug 2002 10:00:00 +0200",
                      "Message-ID: <1@offers.example>",
                      ""};
    for (const std::string& line : test::PlainBody()) raw.push_back(line);
    TTavMsg m;
    m.AccountAddress = test::kAccount;
    m.Size = 5000;
    m.SetRawMail(raw);
    // The stuffed subject ends with a blank after its last word, and the parsed Subject is
    // expected without it.
    ASSERT_EQ(m.Subject, Trim(subject));

    // The analysis alone must stop at the 16-bit top. Only the verdict then brings the score down
    // to 100 and marks the message for deletion.
    AnalyzeMessage(m, ctx);
    EXPECT_EQ(m.Percentage, 32767) << m.Reason;
    RunBodySearch(m, ctx, settings.level);
    const VerdictOutcome verdict = ScoreVerdict(m, ctx);
    EXPECT_EQ(m.Percentage, 100);
    EXPECT_TRUE(m.CheckforDeletion);
    EXPECT_FALSE(verdict.filtered);  // "Unauthorized Mail (Spam)"
}

// Each accumulator at both limits, moved by the step that adds to it.
TEST(Saturation, EveryAccumulatorStopsAtTheLimits) {
    using Step = std::function<void(TTavMsg&, const AnalysisContext&)>;
    // Each step wraps one analysis call in a common signature, so a case can name the call that
    // adds to its field.
    const Step findForbidden = [](TTavMsg& m, const AnalysisContext& ctx) {
        std::string words;
        FindForbiddenWords(m, ctx, words);
    };
    const Step countTopics = [](TTavMsg& m, const AnalysisContext& ctx) {
        CountTopicsInBody(m, ctx);
    };
    const Step appendMarks = [](TTavMsg& m, const AnalysisContext&) { AppendTopicMarks(m); };
    const Step analyze = [](TTavMsg& m, const AnalysisContext& ctx) { AnalyzeMessage(m, ctx); };
    const Step verdict = [](TTavMsg& m, const AnalysisContext& ctx) { ScoreVerdict(m, ctx); };
    // Sets all eight topic counters at once; with 20000 each their sum is 160000, far past 32767.
    auto setAllTopicCounters = [](TTavMsg& m, int16_t value) {
        for (int16_t* c : {&m.CpteSex, &m.CpteHealth, &m.CpteBargains, &m.CpteNet, &m.CptePerso,
                           &m.cptejunk, &m.CpteSpammers, &m.CpteFinance})
            *c = value;
    };

    // Each case gives a setup for the message and the lists, the step to run, a pointer to the
    // int16 member to read back, and the value that member must end at.
    const struct {
        const char* what;
        std::function<void(TTavMsg&, Env&)> setup;
        Step step;
        int16_t TTavMsg::*field;
        int16_t expected;
    } cases[] = {
        {"forbidden word in the subject",
         [](TTavMsg& m, Env& e) {
             // 67 below the top, so any weight the forbidden word adds runs past 32767.
             m.Percentage = 32700;
             m.Subject = "viagra";
             e.forbidden = {"viagra"};
         },
         findForbidden, &TTavMsg::Percentage, 32767},
        {"dictionary word in the subject",
         [](TTavMsg& m, Env& e) {
             m.Percentage = 32600;
             m.Subject = "best mortgage";
             e.Dict(Topic::Finance) = {"9mortgage"};
         },
         findForbidden, &TTavMsg::Percentage, 32767},
        {"topic words in the body",
         [](TTavMsg& m, Env& e) {
             m.CpteSex = 32760;
             m.Text.push_back("xxx xxx");
             e.Dict(Topic::Adult) = {"9xxx"};
         },
         countTopics, &TTavMsg::CpteSex, 32767},
        {"personal words in the body",
         [](TTavMsg& m, Env& e) {
             // Already at the top before the body is counted, so one more personal word must leave
             // it there.
             m.CptePerso = 32767;
             e.forbidden = {"lake"};
         },
         countTopics, &TTavMsg::CptePerso, 32767},
        {"sum of the topic counters", [&](TTavMsg& m, Env&) { setAllTopicCounters(m, 20000); },
         appendMarks, &TTavMsg::Cptegeneral, 32767},
        {"topic marks add 90 at the top",
         [&](TTavMsg& m, Env&) {
             setAllTopicCounters(m, 9);
             m.Percentage = 32767;
         },
         appendMarks, &TTavMsg::Percentage, 32767},
        {"known newsletter at the bottom",
         [](TTavMsg& m, Env& e) {
             // Starts at the bottom and expects the known newsletter to push it no lower.
             m.Percentage = -32768;
             e.newsletters = {"WALK ON FRIDAY"};
         },
         analyze, &TTavMsg::Percentage, -32768},
        {"large message at the bottom",
         [](TTavMsg& m, Env&) {
             m.Percentage = -32740;
             m.Size = 200000;
         },
         analyze, &TTavMsg::Percentage, -32768},
        // A wrapping sum gave -2, clamped to 0: "Filtered Mail".
        {"analysis score and topic sum at the top",
         [](TTavMsg& m, Env&) {
             // 32767 + 32767 in 16 bits wraps to -2, which the clamp would turn into 0.
             m.Percentage = 32767;
             m.Cptegeneral = 32767;
         },
         verdict, &TTavMsg::Percentage, 100},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh Env and message, so lists from one case never reach the next.
        // Setup runs before Compile, so the lists it fills are in place when the context is built.
        Env env;
        env.settings.ticked_topics = {"Adult/Erotic", "Money/Business/Credit/Finance"};
        auto m = PlainMessage();
        c.setup(*m, env);
        env.Compile();
        c.step(*m, env.Context());
        EXPECT_EQ((*m).*(c.field), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace orvel
