// The multi-pattern matcher must count exactly what one overlapping substring
// search per pattern would count; these tests compare the two.
#include "analysis/pattern_set.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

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

void ExpectSameAsNaive(const std::vector<std::string>& patterns, std::string_view text,
                       PatternSet::Matching matching) {
    PatternSet set(patterns, matching);
    std::vector<uint32_t> counts(patterns.size(), 0);
    set.Count(text, counts);
    std::vector<char> found(patterns.size(), 0);
    set.Mark(text, found);
    // The collected ids, tallied: one hit per pattern found, by ascending id.
    std::vector<uint32_t> ids;
    set.CollectIds(text, ids);
    const std::vector<PatternHit> hits = TallyHits(std::move(ids));
    auto hit = hits.begin();
    bool any = false;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const uint32_t expected = NaiveCount(text, patterns[i]);
        ASSERT_EQ(counts[i], expected) << "pattern [" << patterns[i] << "]";
        ASSERT_EQ(found[i] != 0, expected > 0) << "pattern [" << patterns[i] << "]";
        if (expected > 0) {
            ASSERT_NE(hit, hits.end()) << "pattern [" << patterns[i] << "]";
            ASSERT_EQ(hit->id, i);
            ASSERT_EQ(hit->count, expected) << "pattern [" << patterns[i] << "]";
            ++hit;
        }
        any = any || expected > 0;
    }
    ASSERT_EQ(hit, hits.end());
    ASSERT_EQ(set.AnyIn(text), any);
}

// Whatever filter a set finds its candidates with, and the trie's own.
void ExpectSameAsNaive(const std::vector<std::string>& patterns, std::string_view text) {
    for (auto matching : {PatternSet::Matching::Fastest, PatternSet::Matching::Plain}) {
        SCOPED_TRACE(matching == PatternSet::Matching::Fastest ? "fastest" : "plain");
        ExpectSameAsNaive(patterns, text, matching);
    }
}

struct Case {
    std::vector<std::string> patterns;
    std::string text;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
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
        // Three-byte entries beside longer ones share one pass: matches at
        // both ends, a text of three bytes, overlaps between the two kinds.
        {{"SEX", "OPT", "LIST", "SEXY", "UNSUBSCRIBE"}, "opt: sexy sex list, unsubscribe Sex"},
        {{"ABC", "ABCD"}, "abc"},
        {{"ABC", "BCDE", "CDE"}, "abcde"},
        {{"AAA", "AAAA"}, "aaaaaa"},
        // Entries of five bytes and more: the text is crossed in leaps, so
        // matches at both ends, overlapping ones and one in the text's last
        // bytes must all be seen.
        {{"HELLO", "LLOWO", "WORLD", "OWORLD!"}, "hellOWORLD! hello hellowor world"},
        {{"ABCDE", "BCDEF", "CDEFGH"}, "abcdefgh abcdefg abcde"},
        {{"AAAAA"}, "aaaaaaaa aaaa aaaaa"},
        // ... wherever the leaps land before it.
        {{"HELLO"}, "hello"},
        {{"HELLO"}, "zhello"},
        {{"HELLO"}, "zzhello"},
        {{"HELLO"}, "zzzhello"},
        {{"HELLO"}, "zzzzhello"},
        {{"HELLO"}, "zzzzzhellozzzzzzzhell"},
        // Entries at both ends of the text, and the whole text.
        {{"ABC", "XYZ", "ABCXYZ", "A", "Z"}, "abcXYZ"},
        // Case: only a-z fold; a lower-case or mixed entry never matches.
        {{"MIXED", "Mixed",
          "\xC4"
          "BC",
          "[@`{"},
         "mixed MIXED \xE4"
         "bc \xC4"
         "bc [@`{ {`@["},
        // Bytes that are no letters, NUL included, compared as they are.
        {{std::string("A\0B", 3), "\xFF\xFF", "\r\n\r\n"},
         std::string("a\0b A\0B a\0\0b \xFF\xFF\xFF \r\n\r\n\r\n", 23)},
    };
    return cases;
}

// The same patterns, made a set large enough for the scanner with entries
// that never occur.
std::vector<std::string> Enlarged(std::vector<std::string> patterns) {
    for (std::size_t n = 0; patterns.size() < PatternSet::kScannerFrom; ++n)
        patterns.push_back("\x01NEVER" + std::to_string(n) + "\x02");
    return patterns;
}

TEST(PatternSet, CountsLikeOneSearchPerPattern) {
    for (const auto& c : Cases()) ExpectSameAsNaive(c.patterns, c.text);
}

TEST(PatternSet, LargeSetsCountLikeOneSearchPerPattern) {
    for (const auto& c : Cases()) ExpectSameAsNaive(Enlarged(c.patterns), c.text);
}

// A text given as the pieces of its lines is searched as the joined text,
// matches across line ends included; lines searched one by one never match
// across the break between two of them.
TEST(PatternSet, PiecesAndLinesAnswerAsTheirTexts) {
    const StringList lines = {"free", "", "sex", "ab", "cd", "x"};
    const std::string joined = JoinLines(lines);
    const std::vector<std::vector<std::string>> sets = {
        {"FREE\r\n", "\r\n\r\nSEX", "E\r", "X\r\n", "\n", "BC", "B\r\nC"},
        {"FREE", "BC", "SEX", "X", "D"},
        {"BC", "DX", "EE"},
    };
    for (const auto& small : sets) {
        for (const auto& patterns : {small, Enlarged(small)}) {
            SCOPED_TRACE("first pattern " + patterns[0] + ", " + std::to_string(patterns.size()));
            const PatternSet set(patterns);
            std::vector<uint32_t> whole(patterns.size(), 0), in_pieces(patterns.size(), 0);
            set.Count(joined, whole);
            set.Count(LinePieces(lines), in_pieces);
            EXPECT_EQ(in_pieces, whole);
            std::vector<char> marked(patterns.size(), 0);
            set.Mark(LinePieces(lines), marked);
            for (std::size_t i = 0; i < patterns.size(); ++i)
                EXPECT_EQ(marked[i] != 0, whole[i] > 0) << patterns[i];

            std::vector<char> by_line(patterns.size(), 0), in_lines(patterns.size(), 0);
            bool any = false;
            for (const auto& line : lines) {
                set.Mark(line, by_line);
                any = any || set.AnyIn(line);
            }
            set.MarkInLines(lines, in_lines);
            EXPECT_EQ(in_lines, by_line);
            EXPECT_EQ(set.AnyInLines(lines), any);
        }
    }
    // "BC" lies across the break between "ab" and "cd": never in a line.
    const PatternSet across(Enlarged({"BC"}));
    EXPECT_FALSE(across.AnyInLines(lines));
    EXPECT_TRUE(across.AnyIn("abcd"));
}

// Random patterns cut from the corpus itself (so they do occur, overlap and
// share prefixes), against the corpus messages they were cut from; `large`
// sets are enough for the scanner.
void CompareOnCorpus(const std::string& corpus, bool large) {
    std::vector<std::string> files;
    for (const char* sub : {"ham", "spam"})
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(corpus) / sub))
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());

    std::mt19937 rng(2002);
    for (std::size_t f = 0; f < files.size(); f += large ? 197 : 97) {
        const std::string text = test::ReadFile(files[f]);
        if (text.size() < 64) continue;
        // Short patterns and, separately, patterns of four, five and nine
        // bytes or more (the matcher filters candidates differently for
        // those, and small sets leap over the text by their shortest length).
        for (int shortest : {1, 3, 4, 5, 9}) {
            if (large && shortest != 3) continue;
            std::vector<std::string> patterns;
            std::uniform_int_distribution<std::size_t> pos(0, text.size() - 11);
            std::uniform_int_distribution<int> len(shortest, shortest + 7);
            for (int i = 0; i < (large ? 600 : 300); ++i)
                patterns.push_back(UpperCase(text.substr(pos(rng), len(rng))));
            patterns.push_back(shortest == 1 ? "E" : "FROM");  // 4 bytes: fine for every filter
            patterns.push_back(" THE ");
            SCOPED_TRACE(files[f] + " shortest " + std::to_string(shortest));
            ExpectSameAsNaive(patterns, text);
        }
    }
}

// Patterns that all begin with one of two pairs of letters, cut from the
// corpus messages: few and alike enough for the vector filter, and found
// (and not found) all over the texts, in both cases of the letters.
TEST(PatternSet, FilteredSetsMatchNaiveSearchOnCorpusMessages) {
    const std::string corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    std::mt19937 rng(1939);
    std::size_t compared = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(corpus) / "spam")) {
        if (compared++ % 37 != 0) continue;
        const std::string text = test::ReadFile(e.path().string());
        const std::string upper = UpperCase(text);
        std::vector<std::string> patterns = {"THE", "INFO", "THX", "IN!"};
        std::uniform_int_distribution<std::size_t> len(3, 12);
        for (std::size_t at = upper.find("TH"); at != std::string::npos && patterns.size() < 120;
             at = upper.find(at % 2 ? "IN" : "TH", at + 1 + rng() % 200))
            patterns.push_back(upper.substr(at, len(rng)));
        SCOPED_TRACE(e.path().string());
        if (PrefixFilter::Available()) {
            ASSERT_TRUE(PatternSet(patterns).Filtered());
        }
        ExpectSameAsNaive(patterns, text);
    }
}

// Every position where a pattern begins, its letters in either case, is a
// candidate, at every place within the filter's blocks and in texts of every
// length around them; candidates come in rising order, never past the text,
// and the first answer of true ends the search.
std::vector<const std::string*> Pointers(const std::vector<std::string>& patterns) {
    std::vector<const std::string*> pointers;
    for (const auto& p : patterns) pointers.push_back(&p);
    return pointers;
}

// The fewest random words of four letters that need the second bank of
// buckets, with "FREE" and "FR!" among them.
std::vector<std::string> TwoBankWords() {
    std::mt19937 rng(16);
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::vector<std::string> words = {"FREE", "FR!"};
    for (;;) {
        std::string word;
        for (int k = 0; k < 4; ++k) word += static_cast<char>(letter(rng));
        words.push_back(word);
        const auto filter = PrefixFilter::Make(Pointers(words));
        if (!filter || filter->Banks() == 2) return words;
    }
}

void ExpectEveryBeginningLetThrough(const std::vector<std::string>& patterns);

TEST(PrefixFilter, LetsThroughEveryBeginning) {
    if (!PrefixFilter::Available()) GTEST_SKIP() << "the processor has no SSSE3";
    ExpectEveryBeginningLetThrough({"FREE", "FR!", "\xE9T\xC9", std::string("A\0B", 3), "OPT"});
    const std::vector<std::string> words = TwoBankWords();
    const auto two_banks = PrefixFilter::Make(Pointers(words));
    ASSERT_TRUE(two_banks);
    ASSERT_EQ(two_banks->Banks(), 2u);
    ExpectEveryBeginningLetThrough(words);
}

void ExpectEveryBeginningLetThrough(const std::vector<std::string>& patterns) {
    const auto filter = PrefixFilter::Make(Pointers(patterns));
    ASSERT_TRUE(filter);
    constexpr std::size_t kLongest = 3 * PrefixFilter::kBlock + 5;
    for (std::size_t n = 0; n <= kLongest; ++n) {
        // Eight of the patterns at most, from all over the set (and so from
        // both banks where there are two).
        for (std::size_t i = 0; i < patterns.size(); i += (patterns.size() + 7) / 8) {
            const std::string& p = patterns[i];
            for (std::size_t at = 0; at + p.size() <= n; at += 1 + at / 16) {
                std::string text(n, 'z');
                for (std::size_t k = 0; k < p.size(); ++k)
                    text[at + k] = (k % 2 && p[k] >= 'A' && p[k] <= 'Z') ? p[k] - 'A' + 'a' : p[k];
                std::vector<std::size_t> seen;
                EXPECT_FALSE(filter->Candidates(text, [&](std::size_t i) {
                    seen.push_back(i);
                    return false;
                }));
                SCOPED_TRACE("length " + std::to_string(n) + " at " + std::to_string(at));
                ASSERT_TRUE(std::is_sorted(seen.begin(), seen.end()));
                ASSERT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
                ASSERT_TRUE(seen.empty() || seen.back() < n);
                ASSERT_TRUE(std::count(seen.begin(), seen.end(), at) == 1);
                std::size_t calls = 0;
                EXPECT_TRUE(filter->Candidates(text, [&](std::size_t) { return ++calls > 0; }));
                EXPECT_EQ(calls, 1u);
            }
        }
    }
}

// A hundred and fifty words of letters all over the alphabet would let a
// good share of every text through: the filter refuses them, and a set of
// too many patterns.
TEST(PrefixFilter, RefusesSetsItWouldFilterBadly) {
    std::mt19937 rng(150);
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::vector<std::string> varied;
    for (int i = 0; i < 150; ++i) {
        std::string word;
        for (int k = 0; k < 4; ++k) word += static_cast<char>(letter(rng));
        varied.push_back(word);
    }
    EXPECT_FALSE(PrefixFilter::Make(Pointers(varied)));
    EXPECT_FALSE(PatternSet(varied).Filtered());
    std::vector<std::string> many(PrefixFilter::kMaxPatterns + 1, "FREE");
    const auto pointers = Pointers(many);
    EXPECT_FALSE(PrefixFilter::Make(pointers));
    EXPECT_TRUE(PrefixFilter::Make(std::span(pointers).first(PrefixFilter::kMaxPatterns)) ||
                !PrefixFilter::Available());
}

// One set scanned from several threads at once gives each the same counts
// (the scanner's working space is not shared between two scans).
TEST(PatternSet, ConcurrentScansCountAlike) {
    const auto patterns = Enlarged({"AA", "FREE", "SEX ", "\r\nX"});
    const PatternSet set(patterns);
    const std::string text = "aaaa free FREE sex \r\nx" + std::string(2000, 'a');
    std::vector<uint32_t> expected(patterns.size(), 0);
    set.Count(text, expected);
    std::atomic<int> differing = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 300; ++round) {
                std::vector<uint32_t> counts(patterns.size(), 0);
                set.Count(text, counts);
                if (counts != expected) ++differing;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(expected[0], 2002u);
}

TEST(PatternSet, MatchesNaiveSearchOnCorpusMessages) {
    const std::string corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    CompareOnCorpus(corpus, false);
}

TEST(PatternSet, LargeSetsMatchNaiveSearchOnCorpusMessages) {
    const std::string corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    CompareOnCorpus(corpus, true);
}

}  // namespace
}  // namespace orvel
