// The deletion log and the server agree whatever happens around QUIT: a
// refused or lost answer, a kill between DELE and QUIT, a kill before the
// log is saved. Each case ends with the log listing exactly what the server
// removed, excerpts only of those, and no journal or temporary left over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cycle/deletion_journal.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/deletion_recovery.hpp"
#include "fakes.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::CycleRig;
using test::FreshFolder;
using test::JournalsIn;
using test::kLogHeader;
using test::LogLine;
using test::LogOf;
using test::Quarantined;
using test::ReadFile;
using test::Subjects;
using test::WriteFile;
using Boxes = std::vector<StringList>;
using QuitFault = test::FakePop::QuitFault;

// The program dies: nothing below the throw runs, no destructor of the
// program's own catches it.
struct Killed {};

// The log a run should leave: the header and a line per subject of user1.
std::string LogWith(const StringList& subjects) {
    // kLogHeader and each LogLine carry their own CR LF, so the concatenation equals the file's
    // exact bytes.
    std::string log = kLogHeader;
    for (const std::string& s : subjects) log += LogLine("user1@example.org", s);
    return log;
}

StringList Temporaries(CycleRig& rig) {
    StringList found;
    // The error_code form turns a missing folder into an end iterator instead of an exception. A
    // name counts when it contains ".tmp-" anywhere.
    for (const std::string& folder : {rig.appPath, rig.quarantineFolder}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().filename().string().find(".tmp-") != std::string::npos)
                found.push_back(e.path().string());
    }
    return found;
}

// Every deletion is settled: no journal waits, no temporary is left.
void ExpectNothingLeftOver(CycleRig& rig) {
    EXPECT_TRUE(JournalsIn(rig).empty());
    EXPECT_TRUE(Temporaries(rig).empty());
}

// A writer that dies in the middle of a write once `armed` is set: the
// temporary keeps half its bytes, and the kernel closes the file.
ByteWriter DyingWriter(const bool& armed) {
    // armed is read by reference at each call, so a test can set it after the writer is installed.
    // Once set, the call writes half the bytes (0 of 1), closes the descriptor and throws, leaving
    // a torn temporary.
    return [&armed](int fd, const char* data, std::size_t n) -> ssize_t {
        if (!armed) return ::write(fd, data, n);
        ::write(fd, data, n / 2);
        ::close(fd);
        throw Killed{};
    };
}

void RunDeletionUntilKilled(CycleRig& rig) {
    try {
        // This call must throw Killed. DropSession then ends the fake session without QUIT, so the
        // server keeps every message, as it would when a client dies.
        rig->btndeleteClick();
        ADD_FAILURE() << "the pass was expected to be killed";
    } catch (const Killed&) {
        rig.pop.DropSession();
    }
}

// ------------------------------------------------------------ the journal file

TEST(DeletionJournal, RecordsKeepHostileFieldsAndATornLastRecordIsDropped) {
    const std::string dir = FreshFolder("journal");
    // The literal holds 9 characters, so the length 10 also takes in its closing NUL. The field
    // thus contains tab, backslash, CR LF and two NULs.
    const std::string weird = std::string("a\tb\\n\r\n\0z", 10);
    std::string path;
    {
        std::string error;
        // The block scope destroys j before the torn byte is appended. Adopt then succeeds, unlike
        // in the next test, where the journal object is still alive.
        auto j =
            DeletionJournal::Begin(dir, {"me\t@x", "pop.example:995", weird, true, {}, {}}, &error);
        ASSERT_TRUE(j) << error;
        path = j->path();
        const auto first = j->AddMessage(4, weird, "line\twith\ttabs");
        const auto second = j->AddMessage(5, "uidl-2", "other");
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(j->AddFile(*first, dir + weird + "-4.eml"));
        EXPECT_TRUE(j->AddFile(*second, dir + "x-5.eml"));
        EXPECT_TRUE(j->AddFile(*second, dir + "ERRATUM-5.eml"));
        // x-5.eml is added and then dropped, so only ERRATUM-5.eml stays with the second message.
        // Keep marks that message as not deleted.
        EXPECT_TRUE(j->DropFile(*second, dir + "x-5.eml"));
        EXPECT_TRUE(j->Keep(*second));
        EXPECT_TRUE(j->QuitSending());
    }
    // A crash while the confirmation was being written.
    std::ofstream(path, std::ios::app) << "C";

    std::string error;
    auto j = DeletionJournal::Adopt(path, &error);
    ASSERT_TRUE(j) << error;
    const JournalBatch& b = j->batch();
    EXPECT_EQ(b.account, "me\t@x");
    EXPECT_EQ(b.user, weird);
    EXPECT_TRUE(b.writeLog);
    // The lone appended "C" is an incomplete record. It is discarded, so QUIT counts as sent but
    // not confirmed.
    EXPECT_EQ(b.quit, QuitState::Sent) << "the torn confirmation does not count";
    ASSERT_EQ(b.entries.size(), 2u);
    EXPECT_EQ(b.entries[0].n, 4u);
    EXPECT_EQ(b.entries[0].uidl, weird);
    EXPECT_EQ(b.entries[0].logLine, "line\twith\ttabs");
    EXPECT_EQ(b.entries[0].files, StringList{dir + weird + "-4.eml"});
    EXPECT_FALSE(b.entries[0].kept);
    EXPECT_EQ(b.entries[1].files, StringList{dir + "ERRATUM-5.eml"});
    EXPECT_TRUE(b.entries[1].kept);
    // Two entries minus the kept one leave 1 pending.
    EXPECT_EQ(b.Pending(), 1u);
    EXPECT_FALSE(j->Intact()) << "nothing may be appended to a torn record";
    EXPECT_FALSE(j->QuitConfirmed());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 07777 strips the file-type bits, leaving only the permission bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(DeletionJournal, ALiveJournalIsNotTakenOverAndAForeignOneIsLeftAlone) {
    const std::string dir = FreshFolder("journal");
    std::string error;
    auto live = DeletionJournal::Begin(dir, {"me@x", "pop", "me", true, {}, {}}, &error);
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->AddMessage(1, "u1", "line"));
    // A journal still held by a live DeletionJournal is refused with an empty error: being in use
    // is not a failure.
    EXPECT_FALSE(DeletionJournal::Adopt(live->path(), &error));
    EXPECT_EQ(error, "") << "held by a live process: not an error";
    const std::string foreign = dir + "deletion-abcdef.journal";
    WriteFile(foreign, "something else\n");

    StringList log = {"header"};
    // The foreign file matches the journal naming but not its content. It is reported in notices
    // and left byte for byte, the live journal is skipped, and the log gains nothing.
    const AdoptedJournals adopted = TakeOverJournals(dir, &log);
    EXPECT_TRUE(adopted.settled.empty());
    EXPECT_TRUE(adopted.unanswered.empty());
    EXPECT_EQ(adopted.notices, StringList{"The deletion journal " + foreign +
                                          " cannot be read (not a deletion journal of this "
                                          "program); it is left as it is."});
    EXPECT_EQ(ReadFile(foreign), "something else\n");
    EXPECT_TRUE(fs::exists(live->path()));
    EXPECT_EQ(log, StringList{"header"});
}

TEST(DeletionJournal, SettlingRenumbersExcerptsAndNeverAddsALineTwice) {
    const std::string dir = FreshFolder("settle");
    for (const char* f : {"a-3.eml", "b-4.eml", "ERRATUM-5.eml", "kept-6.eml"})
        WriteFile(dir + f, f);
    JournalBatch b;
    b.entries = {{3, "ua", "line a", {dir + "a-3.eml"}, false},
                 {4, "ub", "line b", {dir + "b-4.eml"}, false},
                 {5, "uc", "line c", {dir + "ERRATUM-5.eml"}, false},
                 {6, "ud", "line d", {dir + "kept-6.eml"}, true}};
    // The log was saved with line a before the run died; b is not gone from the server.
    StringList log = {"h", "1", "2", "line a"};
    std::vector<std::pair<std::string, std::size_t>> committed;
    // The predicate says whether the server removed an entry, so ub counts as still there. "line
    // a" is already in the log and is not added again, which gives count 2 for a and c.
    const int count = SettleBatch(
        b, [](const JournalEntry& e) { return e.uidl != "ub"; }, &log,
        [&](const JournalEntry& e, std::size_t n) { committed.emplace_back(e.uidl, n); });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(log, (StringList{"h", "1", "2", "line a", "line c"}));
    // The number given is the line's position in the log after the header: "line a" is 3rd and
    // "line c" lands 4th.
    EXPECT_EQ(committed, (std::vector<std::pair<std::string, std::size_t>>{{"ua", 3}, {"uc", 4}}));
    StringList names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // ERRATUM-5.eml is renamed to -4 to match. b's excerpt goes because the message stayed on the
    // server, and kept-6.eml goes with the kept entry.
    EXPECT_EQ(names, (StringList{"ERRATUM-4.eml", "a-3.eml"}));
}

// ------------------------------------------------------------ around QUIT

TEST(DeletionJournal, AnUnconfirmedQuitIsSettledByAskingTheServerAgain) {
    struct Case {
        QuitFault fault;
        int removes;
        StringList gone;  // in the order the log lists them
    } cases[] = {
        {QuitFault::Refused, 0, {}},
        {QuitFault::RefusedAfterSome, 1, {"[90] a"}},
        {QuitFault::LostBeforeServer, 0, {}},
        {QuitFault::LostAfterServer, 0, {"[90] c", "[90] b", "[90] a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // pop1 holds a=1, keep=2, b=3, c=4, so three DELEs go out. RefusedAfterSome with 1 removes
        // only a, and LostAfterServer removes all three. The log lists them from the highest
        // number down.
        CycleRig rig(Boxes{{"[90] a", "[10] keep", "[90] b", "[90] c"}, {"[90] d"}});
        rig.pop.Box("pop1").quitFault = c.fault;
        rig.pop.Box("pop1").quitRemoves = c.removes;
        rig->RetrieveMail();
        rig->btndeleteClick();

        StringList left = {"[90] a", "[10] keep", "[90] b", "[90] c"};
        // Removing each gone subject gives what the server should still hold.
        for (const std::string& g : c.gone) left.erase(std::find(left.begin(), left.end(), g));
        EXPECT_EQ(Subjects(rig, "pop1"), left);
        EXPECT_TRUE(Subjects(rig, "pop2").empty()) << "the next account goes on";
        const std::size_t k = c.gone.size();
        EXPECT_EQ(LogOf(rig), LogWith(c.gone) + LogLine("user2@example.org", "[90] d"));
        StringList excerpts;
        // Excerpts are numbered by position in the log. For LostAfterServer: c-1, b-2, a-3, and
        // pop2's d-4.
        for (std::size_t i = 0; i < k; ++i)
            excerpts.push_back(c.gone[i] + "-" + std::to_string(i + 1) + ".eml");
        excerpts.push_back("[90] d-" + std::to_string(k + 1) + ".eml");
        std::sort(excerpts.begin(), excerpts.end());
        EXPECT_EQ(Quarantined(rig), excerpts);
        // One report row per logged deletion, that is, the k from pop1 plus d.
        EXPECT_EQ(rig->deletionReportRows().size(), k + 1);
        EXPECT_EQ(rig.views.Texts(1).back(), std::to_string(k + 1) + " msg(s) effectively deleted");
        EXPECT_EQ(rig.prompt.shown.back().text,
                  "The server of user1@example.org did not confirm the deletion; asked again, it "
                  "had removed " +
                      std::to_string(k) + " of 3 message(s).");
        ExpectNothingLeftOver(rig);
    }
}

TEST(DeletionJournal, AServerThatCannotBeAskedAgainIsAskedAtTheNextPass) {
    for (QuitFault fault : {QuitFault::LostAfterServer, QuitFault::LostBeforeServer}) {
        const bool removed = fault == QuitFault::LostAfterServer;
        SCOPED_TRACE(removed);
        // pop2 holds a=1, keep=2, b=3. After QUIT, refusing connections makes the reconnect that
        // would ask again fail, and the hook is cleared afterwards so later passes can connect.
        CycleRig rig(Boxes{{}, {"[90] a", "[10] keep", "[90] b"}});
        rig->RetrieveMail();
        rig.pop.Box("pop2").quitFault = fault;
        rig.pop.afterQuit = [&] { rig.pop.Box("pop2").refuseConnect = true; };
        rig->btndeleteClick();
        rig.pop.afterQuit = nullptr;
        EXPECT_EQ(rig.views.Texts(1).back(), "0 msg(s) effectively deleted");
        const std::string waiting =
            "2 deletion(s) on user2@example.org wait for the server's answer to QUIT; the next "
            "\"Delete Spam\" on that account asks the server and completes the deletion log.";
        EXPECT_EQ(rig.prompt.shown.back().text, waiting);
        EXPECT_EQ(LogOf(rig), kLogHeader);
        EXPECT_EQ(JournalsIn(rig).size(), 1u);
        // Out of the way of the names the next deletions take.
        EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-2.eml.pending", "[90] b-1.eml.pending"}));

        // A restart cannot settle it without the server.
        EXPECT_EQ(SettleInterruptedDeletions(rig.appPath, rig.quarantineFolder),
                  StringList{waiting});
        EXPECT_EQ(JournalsIn(rig).size(), 1u);

        // Meanwhile the same spam is deleted from the other account.
        rig.pop.Put("pop1", "[90] b", 2000, "other@example.org");
        rig->RetrieveMail();
        rig->btndeleteClick();
        EXPECT_TRUE(Subjects(rig, "pop1").empty());
        // A pass on pop1 leaves pop2's journal alone.
        EXPECT_EQ(JournalsIn(rig).size(), 1u);

        // The server is back. What it still holds is judged again and, still
        // spam, deleted anew; what it removed enters the log once.
        rig.pop.Box("pop2").refuseConnect = false;
        rig->RetrieveMail();
        rig->btndeleteClick();
        EXPECT_EQ(Subjects(rig, "pop2"), StringList{"[10] keep"});
        EXPECT_EQ(LogOf(rig), std::string(kLogHeader) +
                                  LogLine("user1@example.org", "[90] b", "other@example.org") +
                                  LogLine("user2@example.org", "[90] b") +
                                  LogLine("user2@example.org", "[90] a"));
        // pop1's b took number 1. Settling pop2's journal then numbers b and a after it, as 2 and
        // 3.
        EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-3.eml", "[90] b-1.eml", "[90] b-2.eml"}));
        EXPECT_NE(ReadFile(rig.quarantineFolder + "[90] b-1.eml").find("From: other@example.org"),
                  std::string::npos);
        // With LostAfterServer the messages were already gone and enter the log from the journal,
        // so this pass deletes 0. With LostBeforeServer they were still on the server and are
        // deleted anew, so it deletes 2.
        EXPECT_EQ(rig.views.Texts(1).back(),
                  std::string(removed ? "0" : "2") + " msg(s) effectively deleted");
        ExpectNothingLeftOver(rig);
    }
}

// ------------------------------------------------------------ killed

TEST(DeletionJournal, AKillBeforeQuitIsRolledBackAtTheNextStart) {
    for (bool inExcerpt : {false, true}) {
        SCOPED_TRACE(inExcerpt);
        CycleRig rig(Boxes{{"[90] a", "[90] b", "[90] c"}});
        bool dying = false;
        rig.writer = DyingWriter(dying);
        // Killed as the second message's DELE goes out, or while its excerpt
        // is being written.
        rig.pop.beforeDelete = [&](int number) {
            // Arming at the first delete makes the next write, the excerpt, die halfway. Otherwise
            // the kill comes as the second DELE goes out.
            if (inExcerpt)
                dying = true;
            else if (number == 2)
                throw Killed{};
        };
        rig->RetrieveMail();
        RunDeletionUntilKilled(rig);
        EXPECT_EQ(JournalsIn(rig).size(), 1u);
        EXPECT_FALSE(Quarantined(rig).empty());
        // Only the kill inside an excerpt write leaves a torn temporary; the kill at DELE falls
        // between writes.
        EXPECT_EQ(Temporaries(rig).size(), inExcerpt ? 1u : 0u);

        const StringList notices = SettleInterruptedDeletions(rig.appPath, rig.quarantineFolder);
        EXPECT_EQ(notices, StringList{"A deletion on user1@example.org was interrupted before the "
                                      "server was told: its 2 message(s) stay on the server."});
        EXPECT_EQ(Subjects(rig, "pop1").size(), 3u);
        // "" means no log file exists at all.
        EXPECT_EQ(LogOf(rig), "") << "nothing was deleted, so nothing is logged";
        EXPECT_TRUE(Quarantined(rig).empty());
        ExpectNothingLeftOver(rig);
    }
}

TEST(DeletionJournal, AKillAfterQuitIsCompletedAtTheNextStartOrPass) {
    for (bool inLogSave : {true, false}) {
        SCOPED_TRACE(inLogSave);
        CycleRig rig(Boxes{{"[90] a", "[10] keep", "[90] b"}});
        rig->RetrieveMail();
        bool quitDone = false;
        rig.writer = DyingWriter(quitDone);
        // The writer is armed once the server has acted on QUIT. With inLogSave, the next write
        // (the log save) dies halfway. Otherwise the throw comes before the +OK is read, so the
        // journal holds only that QUIT was sent.
        rig.pop.afterQuit = [&] {
            quitDone = true;
            if (!inLogSave) throw Killed{};  // before the answer is even read
        };
        RunDeletionUntilKilled(rig);
        rig.pop.afterQuit = nullptr;
        // quitDone stays true, so the dying writer must be removed before any later write.
        rig.writer = {};
        // Both spam messages, numbers 1 and 3, are already gone from the server in either case.
        ASSERT_EQ(Subjects(rig, "pop1"), StringList{"[10] keep"});
        EXPECT_EQ(LogOf(rig), "");
        EXPECT_EQ(Temporaries(rig).size(), inLogSave ? 1u : 0u);

        const StringList notices = SettleInterruptedDeletions(rig.appPath, rig.quarantineFolder);
        if (inLogSave) {
            // The server's +OK was recorded: the start completes the log.
            EXPECT_EQ(notices, StringList{"A deletion on user1@example.org was interrupted after "
                                          "the server removed 2 message(s); the deletion log now "
                                          "lists them."});
        } else {
            // Only the server can tell; the next pass on the account asks it.
            EXPECT_EQ(JournalsIn(rig).size(), 1u);
            EXPECT_EQ(LogOf(rig), "");
            EXPECT_EQ(Quarantined(rig),
                      (StringList{"[90] a-2.eml.pending", "[90] b-1.eml.pending"}));
            rig->RetrieveMail();
            rig->btndeleteClick();
        }
        // b, the higher number, comes first, and the excerpts take the matching positions b-1 and
        // a-2.
        EXPECT_EQ(LogOf(rig), LogWith({"[90] b", "[90] a"}));
        EXPECT_EQ(Quarantined(rig), (StringList{"[90] a-2.eml", "[90] b-1.eml"}));
        ExpectNothingLeftOver(rig);

        // Settling again changes nothing.
        EXPECT_TRUE(SettleInterruptedDeletions(rig.appPath, rig.quarantineFolder).empty());
        EXPECT_EQ(LogOf(rig), LogWith({"[90] b", "[90] a"}));
    }
}

}  // namespace
}  // namespace orvel
