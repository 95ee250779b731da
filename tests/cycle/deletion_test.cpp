// "Delete Spam": exactly the marked messages go, each deletion is logged and
// excerpted once it happened, the log is never half-written, and a failure
// leaves the program idle.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cycle/command_gate.hpp"
#include "cycle/deletion_log.hpp"
#include "fakes.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::CycleRig;
using test::kLogHeader;
using test::LogLine;
using test::LogOf;
using test::Quarantined;
using test::ReadFile;
using test::Subjects;
using test::WriteFile;
using Boxes = std::vector<StringList>;

// Two accounts: only the "[10]" message survives. The bracketed number in a subject comes back as
// the percentage in the excerpt's analysis line and in the report row.
TEST(Deletion, DeletesExactlyTheMarkedMessagesAndLogsEach) {
    CycleRig rig(
        Boxes{{"[90] Cheap: pills", "[10] Hello", "[80] Win 100%"}, {"[95] Cheap: pills"}});
    // By default the window goes to the tray after a pass, as the nothing-marked test shows; here
    // it stays shown.
    rig.options.settings.minimize_to_system_tray = false;
    rig->RetrieveMail();
    rig->btndeleteClick();

    // Every other message in both accounts is marked, so the second account ends up empty and the
    // first keeps one message.
    EXPECT_EQ(Subjects(rig, "pop1"), (StringList{"[10] Hello"}));
    EXPECT_TRUE(Subjects(rig, "pop2").empty());
    // From the highest number down, one line per deleted message, after the header.
    EXPECT_EQ(LogOf(rig), std::string(kLogHeader) + LogLine("user1@example.org", "[80] Win 100%") +
                              LogLine("user1@example.org", "[90] Cheap: pills") +
                              LogLine("user2@example.org", "[95] Cheap: pills"));
    // In excerpt names, ':' and '%' in the subject become '_'. The suffix counts up from the log's
    // line count before the first append, header included: a fresh log holds only the header, so
    // the names run -1, -2, -3 in log order.
    EXPECT_EQ(Quarantined(rig), (StringList{"[80] Win 100_-1.eml", "[90] Cheap_ pills-2.eml",
                                            "[95] Cheap_ pills-3.eml"}));
    // The excerpt is read back from the quarantine folder, so this also checks that the file was
    // really written.
    const std::string excerpt = ReadFile(rig.quarantineFolder + "[80] Win 100_-1.eml");
    EXPECT_NE(excerpt.find("Subject: [80] Win 100%\r\n"), std::string::npos);
    // The excerpt ends with the last body line and then a tag line holding the percentage and the
    // same "<-Test" marker that fills the log's second column.
    EXPECT_TRUE(excerpt.ends_with("Hello.\r\n<[Brennix' Orvel Analysis: 80% - <-Test]>\r\n"));
    ASSERT_EQ(rig->deletionReportRows().size(), 3u);
    // Each report row links the subject to its excerpt path and carries the account, the
    // percentage and the sender.
    EXPECT_EQ(rig->deletionReportRows()[0],
              "<TR><TD>user1@example.org</TD><TD><a HREF=\"" + rig.quarantineFolder +
                  "[80] Win 100_-1.eml\">[80] Win 100%</a></TD><TD>80%</TD><TD>sender@example.org"
                  "</TD><TR>");

    // The status view's last line counts only the deletions that went through, over both accounts.
    EXPECT_EQ(rig.views.Texts(1).back(), "3 msg(s) effectively deleted");
    // After a full pass the global list and both side lists are emptied, the busy and deleting
    // marks are cleared and the timer runs again.
    EXPECT_TRUE(rig->center().Empty());
    EXPECT_TRUE(rig->center().lvin.Empty() && rig->center().lvout.Empty());
    EXPECT_FALSE(rig->busy());
    EXPECT_FALSE(rig->deleting());
    EXPECT_TRUE(rig->timer().enabled());
    // The pass ends with exactly one bounce send.
    EXPECT_EQ(rig.bounce.sent, 1);
}

// With nothing marked the pass never connects, yet the reference of known UIDLs still holds both
// retrieved messages.
TEST(Deletion, NothingMarkedMakesNoConnectionButFillsTheReference) {
    CycleRig rig(Boxes{{"[10] a", "[20] b"}});
    rig->RetrieveMail();
    // Commands from the retrieval are cleared so that any command left afterwards must have come
    // from the deletion pass.
    rig.pop.commands.clear();
    rig->btndeleteClick();
    EXPECT_TRUE(rig.pop.commands.empty());
    EXPECT_EQ(rig.pop.KnownUIDLs().size(), 2u);
    EXPECT_TRUE(rig.views.hidden) << "to the tray, by default";
    // When nothing is deleted, no log file is created.
    EXPECT_FALSE(fs::exists(rig.appPath + "DELETED.XLS"));
}

// If the user declines the confirmation, the pass releases its marks and restarts the timer, as a
// finished pass does.
TEST(Deletion, DecliningTheConfirmationDeletesNothingAndReturnsToIdle) {
    CycleRig rig(Boxes{{"[90] spam"}});
    rig.options.settings.confirm_deletion = true;
    // The queued answer is consumed by the confirmation prompt.
    rig.prompt.answers = {Answer::No};
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(rig.prompt.shown.back().text, "Delete all unauthorized messages?");
    EXPECT_EQ(Subjects(rig, "pop1").size(), 1u);
    EXPECT_FALSE(rig->busy());
    EXPECT_FALSE(rig->deleting());
    EXPECT_TRUE(rig->timer().enabled());
}

// Deleting message 1 on the server behind the program's back shifts the numbers. Marked #2 now
// holds a different message and #3 no longer exists, so neither is sent a DELE.
TEST(Deletion, ASecondClientChangedTheMailboxNothingWrongIsDeletedOrLogged) {
    CycleRig rig(Boxes{{"[10] keep", "[90] spam1", "[90] spam2"}});
    rig->RetrieveMail();
    // Another client deletes message 1: the numbers now designate other messages.
    rig.pop.servers["pop1"].messages.erase(rig.pop.servers["pop1"].messages.begin());
    rig->btndeleteClick();
    // Both mismatches together raise a single message box.
    ASSERT_EQ(rig.prompt.Count("message"), 1u);
    EXPECT_EQ(rig.prompt.shown[0].text, "identity mismatch");
    EXPECT_EQ(Subjects(rig, "pop1"), (StringList{"[90] spam1", "[90] spam2"}));
    EXPECT_EQ(LogOf(rig), kLogHeader);
    EXPECT_TRUE(Quarantined(rig).empty());
    EXPECT_TRUE(rig->deletionReportRows().empty());
    const StringList t = rig.views.Texts(2);
    // The missing message is listed by its old number, and the pass then reports that it had
    // nothing left to delete.
    EXPECT_NE(std::find(t.begin(), t.end(), "No Del. for Msg #3"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Nothing to delete..."), t.end());
}

// Deletes go from the highest number down. Here DELE 1 fails after 3 and 2 were accepted, and the
// first account's log lines, excerpts and report rows are taken back.
TEST(Deletion, ALostConnectionTakesBackTheAccountsLines) {
    CycleRig rig(Boxes{{"[90] a", "[90] b", "[90] c"}, {"[90] d"}});
    rig.pop.Box("pop1").failDeleAt = 1;  // after 3 and 2 were accepted
    rig->RetrieveMail();
    rig->btndeleteClick();
    // POP3 only commits deletions at QUIT, so a broken session leaves the whole mailbox in place.
    EXPECT_EQ(Subjects(rig, "pop1").size(), 3u) << "no QUIT, so the server deleted nothing";
    // A failure in one account does not stop the next one.
    EXPECT_TRUE(Subjects(rig, "pop2").empty());
    EXPECT_EQ(LogOf(rig), std::string(kLogHeader) + LogLine("user2@example.org", "[90] d"));
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] d-1.eml"}));
    EXPECT_EQ(rig->deletionReportRows().size(), 1u);
    EXPECT_EQ(rig.views.Texts(1).back(), "1 msg(s) effectively deleted");
}

// A client that pipelines answers the DELEs late, several at once: the log,
// the excerpts, the report and the count are those of answers one by one,
// when all goes well and when the connection is lost among them.
TEST(Deletion, LateAnswersGiveTheSameLogExcerptsAndCounts) {
    // Keeps what each run produced, so that runs with held-back answers can be checked against the
    // run answered one by one.
    struct Outcome {
        std::string log;
        StringList excerpts;
        StringList rows;
        std::string last;
    };
    // With failAt 0 every DELE succeeds. With 3, the session breaks at the third marked number
    // from the top (5, 4, then 3), so the first account keeps all five.
    for (const int failAt : {0, 3}) {
        SCOPED_TRACE(failAt);
        std::vector<Outcome> outcomes;
        // Window 0 gives answers one by one and is the baseline at index 0. Windows 2 and 10 hold
        // answers back and release them in batches.
        for (const std::size_t window : {0, 2, 10}) {
            CycleRig rig(Boxes{{"[90] a", "[10] b", "[90] c", "[90] d", "[90] e"}, {"[90] f"}});
            rig.pop.answerWindow = window;
            rig.pop.Box("pop1").failDeleAt = failAt;
            rig->RetrieveMail();
            rig->btndeleteClick();
            // Each rig has a folder of its own: the rows are compared without it.
            StringList rows = rig->deletionReportRows();
            for (std::string& row : rows) {
                // The folder is stripped from each row so that only the file name, which must
                // match, stays in the comparison.
                const std::size_t at = row.find(rig.quarantineFolder);
                if (at != std::string::npos) row.erase(at, rig.quarantineFolder.size());
            }
            outcomes.push_back({LogOf(rig), Quarantined(rig), rows, rig.views.Texts(1).back()});
            // Without a failure only "[10] b" stays; with one, all five stay.
            EXPECT_EQ(Subjects(rig, "pop1").size(), failAt ? 5u : 1u);
        }
        // Only the second account's "[90] f" counts when the first account's session breaks.
        EXPECT_EQ(outcomes[0].last,
                  failAt ? "1 msg(s) effectively deleted" : "5 msg(s) effectively deleted");
        for (std::size_t i = 1; i < outcomes.size(); ++i) {
            EXPECT_EQ(outcomes[i].log, outcomes[0].log);
            EXPECT_EQ(outcomes[i].excerpts, outcomes[0].excerpts);
            EXPECT_EQ(outcomes[i].rows, outcomes[0].rows);
            EXPECT_EQ(outcomes[i].last, outcomes[0].last);
        }
    }
}

// If no excerpt can be written, no message is deleted and nothing is logged, so no message is lost
// without a copy.
TEST(Deletion, AnExcerptThatCannotBeWrittenKeepsTheMessage) {
    CycleRig rig(Boxes{{"[90] a", "[90] b"}});
    rig->RetrieveMail();
    // The quarantine folder is a file: neither the excerpt nor ERRATUM can be written.
    fs::path q = rig.quarantineFolder;
    // Only the grandparent is created, so the quarantine folder's parent can be written as a plain
    // file.
    fs::create_directories(q.parent_path().parent_path());
    WriteFile(q.parent_path().string(), "not a folder");
    rig->btndeleteClick();
    EXPECT_EQ(Subjects(rig, "pop1").size(), 2u);
    EXPECT_EQ(LogOf(rig), kLogHeader);
    const StringList t = rig.views.Texts(2);
    // Both marked numbers are reported, the higher one first.
    EXPECT_NE(std::find(t.begin(), t.end(), "No Del. for Msg #2"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "No Del. for Msg #1"), t.end());
}

// Every write of the log fails with ENOSPC. The message is deleted anyway, the failure is shown,
// and the existing log stays exactly as it was.
TEST(Deletion, ALogThatCannotBeWrittenIsReportedAndTheOldOneStaysWhole) {
    CycleRig rig(Boxes{{"[90] a"}});
    WriteFile(rig.appPath + "DELETED.XLS", std::string(kLogHeader) + "old\tline\r\n");
    rig.writer = [](int, const char*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    // Turning off the excerpts means the log is the only file whose write fails.
    rig.options.settings.save_to_quarantine = false;
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_TRUE(Subjects(rig, "pop1").empty());
    EXPECT_EQ(LogOf(rig), std::string(kLogHeader) + "old\tline\r\n");
    ASSERT_GE(rig.prompt.Count("message"), 1u);
    EXPECT_EQ(rig.prompt.shown.back().text,
              "The deletion log could not be written: " + rig.appPath + "DELETED.XLS");
}

// A log over the limit is always started afresh. With the prompt on, the answer decides whether a
// backup is kept; with the prompt off, the backup is always made.
TEST(Deletion, AFullLogIsBackedUpAndStartedAfresh) {
    struct Case {
        bool prompt;
        Answer answer;
        bool backup;
    } cases[] = {{true, Answer::Yes, true}, {true, Answer::No, false}, {false, Answer::No, true}};
    for (const auto& c : cases) {
        CycleRig rig(Boxes{{"[90] a"}});
        rig.options.settings.prompt_log_overwrite = c.prompt;
        rig.prompt.answers = {c.answer};
        // The header plus 250 lines makes 251 lines, one over the limit.
        std::string full = kLogHeader;
        for (int i = 1; i <= 250; ++i) full += "line " + std::to_string(i) + "\r\n";
        WriteFile(rig.appPath + "DELETED.XLS", full);
        rig->RetrieveMail();
        rig->btndeleteClick();
        EXPECT_EQ(rig.prompt.Count("yesno"), c.prompt ? 1u : 0u);
        if (c.prompt) {
            EXPECT_EQ(
                rig.prompt.shown[0].text,
                "Maximum number of messages reached!\rSave current log file to DEL_BACK.XLS?");
        }
        EXPECT_EQ(fs::exists(rig.appPath + "DEL_BACK.XLS"), c.backup);
        if (c.backup) {
            // The backup holds the full old log byte for byte.
            EXPECT_EQ(ReadFile(rig.appPath + "DEL_BACK.XLS"), full);
        }
        // In all three cases the new log holds just the header and one line, so the excerpt suffix
        // is back at -1.
        EXPECT_EQ(LogOf(rig), std::string(kLogHeader) + LogLine("user1@example.org", "[90] a"));
        EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-1.eml"}));
    }

    // 250 lines (header + 249) is not over the limit.
    CycleRig rig(Boxes{{"[90] a"}});
    // The header plus 249 lines makes 250 lines, which is not over the limit, so no prompt appears
    // and the suffix continues at -250.
    std::string almost = kLogHeader;
    for (int i = 1; i <= 249; ++i) almost += "line\r\n";
    WriteFile(rig.appPath + "DELETED.XLS", almost);
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(rig.prompt.Count("yesno"), 0u);
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-250.eml"}));
}

// When the backup cannot be made, the full log is kept and appended to rather than lost. The
// suffix follows its 251 lines.
TEST(Deletion, ABackupThatCannotBeWrittenKeepsTheFullLog) {
    CycleRig rig(Boxes{{"[90] a"}});
    rig.options.settings.prompt_log_overwrite = false;
    std::string full = kLogHeader;
    for (int i = 1; i <= 250; ++i) full += "line " + std::to_string(i) + "\r\n";
    WriteFile(rig.appPath + "DELETED.XLS", full);
    // A folder with the backup's name blocks the backup file from being written.
    fs::create_directories(rig.appPath + "DEL_BACK.XLS");  // cannot be replaced by a file
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(LogOf(rig), full + LogLine("user1@example.org", "[90] a"));
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-251.eml"}));
}

// With no log the counter starts at 0, and two identical subjects still get distinct excerpt
// names.
TEST(Deletion, WithoutTheLogOptionNumbersStartAtZeroAndNothingIsSaved) {
    CycleRig rig(Boxes{{"[90] same", "[90] same"}});
    rig.options.settings.write_deleted_log = false;
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_FALSE(fs::exists(rig.appPath + "DELETED.XLS"));
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] same-0.eml", "[90] same-1.eml"}));
}

// When the login is refused on the second account, the pass stops there. The third account is not
// touched and the first keeps its deletions.
TEST(Deletion, LoginRefusedOnTheSecondOfThreeAccounts) {
    CycleRig rig(Boxes{{"[90] a"}, {"[90] b"}, {"[90] c"}});
    rig->RetrieveMail();
    rig.pop.Box("pop2").password = "changed";
    rig->btndeleteClick();
    EXPECT_TRUE(Subjects(rig, "pop1").empty());
    EXPECT_EQ(Subjects(rig, "pop2").size(), 1u);
    EXPECT_EQ(Subjects(rig, "pop3").size(), 1u);
    // The global list keeps all three entries after this pass, unlike the full pass, which empties
    // it.
    EXPECT_EQ(rig->center().Count(), 3u) << "the messages stay in the global list";
    EXPECT_TRUE(rig->center().lvin.Empty() && rig->center().lvout.Empty());
    EXPECT_FALSE(rig->busy());
    EXPECT_TRUE(rig->timer().enabled());
    // The refused account's row in the delivery queue shows the reason.
    EXPECT_EQ(rig->delivery().queue()[1].SubItem(1), " Unauthorized access...");
    EXPECT_EQ(LogOf(rig), std::string(kLogHeader) + LogLine("user1@example.org", "[90] a"));

    // The next check starts normally.
    rig.pop.Box("pop2").password = "pw";
    rig->RetrieveMail();
    EXPECT_EQ(rig->center().Count(), 2u);
}

// The hook fires before the first DELE, the one for 3. Either button throws away the first
// account's deletions, and the second account is still processed.
TEST(Deletion, SkipOneOrCancelAllDuringAnAccountKeepItsMessagesNextAccountGoesOn) {
    for (bool cancel : {false, true}) {
        CycleRig rig(Boxes{{"[90] a", "[90] b", "[90] c"}, {"[90] d"}});
        rig->RetrieveMail();
        rig.pop.beforeDelete = [&](int number) {
            // The hook only acts while an account is active and connected, so it fires inside the
            // deletion session rather than during retrieval.
            if (number == 3 && rig.accounts.active >= 0 && rig.pop.Connected()) {
                if (cancel)
                    rig->CancelAllClick();
                else
                    rig->SkipOneClick();
                // The hook clears itself so the click happens once.
                rig.pop.beforeDelete = nullptr;
            }
        };
        rig->btndeleteClick();
        EXPECT_EQ(Subjects(rig, "pop1").size(), 3u) << cancel;
        EXPECT_TRUE(Subjects(rig, "pop2").empty()) << cancel;
        EXPECT_EQ(LogOf(rig), std::string(kLogHeader) + LogLine("user2@example.org", "[90] d"));
        EXPECT_FALSE(rig->busy());
        // The Skip One and Cancel All buttons are enabled again after the pass.
        EXPECT_TRUE(rig->delivery().cancelAllEnabled() && rig->delivery().skipOneEnabled());
    }
}

// Cancel All drops the busy mark mid-pass. The re-entrant calls made while the second account
// connects must neither fetch nor start a second deletion.
TEST(Deletion, NoCheckOrSecondDeletionStartsInsideTheRestOfACancelledPass) {
    CycleRig rig(Boxes{{"[90] a", "[90] b"}, {"[90] c"}});
    rig->RetrieveMail();
    int deletes = 0, fetches = 0;
    rig.pop.beforeFetch = [&](int) { ++fetches; };
    rig.pop.beforeDelete = [&](int) {
        // The first delete: "Cancel All", which leaves the rest of the pass
        // without its busy mark.
        if (++deletes == 1) rig->CancelAllClick();
    };
    // Only the connect to the second account, which happens after the cancel, injects the events.
    rig.pop.beforeConnect = [&](const std::string& host) {
        if (host != "pop2") return;
        // Events run while the next account connects: F5, a timer tick,
        // Shift+Del. The pass holds only its deleting mark now, and the gate
        // the windows ask refuses them as the cycle does.
        EXPECT_EQ(Allowed(Command::GetMail, rig->runMarks()), Permission::No);
        EXPECT_EQ(Allowed(Command::DeleteSpam, rig->runMarks()), Permission::No);
        rig->RetrieveMail();
        rig->Timer1Timer();
        rig->btndeleteClick();
    };
    rig->btndeleteClick();
    EXPECT_EQ(fetches, 0);
    // One delete ran for each account: the first one triggered the cancel, and the second
    // account's message was deleted.
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(Subjects(rig, "pop1").size(), 2u);
    EXPECT_TRUE(Subjects(rig, "pop2").empty());
    EXPECT_FALSE(rig->busy());
    EXPECT_FALSE(rig->deleting());
}

// A log path that is a folder or a FIFO is caught before any connection. The path is left
// untouched and no journal is left behind.
TEST(Deletion, AnUnreadableLogStopsThePassBeforeAnythingIsDeleted) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"folder", [](const std::string& p) { fs::create_directories(p); }, "is a directory"},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        CycleRig rig(Boxes{{"[90] a", "[10] b"}});
        const std::string log = rig.appPath + "DELETED.XLS";
        c.make(log);
        rig->RetrieveMail();
        rig.pop.commands.clear();
        rig->btndeleteClick();
        EXPECT_TRUE(rig.pop.commands.empty()) << c.what << ": no connection at all";
        EXPECT_EQ(Subjects(rig, "pop1").size(), 2u) << c.what;
        EXPECT_TRUE(Quarantined(rig).empty()) << c.what;
        EXPECT_TRUE(rig->deletionReportRows().empty()) << c.what;
        ASSERT_EQ(rig.prompt.Count("message"), 1u) << c.what;
        // The reason in parentheses names which kind of non-regular path was found.
        EXPECT_EQ(rig.prompt.shown.back().text, "The deletion log cannot be read: " + log + " (" +
                                                    c.reason + ").\rNothing was deleted.");
        EXPECT_EQ(fs::status(log).type(),
                  std::string(c.what) == "folder" ? fs::file_type::directory : fs::file_type::fifo)
            << "the log is kept as it is";
        EXPECT_FALSE(rig->busy());
        EXPECT_FALSE(rig->deleting());
        EXPECT_TRUE(rig->timer().enabled());
        EXPECT_TRUE(test::JournalsIn(rig).empty());
    }
}

// Skip One is clicked just before DELE 2. Message 3 is already gone; 2 is never sent, and the
// abort also spares 1.
TEST(Deletion, SkipOneDuringTheIdentityCheckKeepsThatMessageUnloggedAndUncounted) {
    CycleRig rig(Boxes{{"[90] a", "[90] b", "[90] c"}});
    rig->RetrieveMail();
    rig.pop.beforeDelete = [&](int number) {
        if (number == 2) rig->SkipOneClick();
    };
    rig->btndeleteClick();
    // 3 went before the click; 2 was skipped, and the abort mark keeps 1 too.
    EXPECT_EQ(Subjects(rig, "pop1"), (StringList{"[90] a", "[90] b"}));
    EXPECT_EQ(LogOf(rig), std::string(kLogHeader) + LogLine("user1@example.org", "[90] c"));
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] c-1.eml"}));
    EXPECT_EQ(rig->deletionReportRows().size(), 1u);
    EXPECT_EQ(rig.views.Texts(1).back(), "1 msg(s) effectively deleted");
    const StringList t = rig.views.Texts(2);
    EXPECT_NE(std::find(t.begin(), t.end(), "No Del. for Msg #2"), t.end());
    // The hook runs before the command is sent, so a skipped message never reaches the server as a
    // DELE.
    EXPECT_EQ(std::count(rig.pop.commands.begin(), rig.pop.commands.end(), "DELE 2"), 0);
}

// Each field is flattened before it is logged. Tabs, CR, LF and NUL each become a space, so every
// line keeps exactly eight columns.
TEST(Deletion, TabsAndLineEndsInFieldsNeverShiftOrSplitTheLogsColumns) {
    const StringList subjects = {"Buy\tnow", "Line\r\nuser9@example.org\t<-Forged\tx", "Cut\nhere",
                                 std::string("Nul\0byte", 8), "Plain"};
    const StringList senders = {"a\t<b@x>", "c@x", "d@x\r", "e@x", std::string("f\0@x", 4)};
    CycleRig rig(Boxes{{"[90] 1", "[90] 2", "[90] 3", "[90] 4", "[90] 5"}});
    rig->RetrieveMail();
    // As an encoded word can decode to them.
    TTavMsgList& list = *rig->AccountList(0);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        list.GetItem(i)->Subject = subjects[i];
        list.GetItem(i)->From = senders[i];
    }
    rig->btndeleteClick();
    EXPECT_TRUE(Subjects(rig, "pop1").empty());
    const std::string log = LogOf(rig);
    EXPECT_EQ(log.find('\0'), std::string::npos);
    const StringList lines = SplitLines(log);
    ASSERT_EQ(lines.size(), 6u) << "a header and one line per deletion";
    // Seven tabs per line means eight columns.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 7) << lines[i];
    EXPECT_EQ(lines[1].substr(0, lines[1].find("\t1\t1\t")),
              "user1@example.org\t<-Test\tPlain\tf @x");
    EXPECT_EQ(lines[4].substr(0, lines[4].find("\t1\t1\t")),
              "user1@example.org\t<-Test\tLine  user9@example.org <-Forged x\tc@x");
}

TEST(Deletion, MailFilesAndTheFoldersMadeForThemArePrivate) {
    const auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Only the permission bits are compared, not the file type bits.
        return st.st_mode & 07777;
    };
    ::umask(022);  // the usual one, under which a plain create is world-readable
    CycleRig rig(Boxes{{"[90] a"}});
    rig.options.settings.prompt_log_overwrite = false;
    // A 50-line limit lets the 50 lines appended below push the log over it: header, one entry and
    // 50 more make 52 lines.
    rig.options.settings.log_file_size = "50";
    const fs::path documents = fs::path(rig.quarantineFolder).parent_path().parent_path();
    // Removing the documents folder forces the program to create it, so its mode can be checked
    // too.
    fs::remove_all(documents);  // the documents folder is made too
    std::vector<unsigned> journalModes;
    // Any journal present while a DELE runs is sampled; there is one per pass, giving two samples.
    rig.pop.beforeDelete = [&](int) {
        for (const std::string& j : test::JournalsIn(rig)) journalModes.push_back(mode(j));
    };
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(mode(rig.quarantineFolder), 0700u);
    EXPECT_EQ(mode(documents), 0700u);
    EXPECT_EQ(mode(rig.appPath + "DELETED.XLS"), 0600u);

    // A full log: its backup is made, and a second excerpt.
    {
        std::ofstream log(rig.appPath + "DELETED.XLS", std::ios::app | std::ios::binary);
        for (int i = 0; i < 50; ++i) log << "line\r\n";
    }
    // A new message on the server drives the second pass, which backs up the full log.
    rig.pop.Put("pop1", "[90] b");
    rig->RetrieveMail();
    rig->btndeleteClick();
    ASSERT_TRUE(Subjects(rig, "pop1").empty());
    EXPECT_EQ(mode(rig.appPath + "DEL_BACK.XLS"), 0600u);
    ASSERT_EQ(Quarantined(rig).size(), 2u);
    for (const std::string& name : Quarantined(rig))
        EXPECT_EQ(mode(rig.quarantineFolder + name), 0600u) << name;
    ASSERT_EQ(journalModes.size(), 2u);
    for (unsigned m : journalModes) EXPECT_EQ(m, 0600u);

    // An existing quarantine folder keeps the mode its owner gave it.
    CycleRig shared(Boxes{{"[90] a"}});
    fs::create_directories(shared.quarantineFolder);
    fs::permissions(shared.quarantineFolder, fs::perms(0750));
    shared->RetrieveMail();
    shared->btndeleteClick();
    EXPECT_EQ(mode(shared.quarantineFolder), 0750u);
}

// The mailbox is cleared of quarantined excerpts. Only the .eml files are counted and deleted;
// keep.txt stays.
TEST(Deletion, ClearMQE) {
    CycleRig rig;
    EXPECT_TRUE(Quarantined(rig).empty());
    rig->tlbtnClearMQEClick();
    // An empty or missing folder raises no question at all.
    EXPECT_EQ(rig.prompt.Count(), 0u) << "nothing to ask about an empty folder";

    fs::create_directories(rig.quarantineFolder);
    for (int i = 0; i < 5; ++i) WriteFile(rig.quarantineFolder + std::to_string(i) + ".eml", "x");
    WriteFile(rig.quarantineFolder + "keep.txt", "x");
    // Declining the question keeps all six files.
    rig.prompt.answers = {Answer::No};
    rig->tlbtnClearMQEClick();
    EXPECT_EQ(rig.prompt.shown[0].text,
              "Your Quarantine Folder has 5 items stored.\rDo you wish to delete them all?");
    EXPECT_EQ(Quarantined(rig).size(), 6u);

    // The second click's confirmation goes through, as the deletion shows. Because the bouncing
    // center is open, its list is reloaded afterwards.
    rig.views.bouncingCenterShown = true;
    rig->tlbtnClearMQEClick();
    EXPECT_EQ(rig.prompt.shown.back().text, "5 messages deleted! Rebuilding bouncing list...");
    EXPECT_EQ(Quarantined(rig), (StringList{"keep.txt"}));
    EXPECT_EQ(rig.views.events.back(), "load bouncers");
}

// The startup check asks only when the folder holds more than 250 files.
TEST(Deletion, QuarantineCountAtStartUp) {
    for (int files : {250, 251}) {
        CycleRig rig;
        fs::create_directories(rig.quarantineFolder);
        for (int i = 0; i < files; ++i)
            WriteFile(rig.quarantineFolder + std::to_string(i) + ".eml", "x");
        rig.prompt.answers = {Answer::No};
        rig->QuarantineCountCheck();
        EXPECT_EQ(rig.prompt.Count("yesno"), files > 250 ? 1u : 0u);
    }
}

}  // namespace
}  // namespace orvel
