#include "common/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/sorted_list.hpp"

namespace orvel {
namespace {

TEST(Text, CaseChangesTouchOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("abz\xe9\xff-1"), "ABZ\xe9\xff-1");
    EXPECT_EQ(LowerCase("ABZ\xc9"), "abz\xc9");
    EXPECT_TRUE(EqualsNoCase("From:", "FROM:"));
    EXPECT_FALSE(EqualsNoCase("\xe9", "\xc9"));
}

TEST(Text, CompareNoCaseOrdersBytesUnsignedAfterLowering) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0}, {"a", "b", -1}, {"B", "a", 1},  {"ab", "abc", -1},
        {"z", "\x80", -1}, {"_", "a", -1}, {"_", "A", -1}, {"", "", 0},
    };
    for (const auto& c : cases) {
        const int r = CompareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(Text, FindNoCase) {
    EXPECT_EQ(FindNoCase("Hello World", "WORLD"), 6u);
    EXPECT_EQ(FindNoCase("aaa", "aa", 1), 1u);
    EXPECT_EQ(FindNoCase("abc", "abcd"), std::string_view::npos);
    EXPECT_EQ(FindNoCase("abc", ""), 0u);
}

// Every short haystack and needle of letters in both cases and a byte that is
// no letter (which the search looks for first) answers as lower-casing both
// and searching would, from every start.
TEST(Text, FindNoCaseAnswersAsLowerCasedSearchOnEveryShortText) {
    const char alphabet[] = {'a', 'B', '=', '\xC4'};
    auto texts = [&](int max_length) {
        std::vector<std::string> all;
        for (int length = 0; length <= max_length; ++length) {
            int combinations = 1;
            for (int k = 0; k < length; ++k) combinations *= 4;
            for (int code = 0; code < combinations; ++code) {
                std::string text;
                for (int k = 0, rest = code; k < length; ++k, rest /= 4) text += alphabet[rest % 4];
                all.push_back(text);
            }
        }
        return all;
    };
    const std::vector<std::string> haystacks = texts(6), needles = texts(3);
    for (const std::string& haystack : haystacks) {
        const std::string lower = LowerCase(haystack);
        for (const std::string& needle : needles)
            for (std::size_t from = 0; from <= haystack.size() + 1; ++from)
                ASSERT_EQ(FindNoCase(haystack, needle, from),
                          from > lower.size() && !needle.empty()
                              ? std::string::npos
                              : lower.find(LowerCase(needle), from))
                    << haystack << " / " << needle << " from " << from;
    }
}

TEST(Text, TrimRemovesBlanksAndControls) {
    EXPECT_EQ(Trim(" \t\r\nab c\x01 "), "ab c");
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");  // only bytes <= 0x20
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(Text, SplitAndJoinLines) {
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (StringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), (StringList{"a"}));
    EXPECT_EQ(SplitLines("a\n\n"), (StringList{"a", ""}));
    EXPECT_EQ(SplitLines(""), StringList{});
    EXPECT_EQ(JoinLines(StringList{}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "b"}), "a\r\nb\r\n");
}

// The views name the same lines as SplitLines, inside the text itself.
TEST(Text, SplitLineViewsPointIntoTheText) {
    const std::string text = "a\r\n\rbc\n\r\nd";
    const std::vector<std::string_view> views = SplitLineViews(text);
    ASSERT_EQ(StringList(views.begin(), views.end()), SplitLines(text));
    for (std::string_view v : views) {
        EXPECT_GE(v.data(), text.data());
        EXPECT_LE(v.data() + v.size(), text.data() + text.size());
    }
}

// Every short text of letters and line breaks splits as a byte-by-byte
// reading of the rule does (CR LF, LF or CR end a line; a final break adds
// no empty line).
TEST(Text, SplitLineViewsFollowsTheRuleOnEveryShortText) {
    auto by_bytes = [](std::string_view text) {
        StringList lines;
        std::string line;
        bool open = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                lines.push_back(line);
                line.clear();
                open = false;
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                line += c;
                open = true;
            }
        }
        if (open) lines.push_back(line);
        return lines;
    };
    const char alphabet[] = {'a', '\r', '\n'};
    for (int length = 0; length <= 7; ++length) {
        int combinations = 1;
        for (int k = 0; k < length; ++k) combinations *= 3;
        for (int code = 0; code < combinations; ++code) {
            std::string text;
            for (int k = 0, rest = code; k < length; ++k, rest /= 3) text += alphabet[rest % 3];
            const std::vector<std::string_view> views = SplitLineViews(text);
            ASSERT_EQ(StringList(views.begin(), views.end()), by_bytes(text)) << text;
        }
    }
}

TEST(SortedList, IgnoresCaseBlindDuplicatesAndKeepsOrder) {
    SortedStringList l;
    EXPECT_GE(l.Add("www.b.com"), 0);
    EXPECT_GE(l.Add("WWW.A.COM"), 0);
    EXPECT_EQ(l.Add("www.a.com"), -1);
    EXPECT_GE(l.Add("www.a.co"), 0);
    EXPECT_EQ(l.Lines(), (StringList{"www.a.co", "WWW.A.COM", "www.b.com"}));
    EXPECT_EQ(l.IndexOf("Www.B.Com"), 2);
}

TEST(SortedList, AcceptsDuplicatesAfterEqualEntries) {
    SortedStringList l(SortedStringList::Duplicates::Accept);
    l.Add("b");
    l.Add("A");
    l.Add("a");
    EXPECT_EQ(l.Lines(), (StringList{"A", "a", "b"}));
}

// Loading a whole list at once must leave what adding its entries one by one
// leaves: the same order among entries equal but for case, and the same
// entries left out, also when the list already holds some.
TEST(SortedList, AddingAllAtOnceEqualsAddingOneByOne) {
    const StringList words = {"a",   "A",  "b",  "B",     "ab", "aB", "Ab", "",
                              "[x]", "_a", "`z", "\xC4x", "Z",  "z",  "zz", "@Example.com"};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (const auto mode :
         {SortedStringList::Duplicates::Ignore, SortedStringList::Duplicates::Accept}) {
        for (int round = 0; round < 400; ++round) {
            StringList before, added;
            for (auto n = next(6); n > 0; --n) before.push_back(words[next(words.size())]);
            for (auto n = next(40); n > 0; --n) added.push_back(words[next(words.size())]);
            // Every fourth round comes in order, as lists saved by this program do.
            if (round % 4 == 0) {
                SortedStringList sorted(SortedStringList::Duplicates::Accept);
                for (const auto& w : added) sorted.Add(w);
                added = sorted.Lines();
            }
            SortedStringList one_by_one(mode), at_once(mode);
            for (const auto& w : before) {
                one_by_one.Add(w);
                at_once.Add(w);
            }
            for (const auto& w : added) one_by_one.Add(w);
            at_once.AddAll(added);
            ASSERT_EQ(at_once.Lines(), one_by_one.Lines())
                << "before: " << JoinLines(before) << "\nadded: " << JoinLines(added);
        }
    }
}

}  // namespace
}  // namespace orvel
