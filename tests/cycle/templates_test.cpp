// The bounce templates: the built-in text, the list and template files of
// the program folder, the save question, the names a save must refuse, the
// placeholders and their dates.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/date_pattern.hpp"
#include "config/options.hpp"
#include "cycle/template_book.hpp"
#include "cycle/template_placeholders.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// At builds a local calendar time from human numbering: tm_year counts from 1900 and tm_mon from
// 0, so At(2004, 1, 5, 14, 30) stores tm_year 104 and tm_mon 0. The seconds are fixed at 9, and
// none of the patterns tested below write them.
std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 9;
    // The time_t result is discarded. Callers only need the normalized fields, above all the
    // weekday that the dddd and ddd letters print.
    std::mktime(&t);  // fills the weekday
    return t;
}

// A program folder with one list per kind and two rejection templates.
std::string TemplateFolder(bool withHeavy = true, bool withReject = true) {
    // The folder path ends in a separator, because every file name below is appended to it
    // directly.
    const std::string app = test::FreshFolder("templates");
    // Leaving out the rejection list, or the heavy list below, is how the missing-list test makes
    // the load fail.
    if (withReject) test::WriteFile(app + "reject.ovt", "Bounce A\r\nBounce B\r\n");
    test::WriteFile(app + "rescue.ovt", "Rescue A\r\n");
    test::WriteFile(app + "complaints.ovt", "Complain A\r\n");
    // The heavy list uses bare LF endings while the other lists use CRLF. The loading test still
    // reads back "Heavy A" and "Heavy B", so list reading accepts both endings.
    if (withHeavy) test::WriteFile(app + "heavy.ovt", "Heavy A\nHeavy B\n");
    // Each listed name is read from "<name>.ovt" in the same folder. A loaded text keeps its
    // placeholders, such as $MSG$, unfilled.
    test::WriteFile(app + "Bounce A.ovt", "text of A\r\n$MSG$\r\n");
    test::WriteFile(app + "Bounce B.ovt", "text of B\nsecond\n");
    test::WriteFile(app + "Rescue A.ovt", "rescue\r\n");
    test::WriteFile(app + "Complain A.ovt", "complaint\r\n");
    test::WriteFile(app + "Heavy A.ovt", "heavy A\r\n");
    test::WriteFile(app + "Heavy B.ovt", "heavy B\r\n");
    return app;
}

// A book over `app` after its start-up load.
struct LoadedBook {
    config::Options options;
    ScriptedPrompt prompt;
    TemplateBook book;
    // Members initialize in declaration order, so options and prompt already exist when the book
    // is built and loaded.
    explicit LoadedBook(const std::string& app) : book(app, options) { book.LoadTemplates(prompt); }
};

TEST(BounceTemplates, BuiltInTextIsTheElevenLinesEveryEditorStartsWith) {
    const StringList lines = SplitLines(BuiltInTemplateText());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Original message received  $Date$");
    EXPECT_EQ(lines[2], "   ----- The following addresses had permanent fatal errors ");
    EXPECT_EQ(lines[6], "<$SenderID$> === Unknown Recipient");
    EXPECT_EQ(lines[8].size(), 38u);
    EXPECT_EQ(lines[10], "$MSG$");
    for (int empty : {1, 5, 7, 9}) EXPECT_EQ(lines[static_cast<std::size_t>(empty)], "");
    config::Options options;
    TemplateBook book("/nonexistent/", options);
    for (TemplateKind kind : kTemplateKinds) EXPECT_EQ(book.CurrentText(kind), lines);
}

TEST(BounceTemplates, LoadingListsEveryKindAndTakesItsFirstTemplate) {
    config::Options options;
    TemplateBook book(TemplateFolder(), options);
    ScriptedPrompt prompt;
    // A complete folder loads without showing any prompt, and each kind selects index 0.
    EXPECT_TRUE(book.LoadTemplates(prompt));
    EXPECT_EQ(prompt.Count(), 0u);
    EXPECT_EQ(book.Names(TemplateKind::Rejection), (StringList{"Bounce A", "Bounce B"}));
    EXPECT_EQ(book.Names(TemplateKind::Heavy), (StringList{"Heavy A", "Heavy B"}));
    EXPECT_EQ(book.Selected(TemplateKind::Rejection), 0);
    EXPECT_EQ(book.CurrentName(TemplateKind::Rejection), "Bounce A");
    // Loading writes the selected name back into options.bouncing. The restart test depends on
    // this.
    EXPECT_EQ(options.bouncing.reject_file, "Bounce A");
    EXPECT_EQ(book.CurrentText(TemplateKind::Rejection), (StringList{"text of A", "$MSG$"}));
    EXPECT_EQ(book.CurrentText(TemplateKind::Rescue), StringList{"rescue"});
    EXPECT_EQ(book.CurrentText(TemplateKind::Complaint), StringList{"complaint"});
    EXPECT_EQ(options.bouncing.rescue_file, "Rescue A");
}

TEST(BounceTemplates, StoredNameIsSelectedWithItsTextAtStart) {
    config::Options options;
    options.bouncing.heavy_file = "Heavy B";
    TemplateBook book(TemplateFolder(), options);
    ScriptedPrompt prompt;
    book.LoadTemplates(prompt);
    EXPECT_EQ(book.Selected(TemplateKind::Heavy), 1);
    EXPECT_EQ(book.CurrentText(TemplateKind::Heavy), StringList{"heavy B"});
}

TEST(BounceTemplates, MissingListIsToldOnceAndLaterKindsKeepTheBuiltInText) {
    {
        config::Options options;
        // With the rejection list absent, no kind gets names, including kinds whose lists exist.
        // The load stops at the first missing list instead of skipping it.
        TemplateBook book(TemplateFolder(true, false), options);
        ScriptedPrompt prompt;
        EXPECT_FALSE(book.LoadTemplates(prompt));
        ASSERT_EQ(prompt.Count(), 1u);
        EXPECT_EQ(prompt.shown[0].text, kTemplatesMissing);
        for (TemplateKind kind : kTemplateKinds) {
            EXPECT_TRUE(book.Names(kind).empty());
            EXPECT_EQ(book.CurrentText(kind), SplitLines(BuiltInTemplateText()));
        }
    }
    config::Options options;
    // Here only the heavy list is absent. Complaint, loaded before heavy, has its text, while
    // heavy keeps the built-in lines. There is still exactly one notice.
    TemplateBook book(TemplateFolder(false), options);
    ScriptedPrompt prompt;
    EXPECT_FALSE(book.LoadTemplates(prompt));
    EXPECT_EQ(prompt.Count(), 1u);
    EXPECT_EQ(book.CurrentText(TemplateKind::Complaint), StringList{"complaint"});
    EXPECT_TRUE(book.Names(TemplateKind::Heavy).empty());
    EXPECT_EQ(book.CurrentText(TemplateKind::Heavy), SplitLines(BuiltInTemplateText()));
}

TEST(BounceTemplates, SavedEditIsReadBackUnderItsNameAfterARestart) {
    const std::string app = TemplateFolder();
    config::Options options;
    {
        TemplateBook book(app, options);
        ScriptedPrompt prompt;
        book.LoadTemplates(prompt);
        // Pick selects by list index: 1 is "Bounce B", whose LF-only file reads back as two lines.
        book.Pick(TemplateKind::Rejection, 1);
        EXPECT_EQ(book.CurrentText(TemplateKind::Rejection), (StringList{"text of B", "second"}));
        // A new name: a new file, the list stays as installed.
        book.TypeName(TemplateKind::Rejection, "My Own");
        // The edit separates lines with LF. The saved file below shows CRLF after every line, the
        // last included.
        book.EditText(TemplateKind::Rejection, "mine\nsecond line");
        EXPECT_TRUE(book.Modified());
        prompt.answers = {Answer::Yes};
        // A Yes to the save question writes the file and clears Modified. That question is the
        // only prompt shown.
        book.LeaveEditor(TemplateKind::Rejection, prompt);
        EXPECT_FALSE(book.Modified());
        EXPECT_EQ(prompt.Count("yesno"), 1u);
        EXPECT_EQ(prompt.shown[0].text, kSaveTemplateQuestion);
    }
    EXPECT_EQ(test::ReadFile(app + "My Own.ovt"), "mine\r\nsecond line\r\n");
    EXPECT_EQ(test::ReadFile(app + "reject.ovt"), "Bounce A\r\nBounce B\r\n");
    // The next start restores the stored name and its text.
    TemplateBook again(app, options);
    ScriptedPrompt prompt;
    again.LoadTemplates(prompt);
    EXPECT_EQ(again.CurrentName(TemplateKind::Rejection), "My Own");
    // -1 means the current name is not in the installed list. Its text still comes from "My
    // Own.ovt".
    EXPECT_EQ(again.Selected(TemplateKind::Rejection), -1);
    EXPECT_EQ(again.CurrentText(TemplateKind::Rejection), (StringList{"mine", "second line"}));
}

// A No drops the edit and clears Modified, so the second LeaveEditor has nothing to ask. The file
// on disk keeps its installed text.
TEST(BounceTemplates, AnsweringNoKeepsTheFileAndAsksNoMore) {
    const std::string app = TemplateFolder();
    LoadedBook loaded(app);
    TemplateBook& book = loaded.book;
    book.EditText(TemplateKind::Heavy, "changed");
    loaded.prompt.answers = {Answer::No};
    book.LeaveEditor(TemplateKind::Heavy, loaded.prompt);
    book.LeaveEditor(TemplateKind::Heavy, loaded.prompt);
    EXPECT_EQ(loaded.prompt.Count(), 1u);
    EXPECT_FALSE(book.Modified());
    EXPECT_EQ(test::ReadFile(app + "Heavy A.ovt"), "heavy A\r\n");
}

TEST(BounceTemplates, NamesThatWouldWriteOutsideTheTemplatesAreRefused) {
    struct Case {
        const char* name;
        bool safe;
    };
    // List file names are refused in any letter case, as "REJECT" shows, so a template cannot
    // replace a list. Dots inside a name and non-ASCII letters are accepted.
    const Case cases[] = {{"Delivery Failure", true},
                          {"Über 100 KB", true},
                          {"a.b", true},
                          {"reject", false},
                          {"REJECT", false},
                          {"complaints", false},
                          {"rescue", false},
                          {"heavy", false},
                          {"", false},
                          {"   ", false},
                          {"../outside", false},
                          {"..", false},
                          {"sub/name", false},
                          {"/tmp/abs", false},
                          {"win\\name", false},
                          {".hidden", false},
                          {"two\r\nlines", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeTemplateName(c.name), c.safe);
        // Each refused name is also run through the whole edit-and-save path, to show that nothing
        // reaches the disk.
        if (c.safe) continue;
        const std::string app = TemplateFolder();
        // app ends in "/", so the first parent_path only strips that separator and the second
        // reaches the folder holding the template folder. That folder is where "../outside.ovt"
        // would land.
        const std::string parent = fs::path(app).parent_path().parent_path().string() + "/";
        LoadedBook loaded(app);
        TemplateBook& book = loaded.book;
        ScriptedPrompt& prompt = loaded.prompt;
        book.TypeName(TemplateKind::Rejection, c.name);
        book.EditText(TemplateKind::Rejection, "overwrite");
        prompt.answers = {Answer::Yes};
        book.LeaveEditor(TemplateKind::Rejection, prompt);
        // The Yes answer is prepared for the save question. The refusal itself comes as exactly
        // one message, whose text is built from the name.
        ASSERT_EQ(prompt.Count("message"), 1u);
        EXPECT_EQ(prompt.shown.back().text, RefusedTemplateNameText(c.name));
        // Nothing written, the list intact, and the edit still waits for a name.
        EXPECT_EQ(test::ReadFile(app + "reject.ovt"), "Bounce A\r\nBounce B\r\n");
        EXPECT_FALSE(fs::exists(parent + "outside.ovt"));
        EXPECT_FALSE(fs::exists("/tmp/abs.ovt"));
        EXPECT_TRUE(book.Modified());
        // Save refuses the same name when called directly, not only when the editor is left.
        EXPECT_FALSE(book.Save(TemplateKind::Rejection));
    }
}

TEST(BounceTemplates, MenuChoiceMakesTheTemplateCurrentWithItsText) {
    LoadedBook loaded(TemplateFolder());
    // The choice goes through the TemplatesPort interface with both the name and its index. It
    // updates the options as well as the book.
    TemplatesPort& port = loaded.book;
    port.Choose(TemplateKind::Heavy, "Heavy B", 1);
    EXPECT_EQ(port.CurrentName(TemplateKind::Heavy), "Heavy B");
    EXPECT_EQ(loaded.options.bouncing.heavy_file, "Heavy B");
    EXPECT_EQ(port.Selected(TemplateKind::Heavy), 1);
    EXPECT_EQ(port.CurrentText(TemplateKind::Heavy), StringList{"heavy B"});
}

TEST(BounceTemplates, ShippedListsNameShippedTemplates) {
    // ORVEL_SOURCE_DIR points at the source tree, so this loads the data folder shipped with the
    // program.
    const std::string data = std::string(ORVEL_SOURCE_DIR) + "/data/";
    config::Options options;
    TemplateBook book(data, options);
    ScriptedPrompt prompt;
    ASSERT_TRUE(book.LoadTemplates(prompt));
    for (TemplateKind kind : kTemplateKinds) {
        SCOPED_TRACE(std::string(TemplateKindCaption(kind)));
        ASSERT_FALSE(book.Names(kind).empty());
        for (const std::string& name : book.Names(kind)) {
            EXPECT_TRUE(IsSafeTemplateName(name));
            EXPECT_TRUE(fs::exists(data + name + ".ovt"));
        }
        // A text differing from the built-in one shows that each kind's first shipped template was
        // actually read.
        EXPECT_NE(book.CurrentText(kind), SplitLines(BuiltInTemplateText()));
    }
}

// "mm" means minutes after "hh" and months elsewhere, while "nn" is always minutes. AM/PM switches
// to a 12-hour clock: 14:30 gives 02:30 PM, 0:05 gives 12:05 AM and 12:00 gives 12:00 PM. Single
// letters such as d and m drop the leading zero.
TEST(DatePattern, PatternLettersAsWritten) {
    const DateNames names{"Monday", "Mon", "January", "Jan"};
    struct Case {
        const char* pattern;
        std::tm time;
        const char* written;
    };
    const Case cases[] = {
        {"dddd, mmmm d, yyyy, hh:mm AM/PM", At(2004, 1, 5, 14, 30),
         "Monday, January 5, 2004, 02:30 PM"},
        {"dddd, mmmm d, yyyy, hh:mm AM/PM", At(2004, 1, 5, 0, 5),
         "Monday, January 5, 2004, 12:05 AM"},
        {"dddd, mmmm d, yyyy, hh:mm AM/PM", At(2004, 1, 5, 12, 0),
         "Monday, January 5, 2004, 12:00 PM"},
        {"dd/mm/yyyy hh:nn", At(2004, 1, 5, 14, 30), "05/01/2004 14:30"},
        {"ddd d mmm yy, hh:mm", At(2004, 1, 5, 9, 7), "Mon 5 Jan 04, 09:07"},
        {"d.m.yyyy", At(2004, 1, 5, 9, 7), "5.1.2004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatDate(c.pattern, c.time, names), c.written);
    }
    // The locale's names: the tests run in the C locale.
    EXPECT_EQ(FormatDate("dddd mmmm", At(2004, 1, 5, 9, 7)), "Monday January");
}

// Placeholder names match in any case. $size$ gives the raw byte count, 257000, and both $Account$
// and $FullAddress$ give AccountAddress. $SenderID$ is left for other code, and $HDS$ ends every
// header line with CRLF.
TEST(TemplatePlaceholders, FilledInOrderWhateverTheirCase) {
    TTavMsg m;
    m.Text = {"body with $Date$ and $msg$"};
    m.Headers = {"From: x@example.org", "Subject: hi"};
    m.AccountAddress = "me@example.net";
    m.Subject = "Cheap $hds$";
    m.From = "x@example.org";
    m.Size = 257000;
    m.Date = "Mon, 5 Jan 2004 14:30:00 +0100";
    const std::tm now = At(2004, 1, 6, 8, 15);
    // nowText is built from the same pattern the code uses for $datetimenow$. The final check pins
    // that pattern to the long 12-hour form: 08:15 is written as "08:15 AM".
    const std::string nowText = FormatDate(kDateTimeNowPattern, now);
    struct Case {
        const char* text;
        std::string filled;
    };
    const Case cases[] = {
        {"no placeholders", "no placeholders"},
        {"$size$ / $SIZE$", "257000 / 257000"},
        {"$Account$ $FullAddress$ $From$", "me@example.net me@example.net x@example.org"},
        // A later placeholder inside a value is filled, an earlier one stays.
        {"$MSG$", "body with Mon, 5 Jan 2004 14:30:00 +0100 and $msg$\r\n"},
        {"$Subject$", "Cheap $hds$"},
        {"$HDS$", "From: x@example.org\r\nSubject: hi\r\n"},
        {"<$SenderID$>", "<$SenderID$>"},
        {"sent $datetimenow$", "sent " + nowText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FillMessagePlaceholders(m, c.text, now), c.filled);
    }
    EXPECT_EQ(nowText, "Tuesday, January 6, 2004, 08:15 AM");
}

// A logged row has no body and no headers, so $MSG$ and $hds$ both become kDeletedBeyondRecovery.
// The other values are copied as stored, with size "251" kept as text.
TEST(TemplatePlaceholders, RowGivesLoggedValuesAndNoBody) {
    const TemplateRow row{"me@example.net", "Cheap", "x@example.org", "251", "05/01/04 14:30"};
    const std::tm now = At(2004, 1, 6, 8, 15);
    EXPECT_EQ(FillRowPlaceholders(row, "$MSG$|$hds$|$Size$|$Date$|$Subject$|$From$|$Account$", now),
              std::string(kDeletedBeyondRecovery) + "|" + kDeletedBeyondRecovery +
                  "|251|05/01/04 14:30|Cheap|x@example.org|me@example.net");
}

}  // namespace
}  // namespace orvel
