#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>

#include "lists/lists.hpp"
#include "lists/scramble.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

extern char** environ;

namespace orvel {
namespace {
namespace fs = std::filesystem;
using test::FreshFolder;
using test::ReadFile;
using test::WriteFile;

const std::string kDictFolder = std::string(ORVEL_SOURCE_DIR) + "/data/dictionaries/";

// ---- The shift scheme ---------------------------------------------------

TEST(Scramble, EveryLineUnder256CharactersComesBackIntact) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::string cases[] = {"",           "a",       "5 sex ", "123456789",
                                 "1234567890", " x y z ", all,      std::string(255, '~')};
    for (const auto& clear : cases)
        EXPECT_EQ(scramble::Unscramble(scramble::Scramble(clear)), clear) << clear.size();
}

TEST(Scramble, PrintableTextNeverTurnsIntoALineBreakOrNul) {
    std::string printable;
    for (int c = 0x20; c < 0x7f; ++c) printable += static_cast<char>(c);
    for (std::size_t start = 0; start < printable.size(); ++start) {
        // Every printable character at every position that has its own shift.
        std::string line;
        for (std::size_t j = 0; j < 12; ++j) line += printable[(start + j) % printable.size()];
        const std::string stored = scramble::Scramble(line);
        EXPECT_EQ(stored.find_first_of(std::string("\0\r\n", 3)), std::string::npos) << line;
    }
}

TEST(Scramble, OnlyLengthMod256CharactersOfAStoredLineAreRead) {
    const std::string clear = "abcd";
    const std::string stored = scramble::Scramble(std::string(256, 'q') + clear);
    // 260 characters: only the first 4 are read, unscrambled as positions 1 to 4.
    EXPECT_EQ(scramble::Unscramble(stored), scramble::Unscramble(stored.substr(0, 4)));
    EXPECT_EQ(scramble::Unscramble(std::string(256, 'q')), "");
}

// ---- Loading built-in dictionaries -----------------------------------------

TEST(Dictionaries, ResourceUnscramblesIntoASortedListWithoutDuplicates) {
    const std::string text = scramble::Scramble("5 xxx ") + "\r\n" + scramble::Scramble("Adult") +
                             "\r\n" + scramble::Scramble("adult") + "\r\n" +
                             scramble::Scramble("") + "\r\n" + std::string(1, '\0') +
                             scramble::Scramble("after nul") + "\r\n";
    const ResourceSet set({{"DICTAD", text}});
    SortedStringList target;
    ASSERT_TRUE(ListsModel::LoadListFromResource("DICTAD", target, set));
    EXPECT_EQ(target.Lines(), (StringList{"", "5 xxx ", "Adult"}));

    SortedStringList untouched;
    untouched.Add("keep");
    EXPECT_FALSE(ListsModel::LoadListFromResource("DictAD", untouched, set));  // names are exact
    EXPECT_EQ(untouched.Lines(), StringList{"keep"});
}

// The tool and the loader together: what the program reads back from its
// built-in resources is exactly the clear word list, sorted.
TEST(Dictionaries, BuiltInDictionariesEqualTheirClearWordLists) {
    for (Topic t : kTopics) {
        const std::string name(TopicResourceName(t));
        SCOPED_TRACE(name);
        StringList clear;
        ASSERT_TRUE(ReadListFile(kDictFolder + name + ".txt", clear));
        SortedStringList expected;
        for (const auto& e : clear) expected.Add(e);
        SortedStringList loaded;
        ASSERT_TRUE(ListsModel::LoadListFromResource(name, loaded));
        EXPECT_EQ(loaded.Lines(), expected.Lines());
    }
}

// The word lists are data written by hand: each entry must be a weight digit and
// a word, and no word may appear twice in one list (it would count double).
TEST(Dictionaries, WordListsAreWellFormedAndLargeEnough) {
    for (Topic t : kTopics) {
        const std::string name(TopicResourceName(t));
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(kDictFolder + name + ".txt");
        EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "lines end with CR LF";
        StringList entries;
        ASSERT_TRUE(ReadListFile(kDictFolder + name + ".txt", entries));
        EXPECT_GE(entries.size(), 150u);
        std::set<std::string> words;
        for (const auto& e : entries) {
            ASSERT_GE(e.size(), 2u) << "[" << e << "]";
            EXPECT_TRUE(e[0] >= '0' && e[0] <= '9') << "[" << e << "]";
            EXPECT_FALSE(TrimView(e.substr(1)).empty()) << "[" << e << "]";
            EXPECT_TRUE(words.insert(LowerCase(e.substr(1))).second) << "twice: [" << e << "]";
            for (unsigned char c : e) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "[" << e << "]";
        }
    }
}

TEST(Dictionaries, StartUpLoadFillsAllSixFromTheProgram) {
    const std::string folder = FreshFolder();
    for (PersonalList l : kPersonalLists)
        WriteFile(folder + std::string(PersonalListFileName(l)), "x\r\n");
    for (const char* f : {"spammers.orvel", "newsletters.orvel"}) WriteFile(folder + f, "");
    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt));
    for (Topic t : kTopics) EXPECT_GE(m.Dictionary(t).size(), 150u) << TopicResourceName(t);
    const std::size_t adult = m.Dictionary(Topic::Adult).size();
    const StringList internet = m.Dictionary(Topic::Internet);
    m.CompleteAllLists();
    EXPECT_GT(m.Dictionary(Topic::Adult).size(), 4 * adult);
    EXPECT_EQ(m.Dictionary(Topic::Internet), internet);
}

// ---- The reference lists shipped with the program --------------------------

TEST(Dictionaries, ShippedReferenceListsLoad) {
    const std::string data = std::string(ORVEL_SOURCE_DIR) + "/data/";
    StringList spammers, newsletters;
    ASSERT_TRUE(ReadListFile(data + "spammers.orvel", spammers));
    ASSERT_TRUE(ReadListFile(data + "newsletters.orvel", newsletters));
    EXPECT_GE(spammers.size(), 50u);
    EXPECT_GE(newsletters.size(), 30u);
    // The newsletter test compares against upper-cased mail: only capitals can match.
    for (const auto& n : newsletters) EXPECT_EQ(n, UpperCase(n));
    for (const auto& s : spammers) EXPECT_FALSE(TrimView(s).empty());
    // The personal lists' starting files hold the program's initial entries.
    for (PersonalList l : kPersonalLists) {
        StringList entries;
        ASSERT_TRUE(ReadListFile(data + std::string(PersonalListFileName(l)), entries));
        EXPECT_EQ(entries, DefaultEntries(l)) << PersonalListFileName(l);
    }
}

// ---- Expanding the Adult dictionary -----------------------------------------

TEST(AdultExpansion, WeightedStandAloneWordGetsItsVariantsInOrder) {
    StringList dict = {"5 word "};
    ExpandAdultDictionary(dict);
    // "!" gives the entry without its last blank, then the digit joined to the word;
    // every later end character gives the joined form twice.
    StringList expected = {"5 word!", "5word!"};
    for (const char* c : {"?", ".", ";", ":", "\"", ",", "\r", "\n"}) {
        expected.push_back(std::string("5word") + c);
        expected.push_back(std::string("5word") + c);
    }
    for (const char* c : {"\"", "\r", "\n", "\t"})
        expected.push_back(std::string("5") + c + "word ");
    expected.push_back("5 word ");  // every insertion went in before it
    EXPECT_EQ(dict, expected);
}

TEST(AdultExpansion, LastEntryIsNeverExpandedAndTheFirstVariantTakesItsPlace) {
    StringList dict = {"a ", "b "};
    ExpandAdultDictionary(dict);
    const StringList expected = {
        "a ", "a!", "a?", "a.", "a;", "a:", "a\"", "a,", "a\r", "a\n", "b "};
    EXPECT_EQ(dict, expected);
}

TEST(AdultExpansion, FirstVariantIsExpandedInTurn) {
    StringList dict = {" sex ", "zz"};
    ExpandAdultDictionary(dict);
    StringList expected = {" sex "};
    for (const char* c : {"!", "?", ".", ";", ":", "\"", ",", "\r", "\n"})
        expected.push_back(std::string(" sex") + c);
    for (const char* c : {"\"", "\r", "\n", "\t"}) expected.push_back(std::string(c) + "sex ");
    // Position 1 now holds " sex!", which starts with a blank: its own variants
    // go in as well.
    for (const char* c : {"\"", "\r", "\n", "\t"}) expected.push_back(std::string(c) + "sex!");
    expected.push_back("zz");
    EXPECT_EQ(dict, expected);
}

TEST(AdultExpansion, EdgeEntries) {
    struct Case {
        StringList in;
        std::size_t size;
    };
    const Case cases[] = {
        {{}, 0},
        {{"plain"}, 1},
        {{"5"}, 1},
        {{"5x"}, 1},
        // "5 " : weight then blank and a final blank; the joined word is empty.
        {{"5 ", "end"}, 2 + 2 * 9 + 4},
        {{" ", "end"}, 2 + 9 + 4},
    };
    for (const auto& c : cases) {
        StringList dict = c.in;
        ExpandAdultDictionary(dict);
        EXPECT_EQ(dict.size(), c.size) << (c.in.empty() ? "" : c.in[0]);
    }
}

// ---- The build tool ------------------------------------------------------

int RunScrambler(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ORVEL_SCRAMBLE_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScrambleTool, RefusesLinesThatCouldNotComeBackIntact) {
    const std::string folder = FreshFolder();
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"256 characters", std::string(256, 'a') + "\r\n"},
        // At position 10 and beyond the shift is the fifth constant alone.
        {"stored as CR", std::string(9, 'a') + char('\r' + scramble::kFifth) + "\r\n"},
        {"stored as LF", std::string(9, 'a') + char('\n' + scramble::kFifth) + "\r\n"},
        {"stored as NUL", std::string(9, 'a') + char(scramble::kFifth) + "\r\n"},
    };
    for (const auto& c : cases) {
        WriteFile(folder + "bad.txt", c.text);
        const std::string out = folder + "out.cpp";
        EXPECT_EQ(RunScrambler({out, "DictXX=" + folder + "bad.txt"}), 1) << c.what;
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
    EXPECT_EQ(RunScrambler({folder + "out.cpp", "DictXX=" + folder + "missing.txt"}), 1);
    EXPECT_EQ(RunScrambler({folder + "out.cpp", "no-equals-sign"}), 2);
    WriteFile(folder + "good.txt", std::string(255, 'a') + "\r\n5 ok \r\n");
    EXPECT_EQ(RunScrambler({folder + "out.cpp", "DictXX=" + folder + "good.txt"}), 0);
    EXPECT_NE(ReadFile(folder + "out.cpp").find("\"DictXX\""), std::string::npos);
}

}  // namespace
}  // namespace orvel
