#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "lists/lists.hpp"
#include "lists/scramble.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {
namespace fs = std::filesystem;
using test::FreshFolder;
using test::ReadFile;
using test::WriteFile;

// A program folder holding every file the start-up load reads.
std::string ProgramFolder() {
    const std::string folder = FreshFolder("app");
    WriteFile(folder + "Forbidden.orvel", "zebra\r\nApple\r\napple\r\n\r\n");
    WriteFile(folder + "Protected.orvel", "@friend.org\r\n");
    WriteFile(folder + "Overbid.orvel", "casino\r\n");
    WriteFile(folder + "Overtect.orvel", "ORDER 123\r\nmy company\r\n");
    WriteFile(folder + "spammers.orvel", "zz mailer\r\nBulk Pro\r\nbulk pro\r\n");
    WriteFile(folder + "newsletters.orvel", "TIDBITS\r\nSLASHDOT\r\nTIDBITS\r\n");
    return folder;
}

// A resource set like the built-in one, made from clear lines.
std::string ScrambledText(const StringList& clear) {
    StringList stored;
    for (const auto& l : clear) stored.push_back(scramble::Scramble(l));
    return ListText(stored);
}

struct FakeResources {
    std::map<std::string, std::string> texts;
    ResourceSet Set() const {
        std::vector<Resource> items;
        for (const auto& [name, text] : texts) items.push_back({name, text});
        return ResourceSet(std::move(items));
    }
};

FakeResources AllSix() {
    FakeResources r;
    for (Topic t : kTopics)
        r.texts[std::string(TopicResourceName(t))] =
            ScrambledText({"5" + std::string(TopicResourceName(t)), "1b", "1A"});
    return r;
}

TEST(ListsModel, StartsWithTheDefaultEntriesSortedWithoutRegardToCase) {
    ListsModel m;
    const StringList& f = m.Forbidden();
    ASSERT_EQ(f.size(), 30u);
    EXPECT_EQ(f[0], "$");
    EXPECT_EQ(f[1], "[TAI]");  // '[' comes before the letters once they are lowered
    EXPECT_EQ(f.back(), "xxx");
    EXPECT_TRUE(std::is_sorted(
        f.begin(), f.end(), [](const auto& a, const auto& b) { return CompareNoCase(a, b) < 0; }));
    for (PersonalList l : {PersonalList::Protected, PersonalList::Overbid, PersonalList::Overtect})
        EXPECT_EQ(m.Entries(l), (StringList{"@example.com", "@example.net", "@example.org"}));
    for (Topic t : kTopics) EXPECT_TRUE(m.Dictionary(t).empty());
    EXPECT_TRUE(m.Spammers().empty());
    EXPECT_TRUE(m.Newsletters().empty());
}

TEST(ListsModel, CountersShowDesignCaptionsUntilRefreshed) {
    ListsModel m;
    EXPECT_EQ(m.CounterCaption(PersonalList::Forbidden), " Current FORBIDDEN words ");
    EXPECT_EQ(m.CounterCaption(PersonalList::Overtect), " OVERRIDE protect ");
    int calls = 0;
    m.SetCountersListener([&] { ++calls; });
    m.UpdateListNbs();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.CounterCaption(PersonalList::Forbidden), " Current FORBIDDEN [30] ");
    EXPECT_EQ(m.CounterCaption(PersonalList::Protected), " Current PROTECTED [3] ");
    EXPECT_EQ(m.CounterCaption(PersonalList::Overbid), " OVERRIDE Forbid [3] ");
    EXPECT_EQ(m.CounterCaption(PersonalList::Overtect), " OVERRIDE Protect [3] ");
}

TEST(ListsModel, LoadsEveryListInItsOwnOrder) {
    const std::string folder = ProgramFolder();
    ListsModel m;
    ScriptedPrompt prompt;
    const FakeResources res = AllSix();
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, res.Set()));
    EXPECT_EQ(prompt.Count(), 0u);
    // Personal lists: sorted without regard to case, duplicates kept in file order.
    EXPECT_EQ(m.Forbidden(), (StringList{"", "Apple", "apple", "zebra"}));
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "ORDER 123"}));
    // Spammers: sorted, case-blind duplicates dropped. Newsletters: file order, duplicates kept.
    EXPECT_EQ(m.Spammers(), (StringList{"Bulk Pro", "zz mailer"}));
    EXPECT_EQ(m.Newsletters(), (StringList{"TIDBITS", "SLASHDOT", "TIDBITS"}));
    EXPECT_EQ(m.Dictionary(Topic::Health), (StringList{"1A", "1b", "5DictHZ"}));
    EXPECT_EQ(m.Dictionary(Topic::Junk), (StringList{"1A", "1b", "5DictJK"}));
}

// The first failure ends the load: what was read keeps its content, the lists
// not reached keep their initial content, and the message shows once.
TEST(ListsModel, FirstLoadFailureStopsTheSequenceAndShowsTheMessageOnce) {
    struct Case {
        const char* missingFile;      // removed from the folder, or null
        const char* missingResource;  // removed from the resources, or null
        int personalRead;             // lists read from files, in load order
        int dictionariesRead;         // Adult, Internet, Health, Bargains, Finance
        bool spammersRead;
        bool newslettersRead;
        bool junkRead;
    };
    const Case cases[] = {
        {"Forbidden.orvel", nullptr, 0, 0, false, false, false},
        {"Overbid.orvel", nullptr, 2, 0, false, false, false},
        {"Overtect.orvel", nullptr, 3, 0, false, false, false},
        {nullptr, "DICTAD", 4, 0, false, false, false},
        {nullptr, "DictHZ", 4, 2, false, false, false},
        {nullptr, "DictFN", 4, 4, false, false, false},
        {"spammers.orvel", nullptr, 4, 5, false, false, false},
        {"newsletters.orvel", nullptr, 4, 5, true, false, false},
        {nullptr, "DictJK", 4, 5, true, true, false},
    };
    const Topic dictOrder[] = {Topic::Adult, Topic::Internet, Topic::Health, Topic::Bargains,
                               Topic::Finance};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missingFile ? c.missingFile : c.missingResource);
        const std::string folder = ProgramFolder();
        if (c.missingFile) fs::remove(folder + c.missingFile);
        FakeResources res = AllSix();
        if (c.missingResource) res.texts.erase(c.missingResource);

        ListsModel m;
        ScriptedPrompt prompt;
        EXPECT_FALSE(m.LoadAtStart(folder, prompt, res.Set()));
        ASSERT_EQ(prompt.Count(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "message");
        EXPECT_EQ(prompt.shown[0].text,
                  "Can't load thesaurus! Can't work!\rPlease reinstall Brennix' Orvel Guard!");

        for (int i = 0; i < 4; ++i) {
            const PersonalList l = kPersonalLists[i];
            const bool fromFile = m.Entries(l) != ListsModel().Entries(l);
            EXPECT_EQ(fromFile, i < c.personalRead) << PersonalListFileName(l);
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(!m.Dictionary(dictOrder[i]).empty(), i < c.dictionariesRead)
                << TopicResourceName(dictOrder[i]);
        EXPECT_EQ(!m.Spammers().empty(), c.spammersRead);
        EXPECT_EQ(!m.Newsletters().empty(), c.newslettersRead);
        EXPECT_EQ(!m.Dictionary(Topic::Junk).empty(), c.junkRead);
    }
}

TEST(ListsModel, MergeFilesAddTheirEntriesOnceEachAndAreDeleted) {
    const std::string folder = ProgramFolder();
    // Sorted without duplicates before the merge: "Casino"/"casino" is one entry,
    // and one that the list already holds is then listed twice.
    WriteFile(folder + "AddBid.orvel", "poker\r\nCasino\r\ncasino\r\n");
    WriteFile(folder + "AddTect.orvel", "my company\r\nnew friend\r\n");
    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, AllSix().Set()));
    EXPECT_EQ(m.Overbid(), (StringList{"casino", "Casino", "poker"}));
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "my company", "new friend", "ORDER 123"}));
    EXPECT_FALSE(fs::exists(folder + "AddBid.orvel"));
    EXPECT_FALSE(fs::exists(folder + "AddTect.orvel"));
}

TEST(ListsModel, UnreadableMergeFileIsIgnoredAndKeptForTheNextStart) {
    const std::string folder = ProgramFolder();
    fs::create_directory(folder + "AddBid.orvel");
    WriteFile(folder + "AddTect.orvel", "new friend\r\n");
    ListsModel m;
    ScriptedPrompt prompt;
    EXPECT_TRUE(m.LoadAtStart(folder, prompt, AllSix().Set()));
    EXPECT_EQ(prompt.Count(), 0u);
    EXPECT_EQ(m.Overbid(), StringList{"casino"});
    EXPECT_TRUE(fs::exists(folder + "AddBid.orvel"));
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "new friend", "ORDER 123"}));
}

TEST(ListsModel, SavesTheFourListsInListOrder) {
    const std::string folder = ProgramFolder();
    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, AllSix().Set()));
    m.AddSelection(PersonalList::Protected, "Dear\r\nfriend");
    ASSERT_TRUE(m.SaveAtExit(folder));
    EXPECT_EQ(ReadFile(folder + "Forbidden.orvel"), "\r\nApple\r\napple\r\nzebra\r\n");
    EXPECT_EQ(ReadFile(folder + "Protected.orvel"), "@friend.org\r\nDear friend\r\n");
    EXPECT_EQ(ReadFile(folder + "Overtect.orvel"), "my company\r\nORDER 123\r\n");

    ListsModel again;
    ASSERT_TRUE(again.LoadAtStart(folder, prompt, AllSix().Set()));
    for (PersonalList l : kPersonalLists) EXPECT_EQ(again.Entries(l), m.Entries(l));
}

TEST(ListsModel, SaveStopsAtTheFirstListThatCannotBeWritten) {
    const std::string folder = FreshFolder();
    fs::create_directory(folder + "Protected.orvel");  // a rename cannot replace a folder
    ListsModel m;
    std::string failed;
    EXPECT_FALSE(m.SaveAtExit(folder, &failed));
    EXPECT_EQ(failed, folder + "Protected.orvel");
    EXPECT_TRUE(fs::is_regular_file(folder + "Forbidden.orvel"));
    EXPECT_FALSE(fs::exists(folder + "Overbid.orvel"));
    EXPECT_FALSE(fs::exists(folder + "Overtect.orvel"));
}

// The setup wizard writes "overtect.orvel"; on a case-sensitive file system the
// program must still read that file and write its changes back into it.
TEST(ListsModel, ReadsAndWritesTheWizardsLowerCaseOvertectFile) {
    const std::string folder = ProgramFolder();
    fs::rename(folder + "Overtect.orvel", folder + "overtect.orvel");
    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, AllSix().Set()));
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "ORDER 123"}));
    m.AddFromTextBox(PersonalList::Overtect, "supplier");
    ASSERT_TRUE(m.SaveAtExit(folder));
    EXPECT_EQ(ReadFile(folder + "overtect.orvel"), "my company\r\nORDER 123\r\nsupplier\r\n");
    EXPECT_FALSE(fs::exists(folder + "Overtect.orvel"));
}

TEST(ListsModel, TextBoxAddsOnlyWhatTheListLacksIgnoringCase) {
    struct Case {
        std::string text;
        bool added;
    };
    const Case cases[] = {
        {"lottery", true}, {"lottery", false}, {"LOTTERY", false}, {"sex", false},
        {"Sex", false},    {"", false},        {" sex", true},     {"sex ", true},
    };
    ListsModel m;
    int refreshes = 0;
    m.SetCountersListener([&] { ++refreshes; });
    std::size_t count = m.Forbidden().size();
    for (const auto& c : cases) {
        const int before = refreshes;
        EXPECT_EQ(m.AddFromTextBox(PersonalList::Forbidden, c.text), c.added)
            << "[" << c.text << "]";
        if (c.added) ++count;
        EXPECT_EQ(m.Forbidden().size(), count);
        // An empty box refreshes the counters; a refused text does not.
        EXPECT_EQ(refreshes - before, (c.added || c.text.empty()) ? 1 : 0) << "[" << c.text << "]";
    }
    EXPECT_EQ(m.CounterCaption(PersonalList::Forbidden), " Current FORBIDDEN [33] ");
}

TEST(ListsModel, RulePanelButtonsAddTheSelectionOrTheWholeBox) {
    struct Case {
        RuleButton button;
        std::string box;
        std::string selected;
        PersonalList target;
        std::string added;  // what the target gains, or "-" for nothing
    };
    const Case cases[] = {
        {RuleButton::ForbidInHeaders, "Cheap pills now", "pills", PersonalList::Forbidden, "pills"},
        {RuleButton::Ban, "Cheap pills now", "", PersonalList::Overbid, "Cheap pills now"},
        {RuleButton::ForbidSender, "Spam King", "", PersonalList::Overbid, "Spam King"},
        {RuleButton::ForbidServer, "@spam.example", "", PersonalList::Overbid, "@spam.example"},
        {RuleButton::ForbidServer, "@SPAM.example", "", PersonalList::Overbid, "-"},
        {RuleButton::ProtectInHeaders, "Minutes", "", PersonalList::Protected, "Minutes"},
        {RuleButton::Over, "Weekly report", "report", PersonalList::Overtect, "report"},
        {RuleButton::ProtectSender, "Mum", "", PersonalList::Overtect, "Mum"},
        {RuleButton::ProtectServer, "@EXAMPLE.COM", "", PersonalList::Overtect, "-"},
        // An empty text is treated like any other: added once, then refused.
        {RuleButton::ProtectServer, "", "", PersonalList::Overtect, ""},
        {RuleButton::ProtectServer, "", "", PersonalList::Overtect, "-"},
    };
    ListsModel m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box + "/" + c.selected);
        EXPECT_EQ(RuleButtonTarget(c.button), c.target);
        const StringList before = m.Entries(c.target);
        int refreshes = 0;
        m.SetCountersListener([&] { ++refreshes; });
        EXPECT_EQ(m.AddFromRulePanel(c.button, c.box, c.selected), c.added != "-");
        EXPECT_EQ(refreshes, 1);
        const StringList& after = m.Entries(c.target);
        if (c.added == "-") {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(std::count(after.begin(), after.end(), c.added),
                      std::count(before.begin(), before.end(), c.added) + 1);
        }
    }
}

TEST(ListsModel, SelectionPopupMakesOneLineAndAddsEvenWhenListed) {
    ListsModel m;
    int refreshes = 0;
    m.SetCountersListener([&] { ++refreshes; });
    EXPECT_FALSE(m.AddSelection(PersonalList::Overbid, ""));
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(m.AddSelection(PersonalList::Overbid, "Buy\r\ncheap\nnow\r"));
    EXPECT_TRUE(m.AddSelection(PersonalList::Overbid, "Buy cheap now"));
    EXPECT_TRUE(m.AddSelection(PersonalList::Overbid, "@EXAMPLE.com"));
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(m.Overbid(), (StringList{"@example.com", "@EXAMPLE.com", "@example.net",
                                       "@example.org", "Buy cheap now", "Buy cheap now"}));
}

TEST(ListsModel, RemoveSelectedDeletesEveryValidSelectedEntry) {
    struct Case {
        std::vector<std::size_t> selected;
        StringList left;
    };
    const Case cases[] = {
        {{}, {"a", "b", "c", "d"}},   {{0}, {"b", "c", "d"}}, {{3, 0, 2}, {"b"}},
        {{1, 1, 9}, {"a", "c", "d"}},  // repeated and out-of-range indices are ignored
        {{0, 1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        ListsModel m;
        m.SetEntries(PersonalList::Protected, {"d", "c", "b", "a"});
        int refreshes = 0;
        m.SetCountersListener([&] { ++refreshes; });
        m.RemoveSelected(PersonalList::Protected, c.selected);
        EXPECT_EQ(m.Protected(), c.left);
        EXPECT_EQ(refreshes, 1);  // even when nothing was selected
    }
}

TEST(ListsModel, DropMovesWhatTheTargetLacksAndKeepsTheRestSelected) {
    struct Case {
        StringList source, target;
        std::vector<std::size_t> selected;
        StringList sourceAfter, targetAfter;
        std::vector<std::size_t> stillSelected;
    };
    const Case cases[] = {
        // Three selected, the target already holds one of them in another case.
        {{"alpha", "beta", "gamma", "delta"},  // held as alpha, beta, delta, gamma
         {"BETA"},
         {0, 1, 3},
         {"beta", "delta"},
         {"alpha", "BETA", "gamma"},
         {0}},
        // Entries that stay shift up past the moved ones.
        {{"a", "b", "c", "d", "e"},
         {"B", "D"},
         {0, 1, 2, 3},
         {"b", "d", "e"},
         {"a", "B", "c", "D"},
         {0, 1}},
        // Two equal entries selected: the first to move makes the other a duplicate.
        {{"x", "X"}, {}, {0, 1}, {"x"}, {"X"}, {0}},
        {{"a"}, {"z"}, {}, {"a"}, {"z"}, {}},
    };
    for (const auto& c : cases) {
        ListsModel m;
        m.SetEntries(PersonalList::Forbidden, c.source);
        m.SetEntries(PersonalList::Protected, c.target);
        const auto kept =
            m.DropEntries(PersonalList::Forbidden, PersonalList::Protected, c.selected);
        EXPECT_EQ(m.Forbidden(), c.sourceAfter);
        EXPECT_EQ(m.Protected(), c.targetAfter);
        EXPECT_EQ(kept, c.stillSelected);
    }
}

TEST(ListsModel, DropOntoItsOwnListChangesNothing) {
    ListsModel m;
    const StringList before = m.Overbid();
    const auto rev = m.Revision();
    EXPECT_EQ(m.DropEntries(PersonalList::Overbid, PersonalList::Overbid, {0, 2}),
              (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(m.Overbid(), before);
    EXPECT_EQ(m.Revision(), rev);
}

TEST(ListsModel, RevisionMovesWithEveryChange) {
    ListsModel m;
    auto rev = m.Revision();
    auto moved = [&] {
        const bool r = m.Revision() != rev;
        rev = m.Revision();
        return r;
    };
    m.AddFromTextBox(PersonalList::Forbidden, "sex");
    EXPECT_FALSE(moved());
    m.AddFromTextBox(PersonalList::Forbidden, "lottery");
    EXPECT_TRUE(moved());
    m.RemoveSelected(PersonalList::Forbidden, {});
    EXPECT_FALSE(moved());
    m.RemoveSelected(PersonalList::Forbidden, {0});
    EXPECT_TRUE(moved());
    m.AddSelection(PersonalList::Overtect, "x");
    EXPECT_TRUE(moved());
    m.CompleteAllLists();
    EXPECT_TRUE(moved());
}

}  // namespace
}  // namespace orvel
