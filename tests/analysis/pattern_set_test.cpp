// The multi-pattern matcher must count exactly what one overlapping substring
// search per pattern would count; these tests compare the two.
#include "analysis/pattern_set.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "common/text.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

// The rule as written: upper-case both sides, find every occurrence, the
// next search starting one character after the previous hit.
uint32_t NaiveCount(std::string_view text, const std::string& pattern) {
    if (pattern.empty()) return 0;
    for (char c : pattern)
        if (c >= 'a' && c <= 'z') return 0;  // an upper-cased text holds no a-z
    const std::string upper = UpperCase(text);
    uint32_t n = 0;
    for (auto at = upper.find(pattern); at != std::string::npos; at = upper.find(pattern, at + 1))
        ++n;
    return n;
}

void ExpectSameAsNaive(const std::vector<std::string>& patterns, std::string_view text) {
    PatternSet set(patterns);
    std::vector<uint32_t> counts(patterns.size(), 0);
    set.Count(text, counts);
    std::vector<char> found(patterns.size(), 0);
    set.Mark(text, found);
    bool any = false;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const uint32_t expected = NaiveCount(text, patterns[i]);
        ASSERT_EQ(counts[i], expected) << "pattern [" << patterns[i] << "]";
        ASSERT_EQ(found[i] != 0, expected > 0) << "pattern [" << patterns[i] << "]";
        any = any || expected > 0;
    }
    ASSERT_EQ(set.AnyIn(text), any);
}

TEST(PatternSet, CountsLikeOneSearchPerPattern) {
    struct Case {
        std::vector<std::string> patterns;
        std::string text;
    };
    const Case cases[] = {
        {{"AA"}, "aaaa"},                                       // overlapping: 3
        {{"HE", "SHE", "HIS", "HERS"}, "ushers and his hers"},  // nested suffixes
        {{"SEX ", " SEX", " SEX "}, "Essex sex sex\r\nsex"},
        {{"X", "X", "XX"}, "xxx"},                       // duplicates count each
        {{"", "free"}, "free FREE"},                     // empty and lower-case never match
        {{"\xE9T\xC9", "!"}, "\xE9t\xC9! \xE9T\xC9!!"},  // high bytes are not folded
        {{"FREE\r", "\"FREE", "FREE!"}, "\"free\r\n free! \"FREE!"},
        {{"ABC"}, ""},
        {{"ABCD"}, "abc"},
        {{"ABCD", "BCDE"}, "xabcdef abcd"},
        {{}, "anything"},
    };
    for (const auto& c : cases) ExpectSameAsNaive(c.patterns, c.text);
}

// Random patterns cut from the corpus itself (so they do occur, overlap and
// share prefixes), against the corpus messages they were cut from.
TEST(PatternSet, MatchesNaiveSearchOnCorpusMessages) {
    const std::string corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    std::vector<std::string> files;
    for (const char* sub : {"ham", "spam"})
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(corpus) / sub))
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());

    std::mt19937 rng(2002);
    for (std::size_t f = 0; f < files.size(); f += 97) {
        const std::string text = test::ReadFile(files[f]);
        if (text.size() < 64) continue;
        // Short patterns and, separately, patterns of four bytes or more
        // (the matcher filters candidates differently for those).
        for (int shortest : {1, 3, 4}) {
            std::vector<std::string> patterns;
            std::uniform_int_distribution<std::size_t> pos(0, text.size() - 11);
            std::uniform_int_distribution<int> len(shortest, shortest + 7);
            for (int i = 0; i < 300; ++i)
                patterns.push_back(UpperCase(text.substr(pos(rng), len(rng))));
            patterns.push_back(shortest == 1 ? "E" : "FROM");  // 4 bytes: fine for every filter
            patterns.push_back(" THE ");
            SCOPED_TRACE(files[f] + " shortest " + std::to_string(shortest));
            ExpectSameAsNaive(patterns, text);
        }
    }
}

}  // namespace
}  // namespace orvel
