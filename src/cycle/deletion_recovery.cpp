/*
 * At start-up, settles the deletions an earlier run left in journals. It loads the log, or starts
 * one holding only the header when the file is missing. TakeOverJournals appends the settled
 * journals' lines, and only a successful save lets those journals be discarded. It returns notices
 * for a log that could not be written or read and for journals still awaiting their server, after
 * removing stray temporaries in both folders.
 */
#include "cycle/deletion_recovery.hpp"

#include "cycle/deletion_journal.hpp"
#include "cycle/deletion_log.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

StringList SettleInterruptedDeletions(const std::string& appPath,
                                      const std::string& quarantineFolder) {
    const std::string logPath = appPath + kDeletionLogName;
    DeletionLog log;
    FileError error;
    bool haveLog = log.Load(logPath, &error);
    if (!haveLog && error.Missing()) {
        log.Reset();
        haveLog = true;
    }
    const std::size_t linesBefore = log.lines.size();
    AdoptedJournals adopted = TakeOverJournals(appPath, haveLog ? &log.lines : nullptr);
    StringList notices = std::move(adopted.notices);

    // An unchanged line count means no journal added anything, so the save is skipped.
    if (log.lines.size() == linesBefore || log.Save(logPath)) {
        for (auto& j : adopted.settled) j->Discard();
    } else {
        // The journals stay: the next start adds what this one could not.
        notices.push_back("The deletion log could not be written: " + logPath);
    }
    // An unreadable log was passed to TakeOverJournals as null. Journal files beyond the
    // unanswered ones are those left waiting for the log.
    if (!haveLog && JournalFiles(appPath).size() > adopted.unanswered.size())
        notices.push_back("The deletion log cannot be read: " + logPath + " (" + error.Text() +
                          "); interrupted deletions wait until it can.");
    for (const auto& j : adopted.unanswered) notices.push_back(UnansweredNotice(j->batch()));

    RemoveStrayTemporaries(appPath);
    RemoveStrayTemporaries(quarantineFolder);
    return notices;
}

}  // namespace orvel
