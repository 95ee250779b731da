// "Delete Spam": exactly the marked messages go, each deletion is logged and
// excerpted once it happened, the log is never half-written, and a failure
// leaves the program idle.
#include <gtest/gtest.h>

#include <filesystem>

#include "cycle/deletion_log.hpp"
#include "fakes.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::CycleRig;
using test::ReadFile;
using test::WriteFile;
using Boxes = std::vector<StringList>;

const char kHeader[] = "Account\tComment\tSubject\tFrom\t#\tCC\tSz/Kb\tDate\t\r\n";

std::string LogOf(CycleRig& rig) { return ReadFile(rig->appPath + "DELETED.XLS"); }

StringList Quarantined(CycleRig& rig) {
    StringList names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(rig->quarantineFolder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

StringList Subjects(const CycleRig& rig, const std::string& host) {
    StringList s;
    for (const auto& m : rig.pop.servers.at(host).messages) s.push_back(m.proto->Subject);
    return s;
}

// The log line of a test message (its analysis gives the reason "<-Test").
std::string Line(const std::string& account, const std::string& subject, int /*score*/) {
    return account + "\t<-Test\t" + subject +
           "\tsender@example.org\t1\t1\t2\t[Mon, 5 Jan 2004 14:30:00 +0100]\r\n";
}

TEST(Deletion, DeletesExactlyTheMarkedMessagesAndLogsEach) {
    CycleRig rig(
        Boxes{{"[90] Cheap: pills", "[10] Hello", "[80] Win 100%"}, {"[95] Cheap: pills"}});
    rig.options.settings.minimize_to_system_tray = false;
    rig->RetrieveMail();
    rig->btndeleteClick();

    EXPECT_EQ(Subjects(rig, "pop1"), (StringList{"[10] Hello"}));
    EXPECT_TRUE(Subjects(rig, "pop2").empty());
    // From the highest number down, one line per deleted message, after the header.
    EXPECT_EQ(LogOf(rig), std::string(kHeader) + Line("user1@example.org", "[80] Win 100%", 80) +
                              Line("user1@example.org", "[90] Cheap: pills", 90) +
                              Line("user2@example.org", "[95] Cheap: pills", 95));
    EXPECT_EQ(Quarantined(rig), (StringList{"[80] Win 100_-1.eml", "[90] Cheap_ pills-2.eml",
                                            "[95] Cheap_ pills-3.eml"}));
    const std::string excerpt = ReadFile(rig->quarantineFolder + "[80] Win 100_-1.eml");
    EXPECT_NE(excerpt.find("Subject: [80] Win 100%\r\n"), std::string::npos);
    EXPECT_TRUE(excerpt.ends_with("Hello.\r\n<[Brennix' Orvel Analysis: 80% - <-Test]>\r\n"));
    ASSERT_EQ(rig->deletionReportRows.size(), 3u);
    EXPECT_EQ(rig->deletionReportRows[0],
              "<TR><TD>user1@example.org</TD><TD><a HREF=\"" + rig->quarantineFolder +
                  "[80] Win 100_-1.eml\">[80] Win 100%</a></TD><TD>80%</TD><TD>sender@example.org"
                  "</TD><TR>");

    EXPECT_EQ(rig.desktop.Texts(1).back(), "3 msg(s) effectively deleted");
    EXPECT_TRUE(rig->center.Empty());
    EXPECT_TRUE(rig->center.lvin.Empty() && rig->center.lvout.Empty());
    EXPECT_FALSE(rig->busy);
    EXPECT_FALSE(rig->deleting);
    EXPECT_TRUE(rig->timer.enabled);
    EXPECT_EQ(rig.bounce.sent, 1);
}

TEST(Deletion, NothingMarkedMakesNoConnectionButFillsTheReference) {
    CycleRig rig(Boxes{{"[10] a", "[20] b"}});
    rig->RetrieveMail();
    rig.pop.commands.clear();
    rig->btndeleteClick();
    EXPECT_TRUE(rig.pop.commands.empty());
    EXPECT_EQ(rig.pop.KnownUIDLs().size(), 2u);
    EXPECT_TRUE(rig.desktop.hidden) << "to the tray, by default";
    EXPECT_FALSE(fs::exists(rig->appPath + "DELETED.XLS"));
}

TEST(Deletion, DecliningTheConfirmationDeletesNothingAndReturnsToIdle) {
    CycleRig rig(Boxes{{"[90] spam"}});
    rig.options.settings.confirm_deletion = true;
    rig.prompt.answers = {Answer::No};
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(rig.prompt.shown.back().text, "Delete all unauthorized messages?");
    EXPECT_EQ(Subjects(rig, "pop1").size(), 1u);
    EXPECT_FALSE(rig->busy);
    EXPECT_FALSE(rig->deleting);
    EXPECT_TRUE(rig->timer.enabled);
}

TEST(Deletion, ASecondClientChangedTheMailboxNothingWrongIsDeletedOrLogged) {
    CycleRig rig(Boxes{{"[10] keep", "[90] spam1", "[90] spam2"}});
    rig->RetrieveMail();
    // Another client deletes message 1: the numbers now designate other messages.
    rig.pop.servers["pop1"].messages.erase(rig.pop.servers["pop1"].messages.begin());
    rig->btndeleteClick();
    ASSERT_EQ(rig.prompt.Count("message"), 1u);
    EXPECT_EQ(rig.prompt.shown[0].text, "identity mismatch");
    EXPECT_EQ(Subjects(rig, "pop1"), (StringList{"[90] spam1", "[90] spam2"}));
    EXPECT_EQ(LogOf(rig), kHeader);
    EXPECT_TRUE(Quarantined(rig).empty());
    EXPECT_TRUE(rig->deletionReportRows.empty());
    const StringList t = rig.desktop.Texts(2);
    EXPECT_NE(std::find(t.begin(), t.end(), "No Del. for Msg #3"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Nothing to delete..."), t.end());
}

TEST(Deletion, ALostConnectionTakesBackTheAccountsLines) {
    CycleRig rig(Boxes{{"[90] a", "[90] b", "[90] c"}, {"[90] d"}});
    rig.pop.Box("pop1").failDeleAt = 1;  // after 3 and 2 were accepted
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(Subjects(rig, "pop1").size(), 3u) << "no QUIT, so the server deleted nothing";
    EXPECT_TRUE(Subjects(rig, "pop2").empty());
    EXPECT_EQ(LogOf(rig), std::string(kHeader) + Line("user2@example.org", "[90] d", 90));
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] d-1.eml"}));
    EXPECT_EQ(rig->deletionReportRows.size(), 1u);
    EXPECT_EQ(rig.desktop.Texts(1).back(), "1 msg(s) effectively deleted");
}

TEST(Deletion, AnExcerptThatCannotBeWrittenKeepsTheMessage) {
    CycleRig rig(Boxes{{"[90] a", "[90] b"}});
    rig->RetrieveMail();
    // The quarantine folder is a file: neither the excerpt nor ERRATUM can be written.
    fs::path q = rig->quarantineFolder;
    fs::create_directories(q.parent_path().parent_path());
    WriteFile(q.parent_path().string(), "not a folder");
    rig->btndeleteClick();
    EXPECT_EQ(Subjects(rig, "pop1").size(), 2u);
    EXPECT_EQ(LogOf(rig), kHeader);
    const StringList t = rig.desktop.Texts(2);
    EXPECT_NE(std::find(t.begin(), t.end(), "No Del. for Msg #2"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "No Del. for Msg #1"), t.end());
}

TEST(Deletion, ALogThatCannotBeWrittenIsReportedAndTheOldOneStaysWhole) {
    CycleRig rig(Boxes{{"[90] a"}});
    WriteFile(rig->appPath + "DELETED.XLS", std::string(kHeader) + "old\tline\r\n");
    rig->writer = [](int, const char*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    rig.options.settings.save_to_quarantine = false;
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_TRUE(Subjects(rig, "pop1").empty());
    EXPECT_EQ(LogOf(rig), std::string(kHeader) + "old\tline\r\n");
    ASSERT_GE(rig.prompt.Count("message"), 1u);
    EXPECT_EQ(rig.prompt.shown.back().text,
              "The deletion log could not be written: " + rig->appPath + "DELETED.XLS");
}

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
        std::string full = kHeader;
        for (int i = 1; i <= 250; ++i) full += "line " + std::to_string(i) + "\r\n";
        WriteFile(rig->appPath + "DELETED.XLS", full);
        rig->RetrieveMail();
        rig->btndeleteClick();
        EXPECT_EQ(rig.prompt.Count("yesno"), c.prompt ? 1u : 0u);
        if (c.prompt) {
            EXPECT_EQ(
                rig.prompt.shown[0].text,
                "Maximum number of messages reached!\rSave current log file to DEL_BACK.XLS?");
        }
        EXPECT_EQ(fs::exists(rig->appPath + "DEL_BACK.XLS"), c.backup);
        if (c.backup) {
            EXPECT_EQ(ReadFile(rig->appPath + "DEL_BACK.XLS"), full);
        }
        EXPECT_EQ(LogOf(rig), std::string(kHeader) + Line("user1@example.org", "[90] a", 90));
        EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-1.eml"}));
    }

    // 250 lines (header + 249) is not over the limit.
    CycleRig rig(Boxes{{"[90] a"}});
    std::string almost = kHeader;
    for (int i = 1; i <= 249; ++i) almost += "line\r\n";
    WriteFile(rig->appPath + "DELETED.XLS", almost);
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(rig.prompt.Count("yesno"), 0u);
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-250.eml"}));
}

TEST(Deletion, ABackupThatCannotBeWrittenKeepsTheFullLog) {
    CycleRig rig(Boxes{{"[90] a"}});
    rig.options.settings.prompt_log_overwrite = false;
    std::string full = kHeader;
    for (int i = 1; i <= 250; ++i) full += "line " + std::to_string(i) + "\r\n";
    WriteFile(rig->appPath + "DELETED.XLS", full);
    fs::create_directories(rig->appPath + "DEL_BACK.XLS");  // cannot be replaced by a file
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_EQ(LogOf(rig), full + Line("user1@example.org", "[90] a", 90));
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-251.eml"}));
}

TEST(Deletion, WithoutTheLogOptionNumbersStartAtZeroAndNothingIsSaved) {
    CycleRig rig(Boxes{{"[90] same", "[90] same"}});
    rig.options.settings.write_deleted_log = false;
    rig->RetrieveMail();
    rig->btndeleteClick();
    EXPECT_FALSE(fs::exists(rig->appPath + "DELETED.XLS"));
    EXPECT_EQ(Quarantined(rig), (StringList{"[90] same-0.eml", "[90] same-1.eml"}));
}

TEST(Deletion, LoginRefusedOnTheSecondOfThreeAccounts) {
    CycleRig rig(Boxes{{"[90] a"}, {"[90] b"}, {"[90] c"}});
    rig->RetrieveMail();
    rig.pop.Box("pop2").password = "changed";
    rig->btndeleteClick();
    EXPECT_TRUE(Subjects(rig, "pop1").empty());
    EXPECT_EQ(Subjects(rig, "pop2").size(), 1u);
    EXPECT_EQ(Subjects(rig, "pop3").size(), 1u);
    EXPECT_EQ(rig->center.Count(), 3u) << "the messages stay in the global list";
    EXPECT_TRUE(rig->center.lvin.Empty() && rig->center.lvout.Empty());
    EXPECT_FALSE(rig->busy);
    EXPECT_TRUE(rig->timer.enabled);
    EXPECT_EQ(rig->delivery.queue[1].SubItem(1), " Unauthorized access...");
    EXPECT_EQ(LogOf(rig), std::string(kHeader) + Line("user1@example.org", "[90] a", 90));

    // The next check starts normally.
    rig.pop.Box("pop2").password = "pw";
    rig->RetrieveMail();
    EXPECT_EQ(rig->center.Count(), 2u);
}

TEST(Deletion, SkipOneOrCancelAllDuringAnAccountKeepItsMessagesNextAccountGoesOn) {
    for (bool cancel : {false, true}) {
        CycleRig rig(Boxes{{"[90] a", "[90] b", "[90] c"}, {"[90] d"}});
        rig->RetrieveMail();
        rig.pop.beforeDelete = [&](int number) {
            if (number == 3 && rig.accounts.active >= 0 && rig.pop.Connected()) {
                if (cancel)
                    rig->CancelAllClick();
                else
                    rig->SkipOneClick();
                rig.pop.beforeDelete = nullptr;
            }
        };
        rig->btndeleteClick();
        EXPECT_EQ(Subjects(rig, "pop1").size(), 3u) << cancel;
        EXPECT_TRUE(Subjects(rig, "pop2").empty()) << cancel;
        EXPECT_EQ(LogOf(rig), std::string(kHeader) + Line("user2@example.org", "[90] d", 90));
        EXPECT_FALSE(rig->busy);
        EXPECT_TRUE(rig->delivery.cancelAllEnabled && rig->delivery.skipOneEnabled);
    }
}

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
    rig.pop.beforeConnect = [&](const std::string& host) {
        if (host != "pop2") return;
        // Events run while the next account connects: F5, a timer tick, Shift+Del.
        rig->RetrieveMail();
        rig->Timer1Timer();
        rig->btndeleteClick();
    };
    rig->btndeleteClick();
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(Subjects(rig, "pop1").size(), 2u);
    EXPECT_TRUE(Subjects(rig, "pop2").empty());
    EXPECT_FALSE(rig->busy);
    EXPECT_FALSE(rig->deleting);
}

TEST(Deletion, ClearMQE) {
    CycleRig rig;
    EXPECT_TRUE(Quarantined(rig).empty());
    rig->tlbtnClearMQEClick();
    EXPECT_EQ(rig.prompt.Count(), 0u) << "nothing to ask about an empty folder";

    fs::create_directories(rig->quarantineFolder);
    for (int i = 0; i < 5; ++i) WriteFile(rig->quarantineFolder + std::to_string(i) + ".eml", "x");
    WriteFile(rig->quarantineFolder + "keep.txt", "x");
    rig.prompt.answers = {Answer::No};
    rig->tlbtnClearMQEClick();
    EXPECT_EQ(rig.prompt.shown[0].text,
              "Your Quarantine Folder has 5 items stored.\rDo you wish to delete them all?");
    EXPECT_EQ(Quarantined(rig).size(), 6u);

    rig.desktop.bouncingCenterShown = true;
    rig->tlbtnClearMQEClick();
    EXPECT_EQ(rig.prompt.shown.back().text, "5 messages deleted! Rebuilding bouncing list...");
    EXPECT_EQ(Quarantined(rig), (StringList{"keep.txt"}));
    EXPECT_EQ(rig.desktop.events.back(), "load bouncers");
}

TEST(Deletion, QuarantineCountAtStartUp) {
    for (int files : {250, 251}) {
        CycleRig rig;
        fs::create_directories(rig->quarantineFolder);
        for (int i = 0; i < files; ++i)
            WriteFile(rig->quarantineFolder + std::to_string(i) + ".eml", "x");
        rig.prompt.answers = {Answer::No};
        rig->QuarantineCountCheck();
        EXPECT_EQ(rig.prompt.Count("yesno"), files > 250 ? 1u : 0u);
    }
}

}  // namespace
}  // namespace orvel
