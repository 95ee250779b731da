#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "lists/lists.hpp"
#include "lists/scramble.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/file_permissions.hpp"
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

// Records what the model tells, with the size each personal list had when
// it was told: a notice must come when the change is complete.
struct Recorder : ListsObserver {
    const ListsModel& model;
    std::vector<ListId> lists;
    std::vector<std::size_t> sizes;
    int counters = 0;
    explicit Recorder(ListsModel& m) : model(m) { m.SetObserver(this); }
    ~Recorder() override { const_cast<ListsModel&>(model).SetObserver(nullptr); }
    void ListChanged(ListId l) override {
        lists.push_back(l);
        const auto i = static_cast<std::size_t>(l);
        sizes.push_back(i < 4 ? model.Entries(kPersonalLists[i]).size() : 0);
    }
    void CountersChanged() override { ++counters; }
};

TEST(ListsModel, CountersShowDesignCaptionsUntilRefreshed) {
    ListsModel m;
    EXPECT_EQ(m.CounterCaption(PersonalList::Forbidden), " Current FORBIDDEN words ");
    EXPECT_EQ(m.CounterCaption(PersonalList::Overtect), " OVERRIDE protect ");
    Recorder rec(m);
    m.UpdateListNbs();
    EXPECT_EQ(rec.counters, 1);
    m.UpdateListNbs();  // the same captions again: nothing to tell
    EXPECT_EQ(rec.counters, 1);
    EXPECT_TRUE(rec.lists.empty());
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
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, res.Set()));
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

// Each file and dictionary loads on its own: one that is missing costs only
// its own list, which keeps its initial content, and the message shows once.
TEST(ListsModel, EachFileLoadsOnItsOwnAndTheMessageShowsOnce) {
    struct Case {
        const char* missingFile;      // removed from the folder, or null
        const char* missingResource;  // removed from the resources, or null
    };
    const Case cases[] = {
        {"Forbidden.orvel", nullptr}, {"Overbid.orvel", nullptr},
        {"Overtect.orvel", nullptr},  {nullptr, "DICTAD"},
        {nullptr, "DictHZ"},          {nullptr, "DictFN"},
        {"spammers.orvel", nullptr},  {"newsletters.orvel", nullptr},
        {nullptr, "DictJK"},
    };
    for (const auto& c : cases) {
        const std::string missing = c.missingFile ? c.missingFile : c.missingResource;
        SCOPED_TRACE(missing);
        const std::string folder = ProgramFolder();
        if (c.missingFile) fs::remove(folder + c.missingFile);
        FakeResources res = AllSix();
        if (c.missingResource) res.texts.erase(c.missingResource);

        ListsModel m;
        ScriptedPrompt prompt;
        EXPECT_FALSE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, res.Set()));
        ASSERT_EQ(prompt.Count(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "message");
        EXPECT_EQ(prompt.shown[0].text,
                  "Can't load thesaurus! Can't work!\rPlease reinstall Brennix' Orvel Guard!");
        ASSERT_EQ(m.LoadProblems().size(), 1u);
        EXPECT_NE(m.LoadProblems()[0].find(missing), std::string::npos) << m.LoadProblems()[0];

        for (PersonalList l : kPersonalLists) {
            const bool fromFile = m.Entries(l) != ListsModel().Entries(l);
            EXPECT_EQ(fromFile, missing != PersonalListFileName(l)) << PersonalListFileName(l);
            EXPECT_FALSE(m.HeldBack(l));  // a missing file holds nothing to keep
        }
        for (Topic t : kTopics)
            EXPECT_EQ(m.Dictionary(t).empty(), missing == TopicResourceName(t))
                << TopicResourceName(t);
        EXPECT_EQ(m.Spammers().empty(), missing == kSpammersFile);
        EXPECT_EQ(m.Newsletters().empty(), missing == kNewslettersFile);
    }
}

// One list file among the four that exists but cannot be read: the others
// load, and the exit leaves that file as it is unless the user changed the list.
TEST(ListsModel, AnUnreadableListFileIsNeitherLoadedNorOverwritten) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "is a directory"},
        {"mode 000",
         [](const std::string& p) {
             WriteFile(p, "my company\r\nORDER 123\r\n");
             fs::permissions(p, fs::perms::none);
         },
         "permission denied"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::PermissionsApply asUser;
        const std::string folder = ProgramFolder();
        const std::string spoilt = folder + "Protected.orvel";
        fs::remove(spoilt);
        c.spoil(spoilt);
        const auto before = fs::status(spoilt);

        ListsModel m;
        ScriptedPrompt prompt;
        EXPECT_FALSE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set()));
        EXPECT_EQ(prompt.Count(), 1u);
        EXPECT_EQ(m.LoadProblems(), StringList{spoilt + ": " + c.reason});
        EXPECT_TRUE(m.HeldBack(PersonalList::Protected));
        EXPECT_EQ(m.Protected(), DefaultEntries(PersonalList::Protected));
        // The lists after it are read all the same.
        EXPECT_EQ(m.Overbid(), StringList{"casino"});
        EXPECT_EQ(m.Overtect(), (StringList{"my company", "ORDER 123"}));
        EXPECT_EQ(m.Newsletters().size(), 3u);

        m.AddFromTextBox(PersonalList::Overtect, "supplier");
        ASSERT_TRUE(m.SaveAtExit(folder));
        EXPECT_EQ(fs::status(spoilt).type(), before.type());
        EXPECT_EQ(fs::status(spoilt).permissions(), before.permissions());
        EXPECT_EQ(ReadFile(folder + "Overtect.orvel"), "my company\r\nORDER 123\r\nsupplier\r\n");
        fs::permissions(spoilt, fs::perms::owner_all);
    }
    // Changed by the user, the list is the user's choice and is written.
    const test::PermissionsApply asUser;
    const std::string folder = ProgramFolder();
    fs::permissions(folder + "Protected.orvel", fs::perms::none);
    ListsModel m;
    ScriptedPrompt prompt;
    m.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set());
    ASSERT_TRUE(m.HeldBack(PersonalList::Protected));
    m.AddFromTextBox(PersonalList::Protected, "@school.org");
    EXPECT_FALSE(m.HeldBack(PersonalList::Protected));
    ASSERT_TRUE(m.SaveAtExit(folder));
    fs::permissions(folder + "Protected.orvel", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(folder + "Protected.orvel"),
              "@example.com\r\n@example.net\r\n@example.org\r\n@school.org\r\n");
}

// orvel consumes the merge files: the list file holds the entries before
// the merge file is gone, so no crash in between can lose them.
TEST(ListsModel, MergeFilesAreSavedIntoTheirListBeforeTheyAreDeleted) {
    const std::string folder = ProgramFolder();
    // Sorted without duplicates before the merge: "Casino"/"casino" is one entry,
    // and one that the list already holds is then listed twice.
    WriteFile(folder + "AddBid.orvel", "poker\r\nCasino\r\ncasino\r\n");
    WriteFile(folder + "AddTect.orvel", "my company\r\nnew friend\r\n");
    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set()));
    EXPECT_EQ(m.Overbid(), (StringList{"casino", "Casino", "poker"}));
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "my company", "new friend", "ORDER 123"}));
    EXPECT_FALSE(fs::exists(folder + "AddBid.orvel"));
    EXPECT_FALSE(fs::exists(folder + "AddTect.orvel"));
    // Saved by the load itself, without any exit.
    EXPECT_EQ(ReadFile(folder + "Overbid.orvel"), "casino\r\nCasino\r\npoker\r\n");
    EXPECT_EQ(ReadFile(folder + "Overtect.orvel"),
              "my company\r\nmy company\r\nnew friend\r\nORDER 123\r\n");
}

// A list file that cannot be written keeps the merge file, and the entries
// stay out of the list so that the next start does not add them twice.
TEST(ListsModel, AMergeWhoseListCannotBeSavedWaitsForTheNextStart) {
    const std::string folder = ProgramFolder();
    WriteFile(folder + "AddTect.orvel", "new friend\r\n");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    ListsModel m;
    ScriptedPrompt prompt;
    {
        const test::PermissionsApply asUser;
        EXPECT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set()));
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "ORDER 123"}));
    EXPECT_EQ(ReadFile(folder + "AddTect.orvel"), "new friend\r\n");
    EXPECT_EQ(ReadFile(folder + "Overtect.orvel"), "ORDER 123\r\nmy company\r\n");
    EXPECT_EQ(m.LoadProblems().size(), 1u);

    // Nor is a merge file taken into a list whose own file could not be read.
    fs::remove(folder + "Overtect.orvel");
    fs::create_directory(folder + "Overtect.orvel");
    ListsModel held;
    held.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set());
    EXPECT_EQ(held.Overtect(), DefaultEntries(PersonalList::Overtect));
    EXPECT_TRUE(fs::exists(folder + "AddTect.orvel"));
}

// Commands that never save the lists use the merge files' entries and leave
// every file as it was; saved after all, the lists take the merge files in.
TEST(ListsModel, KeptMergeFilesAreMergedInMemoryOnly) {
    const std::string folder = ProgramFolder();
    WriteFile(folder + "AddBid.orvel", "poker\r\n");
    WriteFile(folder + "AddTect.orvel", "new friend\r\n");
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(folder))
        before[e.path().filename()] = ReadFile(e.path());

    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Keep, AllSix().Set()));
    EXPECT_EQ(m.Overbid(), (StringList{"casino", "poker"}));
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "new friend", "ORDER 123"}));
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(folder))
        after[e.path().filename()] = ReadFile(e.path());
    EXPECT_EQ(after, before);

    // A merge file that gained entries since the load is not the one merged: it stays.
    WriteFile(folder + "AddBid.orvel", "poker\r\nroulette\r\n");
    ASSERT_TRUE(m.SaveAtExit(folder));
    EXPECT_EQ(ReadFile(folder + "Overtect.orvel"), "my company\r\nnew friend\r\nORDER 123\r\n");
    EXPECT_FALSE(fs::exists(folder + "AddTect.orvel"));
    EXPECT_TRUE(fs::exists(folder + "AddBid.orvel"));
}

TEST(ListsModel, UnreadableMergeFileIsIgnoredAndKeptForTheNextStart) {
    const std::string folder = ProgramFolder();
    fs::create_directory(folder + "AddBid.orvel");
    WriteFile(folder + "AddTect.orvel", "new friend\r\n");
    ListsModel m;
    ScriptedPrompt prompt;
    EXPECT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set()));
    EXPECT_EQ(prompt.Count(), 0u);
    EXPECT_EQ(m.Overbid(), StringList{"casino"});
    EXPECT_TRUE(fs::exists(folder + "AddBid.orvel"));
    EXPECT_EQ(m.Overtect(), (StringList{"my company", "new friend", "ORDER 123"}));
}

TEST(ListsModel, SavesTheFourListsInListOrder) {
    const std::string folder = ProgramFolder();
    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set()));
    m.AddSelection(PersonalList::Protected, "Dear\r\nfriend");
    ASSERT_TRUE(m.SaveAtExit(folder));
    EXPECT_EQ(ReadFile(folder + "Forbidden.orvel"), "\r\nApple\r\napple\r\nzebra\r\n");
    EXPECT_EQ(ReadFile(folder + "Protected.orvel"), "@friend.org\r\nDear friend\r\n");
    EXPECT_EQ(ReadFile(folder + "Overtect.orvel"), "my company\r\nORDER 123\r\n");

    ListsModel again;
    ASSERT_TRUE(again.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set()));
    for (PersonalList l : kPersonalLists) EXPECT_EQ(again.Entries(l), m.Entries(l));
}

// One list file that cannot be written does not cost the others.
TEST(ListsModel, SaveWritesEveryListItCanAndNamesTheFirstThatFailed) {
    const std::string folder = FreshFolder();
    fs::create_directory(folder + "Protected.orvel");  // a rename cannot replace a folder
    fs::create_directory(folder + "Overtect.orvel");
    ListsModel m;
    std::string failed;
    EXPECT_FALSE(m.SaveAtExit(folder, &failed));
    EXPECT_EQ(failed, folder + "Protected.orvel");
    EXPECT_TRUE(fs::is_regular_file(folder + "Forbidden.orvel"));
    EXPECT_TRUE(fs::is_regular_file(folder + "Overbid.orvel"));
    EXPECT_TRUE(fs::is_directory(folder + "Overtect.orvel"));
}

// The setup wizard writes "overtect.orvel"; on a case-sensitive file system the
// program must still read that file and write its changes back into it.
TEST(ListsModel, ReadsAndWritesTheWizardsLowerCaseOvertectFile) {
    const std::string folder = ProgramFolder();
    fs::rename(folder + "Overtect.orvel", folder + "overtect.orvel");
    ListsModel m;
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, AllSix().Set()));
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
    Recorder rec(m);
    std::size_t count = m.Forbidden().size();
    for (const auto& c : cases) {
        const int before = rec.counters;
        const std::size_t told = rec.lists.size();
        EXPECT_EQ(m.AddFromTextBox(PersonalList::Forbidden, c.text), c.added)
            << "[" << c.text << "]";
        if (c.added) ++count;
        EXPECT_EQ(m.Forbidden().size(), count);
        // An added text changes the list and its caption; a refused text, or
        // an empty box once the captions show the counts, changes nothing.
        EXPECT_EQ(rec.counters - before, c.added ? 1 : 0) << "[" << c.text << "]";
        EXPECT_EQ(rec.lists.size() - told, c.added ? 1u : 0u) << "[" << c.text << "]";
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
    m.UpdateListNbs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box + "/" + c.selected);
        EXPECT_EQ(RuleButtonTarget(c.button), c.target);
        const StringList before = m.Entries(c.target);
        Recorder rec(m);
        EXPECT_EQ(m.AddFromRulePanel(c.button, c.box, c.selected), c.added != "-");
        EXPECT_EQ(rec.lists,
                  c.added == "-" ? std::vector<ListId>{} : std::vector<ListId>{ListIdOf(c.target)});
        EXPECT_EQ(rec.counters, c.added == "-" ? 0 : 1);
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
    Recorder rec(m);
    EXPECT_FALSE(m.AddSelection(PersonalList::Overbid, ""));
    EXPECT_EQ(rec.counters, 0);
    EXPECT_TRUE(rec.lists.empty());
    EXPECT_TRUE(m.AddSelection(PersonalList::Overbid, "Buy\r\ncheap\nnow\r"));
    EXPECT_TRUE(m.AddSelection(PersonalList::Overbid, "Buy cheap now"));
    EXPECT_TRUE(m.AddSelection(PersonalList::Overbid, "@EXAMPLE.com"));
    EXPECT_EQ(rec.counters, 3);
    EXPECT_EQ(rec.lists, std::vector<ListId>(3, ListId::Overbid));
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
        Recorder rec(m);
        m.RemoveSelected(PersonalList::Protected, c.selected);
        EXPECT_EQ(m.Protected(), c.left);
        // The counters are refreshed even when nothing was selected: the
        // captions leave their design texts.
        EXPECT_EQ(m.CounterCaption(PersonalList::Protected),
                  " Current PROTECTED [" + std::to_string(c.left.size()) + "] ");
        EXPECT_EQ(rec.counters, 1);
        const bool removed = c.left.size() < 4;
        EXPECT_EQ(rec.lists.size(), removed ? 1u : 0u);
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

// Every editing operation tells the observer once about each list it
// changed, after the change, and nothing when it changed nothing.
TEST(ListsModel, EachEditTellsTheListsItChangedOnce) {
    using P = PersonalList;
    using Edit = std::function<void(ListsModel&)>;
    struct Case {
        const char* what;
        Edit edit;
        std::vector<ListId> told;
        int counters;  // caption notices
    };
    const Case cases[] = {
        {"text box adds",
         [](ListsModel& m) { m.AddFromTextBox(P::Forbidden, "lottery"); },
         {ListId::Forbidden},
         1},
        {"text box refuses", [](ListsModel& m) { m.AddFromTextBox(P::Forbidden, "SEX"); }, {}, 0},
        {"empty text box", [](ListsModel& m) { m.AddFromTextBox(P::Forbidden, ""); }, {}, 0},
        {"rule panel adds",
         [](ListsModel& m) { m.AddFromRulePanel(RuleButton::Ban, "x"); },
         {ListId::Overbid},
         1},
        {"rule panel refuses",
         [](ListsModel& m) { m.AddFromRulePanel(RuleButton::ProtectServer, "@EXAMPLE.com"); },
         {},
         0},
        {"selection",
         [](ListsModel& m) { m.AddSelection(P::Protected, "a\r\nb"); },
         {ListId::Protected},
         1},
        {"empty selection", [](ListsModel& m) { m.AddSelection(P::Protected, ""); }, {}, 0},
        {"remove",
         [](ListsModel& m) {
             m.RemoveSelected(P::Overbid, {0, 0, 99});
         },
         {ListId::Overbid},
         1},
        {"remove nothing valid", [](ListsModel& m) { m.RemoveSelected(P::Overbid, {99}); }, {}, 0},
        {"drop",
         [](ListsModel& m) {
             m.DropEntries(P::Forbidden, P::Overbid, {0, 1});
         },
         {ListId::Forbidden, ListId::Overbid},
         1},
        {"drop of entries the target holds",
         [](ListsModel& m) {
             m.DropEntries(P::Overtect, P::Protected, {0, 1, 2});
         },
         {},
         0},
        {"drop onto itself",
         [](ListsModel& m) { m.DropEntries(P::Overbid, P::Overbid, {0}); },
         {},
         0},
        {"replace",
         [](ListsModel& m) {
             m.SetEntries(P::Overtect, {"b", "a"});
         },
         {ListId::Overtect},
         0},
        {"replace by the same entries",
         [](ListsModel& m) { m.SetEntries(P::Overtect, DefaultEntries(P::Overtect)); },
         {},
         0},
        {"expand the Adult dictionary",
         [](ListsModel& m) { m.CompleteAllLists(); },
         {ListId::AdultDictionary},
         0},
    };
    const std::string folder = ProgramFolder();
    FakeResources resources = AllSix();
    resources.texts["DICTAD"] = ScrambledText({"5 nude "});  // a word the expansion varies
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListsModel m;
        ScriptedPrompt prompt;
        ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Keep, resources.Set()));
        for (P l : kPersonalLists) m.SetEntries(l, DefaultEntries(l));
        m.UpdateListNbs();  // the captions show counts from here on
        Recorder rec(m);
        c.edit(m);
        EXPECT_EQ(rec.lists, c.told);
        EXPECT_EQ(rec.counters, c.counters);
        for (std::size_t i = 0; i < rec.lists.size(); ++i) {
            const auto id = static_cast<std::size_t>(rec.lists[i]);
            if (id < 4) {
                EXPECT_EQ(rec.sizes[i], m.Entries(kPersonalLists[id]).size());
            }
        }
    }
    ListsModel empty;
    Recorder rec(empty);
    empty.CompleteAllLists();  // nothing to expand in an empty dictionary
    EXPECT_TRUE(rec.lists.empty());
}

TEST(ListsModel, ALoadTellsEachListItChangedOnce) {
    const std::string folder = ProgramFolder();
    const FakeResources resources = AllSix();
    ListsModel m;
    Recorder rec(m);
    ScriptedPrompt prompt;
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, resources.Set()));
    std::vector<ListId> all;
    for (std::size_t i = 0; i < kListIdCount; ++i) all.push_back(static_cast<ListId>(i));
    EXPECT_EQ(rec.lists, all);
    EXPECT_EQ(rec.counters, 0);  // the captions wait for UpdateListNbs

    // The same files again change nothing; a merge file changes its list.
    rec.lists.clear();
    rec.sizes.clear();
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, resources.Set()));
    EXPECT_TRUE(rec.lists.empty());
    WriteFile(folder + "AddBid.orvel", "roulette\r\n");
    ASSERT_TRUE(m.LoadAtStart(folder, prompt, MergeFiles::Consume, resources.Set()));
    EXPECT_EQ(rec.lists, std::vector<ListId>{ListId::Overbid});
    EXPECT_EQ(rec.sizes, std::vector<std::size_t>{2});
}

}  // namespace
}  // namespace orvel
