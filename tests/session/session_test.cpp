// The start and the exit of a session: what each kind of program loads,
// consumes and saves, and the exit asked for while a check runs.
#include "session/session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "config/autostart.hpp"
#include "config/options_io.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/live_session.hpp"
#include "cycle/live_support.hpp"
#include "platform/mail_copies.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

bool Holds(const StringList& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// A program folder with the installed lists, a fresh store and quarantine.
struct Folders {
    SessionPaths paths;
    Folders() {
        // Passwords stay in the store: no desktop keyring is asked.
        setenv("ORVEL_KEYRING", "off", 1);
        paths.appPath = test::FreshFolder("app");
        paths.quarantineFolder = test::FreshFolder("quarantine");
        paths.storePath = test::FreshFolder("store") + "store.sqlite";
        paths.mailCopyFolder = test::FreshFolder("copies");
        test::CopyListFiles(paths.appPath);
    }
};

struct Services {
    ScriptedPrompt prompt;
    NullEventPump pump;
    SystemClock clock;
    SessionServices Get() { return {prompt, pump, clock}; }
};

TEST(Session, EachKindOfProgramTreatsMergeFilesAndMissingSettingsItsOwnWay) {
    struct Case {
        SessionKind kind;
        bool mergeFileStays;
        bool absentValuesWrittenAtOnce;
        bool autostartEntryStays;
        bool mailCopiesStay;
    };
    for (const Case c : {Case{SessionKind::Desktop, false, false, false, false},
                         Case{SessionKind::CommandLine, true, true, true, true}}) {
        SCOPED_TRACE(c.kind == SessionKind::Desktop ? "orvel" : "orvel-check");
        Folders f;
        test::WriteFile(f.paths.appPath + "AddTect.orvel", "friend@example.org\r\n");
        ASSERT_TRUE(config::WriteAutostartEntry("/usr/bin/orvel"));
        // A copy the last run handed to the mail client, and a file of the
        // user's that only looks alike.
        const std::optional<std::string> copy = WriteMailCopy(f.paths.mailCopyFolder, "x\r\n");
        ASSERT_TRUE(copy);
        test::WriteFile(f.paths.mailCopyFolder + "notes.eml", "mine");
        Services s;
        {
            Session session(c.kind, s.Get(), f.paths);
            const StartUpReport r = session.StartUp({.accounts = false});
            EXPECT_TRUE(r.storeOpened) << r.storeError;
            EXPECT_TRUE(r.listProblems.empty());
            EXPECT_TRUE(Holds(session.lists().Overtect(), "friend@example.org"));
            EXPECT_EQ(fs::exists(f.paths.appPath + "AddTect.orvel"), c.mergeFileStays);
            EXPECT_EQ(fs::exists(config::AutostartEntryPath()), c.autostartEntryStays);
            // orvel's last run is over; orvel-check may run beside a live one.
            EXPECT_EQ(fs::exists(*copy), c.mailCopiesStay);
            EXPECT_TRUE(fs::exists(f.paths.mailCopyFolder + "notes.eml"));
            // An empty store: the user hears of it once, either way.
            EXPECT_EQ(s.prompt.Count("message"), 1u);
        }
        // What the store holds after the start, before any exit.
        auto store = store::SettingsStore::Open(f.paths.storePath);
        ASSERT_TRUE(store);
        config::Options reread;
        EXPECT_EQ(config::ReadTopics(*store, reread).Complete(), c.absentValuesWrittenAtOnce);
    }
}

// orvel's exit saves what the next start reads; orvel-check's saves nothing.
TEST(Session, OnlyTheDesktopExitSavesWhatTheNextStartReads) {
    for (const SessionKind kind : {SessionKind::Desktop, SessionKind::CommandLine}) {
        const bool saves = kind == SessionKind::Desktop;
        SCOPED_TRACE(saves ? "orvel" : "orvel-check");
        Folders f;
        Services s;
        {
            Session session(kind, s.Get(), f.paths);
            session.StartUp();
            session.options().settings.time_bar = 17;
            session.lists().AddFromTextBox(PersonalList::Forbidden, "cheap watches");
            const ExitReport exit = session.Exit();
            EXPECT_TRUE(exit.Saved()) << JoinLines(exit.failedSteps);
        }
        Services again;
        Session next(kind, again.Get(), f.paths);
        next.StartUp();
        EXPECT_EQ(next.options().settings.time_bar == 17, saves);
        EXPECT_EQ(Holds(next.lists().Forbidden(), "cheap watches"), saves);
        // Every setting is in the store by now, whoever wrote it.
        EXPECT_EQ(again.prompt.Count("message"), 0u);
    }
}

TEST(Session, AStoreThatCannotBeOpenedIsSaidAndTheExitSaysItSavedNothing) {
    Folders f;
    test::WriteFile(f.paths.storePath, "not a settings store, just some bytes");
    Services s;
    Session session(SessionKind::Desktop, s.Get(), f.paths);
    const StartUpReport r = session.StartUp();
    EXPECT_FALSE(r.storeOpened);
    EXPECT_FALSE(r.storeError.empty());
    const ExitReport exit = session.Exit();
    EXPECT_FALSE(exit.Saved());
    EXPECT_TRUE(Holds(exit.failedSteps, "settings store"));
    // The lists were still saved where they belong.
    EXPECT_FALSE(Holds(exit.failedSteps, "personal lists"));
}

// A bounce queue that ran once: one row for the bouncing report.
class OneRunBounce : public BouncePort {
  public:
    StringList rows = {
        "<TR><TD>me@home.example</TD><TD>spam@example.com</TD><TD>Bouncer sent "
        "off</TD></TR>"};
    StringList TakeReportRows() override { return std::exchange(rows, {}); }
};

// The bouncing report is written and opened before the settings are saved;
// a report that cannot be written is told with its reason and the settings
// are saved all the same.
TEST(Session, TheExitWritesTheReportsAndAFailedReportNeverStopsTheSave) {
    for (const bool quarantineExists : {true, false}) {
        SCOPED_TRACE(quarantineExists ? "quarantine folder" : "no quarantine folder");
        Folders f;
        if (!quarantineExists) fs::remove_all(f.paths.quarantineFolder);
        Services s;
        StringList opened;
        {
            Session session(SessionKind::Desktop, s.Get(), f.paths);
            session.StartUp();
            session.SetFileOpener([&](const std::string& p) { opened.push_back(p); });
            test::RecordingViews views;
            OneRunBounce bounce;
            session.StartCycle(views.Views(), bounce);
            session.options().settings.time_bar = 17;
            const ExitReport exit = session.Exit();
            EXPECT_TRUE(bounce.rows.empty()) << "the rows are released at exit";
            if (quarantineExists) {
                EXPECT_TRUE(exit.Saved()) << JoinLines(exit.failedSteps);
                ASSERT_EQ(opened.size(), 1u);
                EXPECT_TRUE(opened[0].starts_with(f.paths.quarantineFolder +
                                                  "Brennix' Orvel Bouncing Report  "));
                EXPECT_NE(test::ReadFile(opened[0]).find("spam@example.com"), std::string::npos);
                // No deletion ran: no deletion report.
                EXPECT_EQ(std::distance(fs::directory_iterator(f.paths.quarantineFolder),
                                        fs::directory_iterator()),
                          1);
            } else {
                EXPECT_TRUE(opened.empty());
                EXPECT_TRUE(Holds(exit.failedSteps, "bouncing report"));
                ASSERT_EQ(exit.reportErrors.size(), 1u);
                EXPECT_NE(exit.reportErrors[0].find(f.paths.quarantineFolder), std::string::npos);
                EXPECT_FALSE(fs::exists(f.paths.quarantineFolder));
            }
            EXPECT_FALSE(Holds(exit.failedSteps, "settings"));
        }
        Services again;
        Session next(SessionKind::Desktop, again.Get(), f.paths);
        next.StartUp();
        EXPECT_EQ(next.options().settings.time_bar, 17);
    }
}

// Exit while a check runs only brings the delivery window forward, however
// often it is asked: nothing is saved from inside the run's network
// exchange, and the check goes on. Once it has returned, the exit saves.
TEST(Session, ExitDuringACheckSavesNothingUntilTheCheckHasReturned) {
    const test::DovecotServer* server = test::LiveServer();
    if (!server) return;
    Session* running = nullptr;
    std::vector<ExitReport> exits;
    bool broughtForward = false;
    CallbackEventPump pump([&] {
        if (!running || !running->cycle() || !running->cycle()->busy() || exits.size() >= 2) return;
        CheckCycle& c = *running->cycle();
        if (exits.empty()) {
            // The user had hidden the delivery window before asking to exit.
            c.HideDelivery();
            exits.push_back(running->Exit());
            broughtForward = c.delivery().visible();
        } else {
            exits.push_back(running->Exit());
        }
    });
    test::LiveSession live(*server, {{5, 0}}, pump, "session");
    running = &live.session;
    live.cycle().RetrieveMail();

    ASSERT_EQ(exits.size(), 2u);
    EXPECT_TRUE(exits[0].deferred);
    EXPECT_TRUE(broughtForward);
    EXPECT_TRUE(exits[1].deferred);
    config::Options reread;
    EXPECT_FALSE(
        config::ReadTopics(*store::SettingsStore::Open(live.session.paths().storePath), reread)
            .Complete())
        << "nothing saved during the check";
    // The deferred exits did not stop the check.
    EXPECT_EQ(live.cycle().center().Count(), 5u);
    const ExitReport after = live.session.Exit();
    EXPECT_TRUE(after.Saved()) << JoinLines(after.failedSteps);
}

}  // namespace
}  // namespace orvel
