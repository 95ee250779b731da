// The whole corpus through the analysis at every level, with the real
// dictionaries and reference lists; and the dictionary matcher checked
// against the rule written out naively, entry by entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/analyze.hpp"
#include "analysis/message_file.hpp"
#include "analysis/verdict.hpp"
#include "analysis/word_tests.hpp"
#include "analysis_inputs/lists_adapter.hpp"
#include "config/options.hpp"
#include "fixtures.hpp"
#include "lists/lists.hpp"
#include "mail/score16.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

using test::RealLists;

// Lists every entry in the corpus's ham and spam folders, sorted so that runs visit files in the
// same order. An empty corpus path returns nothing, which the tests turn into a skip.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    const std::string corpus = test::CorpusDir();
    if (corpus.empty()) return files;
    for (const char* sub : {"ham", "spam"})
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(corpus) / sub))
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Ticks every topic and every filter option the configuration offers, so every check that depends
// on them runs.
AnalysisSettings EverythingTicked() {
    AnalysisSettings s;
    for (const char* t : config::kTopicItems) s.ticked_topics.push_back(t);
    for (const char* o : config::kFilterOptionItems) s.ticked_options.push_back(o);
    return s;
}

TEST(Corpus, EveryMessageAtEveryLevel) {
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    RealLists lists;
    // More than 150 Adult entries shows that the real lists were loaded and not an empty model.
    ASSERT_GT(lists.model.Dictionary(Topic::Adult).size(), 150u);
    AnalysisSettings settings = EverythingTicked();
    settings.alphabet_groups.fill(true);
    ForbiddenWordsCache cache;
    const AnalysisContext ctx{settings, PersonalFromLists(lists.model), lists.reference, &cache};

    for (SurveillanceLevel level :
         {SurveillanceLevel::High, SurveillanceLevel::Medium, SurveillanceLevel::Low}) {
        for (const auto& file : files) {
            // Each level fetches a different number of body lines, so the same file can give a
            // different result at each level.
            const FetchedMessage fetched =
                FetchLikeTop(test::ReadFile(file), TopLinesForLevel(level));
            TTavMsg m;
            m.AccountAddress = "me@home.example";
            m.Size = static_cast<int32_t>(fetched.size);
            m.SetRawMail(fetched.lines);
            // The copy is taken before any analysis, so both paths start from the same record.
            TTavMsg at_level = m;
            AnalyzeMessage(m, ctx);
            RunBodySearch(m, ctx, level);
            // Both steps at once, where one pass may serve the two: the same record.
            AnalyzeAtLevel(at_level, ctx, level);
            ASSERT_EQ(at_level.Reason, m.Reason) << file;
            ASSERT_EQ(at_level.Percentage, m.Percentage) << file;
            ASSERT_EQ(at_level.BadWords.Lines(), m.BadWords.Lines()) << file;
            for (const auto& info : kTopicInfo)
                ASSERT_EQ(at_level.*(info.counter), m.*(info.counter)) << file << " " << info.name;
            ASSERT_EQ(at_level.CptePerso, m.CptePerso) << file;
            ASSERT_EQ(at_level.CpteSpammers, m.CpteSpammers) << file;
            // Scoring runs after the comparisons, on the two-step record only. It must leave a
            // reason starting with "<" and a percentage between 0 and 100.
            ScoreVerdict(m, ctx);
            ASSERT_TRUE(m.Reason.starts_with("<")) << file;
            ASSERT_GE(m.Percentage, 0) << file;
            ASSERT_LE(m.Percentage, 100) << file;
        }
    }
}

// Occurrences of `word` in `text`, each search starting one character after
// the previous hit, so overlapping occurrences count.
std::size_t CountOccurrences(std::string_view text, std::string_view word) {
    // An empty word would match at every position, so it counts as none.
    if (word.empty()) return 0;
    std::size_t n = 0;
    // Restarting at at + 1 rather than after the whole word is what lets overlapping hits count:
    // "AAA" holds "AA" twice.
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// The body count written exactly as the rule says: every entry of every
// ticked topic, from the last to the first, searched on its own.
void NaiveCountTopics(TTavMsg& m, const ListsModel& lists, const AnalysisSettings& settings) {
    // When the body text has fewer than 400 characters, the whole raw mail, headers included, is
    // searched instead.
    std::string text = UpperCase(BodyText(m));
    if (text.size() < 400) text = UpperCase(JoinLines(m.RawMail));
    for (Topic t : {Topic::Adult, Topic::Health, Topic::Bargains, Topic::Junk, Topic::Finance,
                    Topic::Internet}) {
        if (!settings.IsChecked(Info(t).name)) continue;
        const StringList& dict = lists.Dictionary(t);
        // i-- > 0 walks from the last entry down to index 0 without the unsigned index wrapping
        // below zero, keeping the last-to-first order that the compared BadWords lines depend on.
        for (std::size_t i = dict.size(); i-- > 0;) {
            const DictionaryEntry e = SplitEntry(dict[i]);
            const std::string word = UpperCase(e.word);
            const std::size_t hits = CountOccurrences(text, word);
            for (std::size_t k = 0; k < hits; ++k) {
                // Each hit adds the entry's weight once through Add16 and records the upper-cased
                // word once.
                Add16(m.*(Info(t).counter), e.weight);
                m.BadWords.Add(word);
            }
        }
    }
}

TEST(Corpus, DictionaryMatcherCountsLikeOneSearchPerEntry) {
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    RealLists lists;
    const AnalysisSettings settings = EverythingTicked();
    const StringList no_words;
    // Empty personal lists leave the dictionaries as the only source of counts and bad words, so
    // any difference lies in the topic matcher.
    const AnalysisContext ctx{settings, {no_words, no_words, no_words, no_words}, lists.reference};
    int with_hits = 0;
    // Taking every 25th file keeps the slow search, one per entry, affordable.
    for (std::size_t f = 0; f < files.size(); f += 25) {
        // 128 body lines, the amount fetched at the high level.
        const FetchedMessage fetched = FetchLikeTop(test::ReadFile(files[f]), 128);
        TTavMsg fast, naive;
        fast.SetRawMail(fetched.lines);
        naive.SetRawMail(fetched.lines);
        CountTopicsInBody(fast, ctx);
        NaiveCountTopics(naive, lists.model, settings);
        for (const auto& info : kTopicInfo)
            ASSERT_EQ(fast.*(info.counter), naive.*(info.counter)) << files[f] << " " << info.name;
        ASSERT_EQ(fast.BadWords.Lines(), naive.BadWords.Lines()) << files[f];
        // Counts the files with at least one match.
        with_hits += !fast.BadWords.Empty();
    }
    EXPECT_GT(with_hits, 0);  // the comparison saw real matches
}

}  // namespace
}  // namespace orvel
