// The deletion journal: what one account's deletions are about to do,
// written down before it is done.
//
// A POP3 server removes the messages marked with DELE only when the session
// ends with QUIT, and its "+OK" is the only proof that it did. Between the
// first DELE and that answer the program can be killed, the connection can
// drop, or the server can refuse; the deletion log and the quarantine must
// still end up saying exactly what the server removed. So each visit of an
// account that deletes keeps a journal file in the program folder:
//
//   B  the mailbox (account, post office, user) and whether the log is kept
//   M  a message about to be deleted: its log line and the line's number
//   F  an excerpt about to be written for message i (counted from 0 in the
//      order of the M records); N: that excerpt was not written
//   K  message i stays on the server (its delete was refused or not sent)
//   Q  QUIT is about to be sent
//   C  the server confirmed QUIT: every message not kept is gone
//
// Each record is on disk before the step it announces. The journal is
// removed once its outcome is in the log (or rolled back); one left behind
// tells the next run what to settle: no Q, nothing was deleted; C, every
// message not kept was; Q alone, only the server knows, and the next
// deletion pass on that mailbox asks it (UIDL) before deleting anything.
//
// A journal is locked by the process that writes or settles it, so a second
// instance never settles a live one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text.hpp"

namespace orvel {

struct JournalEntry {
    std::size_t n = 0;  // the log line's position when it was written; the excerpt's number
    std::string uidl;
    std::string logLine;
    StringList files;   // excerpts that may exist for it
    bool kept = false;  // the server keeps it
};

enum class QuitState { NotSent, Sent, Confirmed };

struct JournalBatch {
    std::string account;  // the account's address, for the user's messages
    std::string postOffice, user;
    bool writeLog = true;
    std::vector<JournalEntry> entries;
    QuitState quit = QuitState::NotSent;

    bool SameMailbox(const std::string& postOffice, const std::string& user) const;
    // Entries whose delete the server was asked to carry out.
    std::size_t Pending() const;
};

class DeletionJournal {
  public:
    // Starts a journal for `head`'s mailbox in a new file of `folder`;
    // nullptr with the reason in `error` when it cannot be written.
    static std::unique_ptr<DeletionJournal> Begin(const std::string& folder,
                                                  const JournalBatch& head, std::string* error);
    // Takes over a journal an earlier run left; nullptr when another live
    // process holds it or it is already settled (`error` empty), or when it
    // cannot be read (the reason in `error`; the file is left alone).
    static std::unique_ptr<DeletionJournal> Adopt(const std::string& path, std::string* error);

    DeletionJournal(const DeletionJournal&) = delete;
    DeletionJournal& operator=(const DeletionJournal&) = delete;
    // Closes the file and releases the lock; the file stays.
    ~DeletionJournal();

    const JournalBatch& batch() const { return batch_; }
    const std::string& path() const { return path_; }
    // Every record was written: the file tells the whole story.
    bool Intact() const { return intact_; }

    // Each record is on disk (flushed) when these succeed. After one failure
    // the journal writes nothing more (the in-memory batch stays true).
    // AddMessage gives the entry's index, which the others take.
    std::optional<std::size_t> AddMessage(std::size_t n, const std::string& uidl,
                                          const std::string& logLine);
    bool AddFile(std::size_t index, const std::string& file);
    bool DropFile(std::size_t index, const std::string& file);
    bool Keep(std::size_t index);
    bool QuitSending();
    bool QuitConfirmed();
    // Removes the excerpts of entry `index` (its delete will not happen),
    // so that the next message may take their names.
    void DropFiles(std::size_t index);
    // A batch whose QUIT went unanswered waits, maybe for days; meanwhile
    // the log's next numbers, and so its excerpts' names, go to other
    // deletions. Its excerpts step aside under a name no excerpt takes
    // (+ ".pending", outside the quarantine's "*.eml") until it is settled.
    void ParkExcerpts();
    // The batch is settled: the file goes.
    void Discard();

  private:
    DeletionJournal(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    bool Append(const StringList& fields);

    std::string path_;
    int fd_ = -1;
    bool intact_ = true;
    JournalBatch batch_;
};

// The journal files of `folder`, sorted by name.
StringList JournalFiles(const std::string& folder);

// Settles a batch: each entry that `deleted` says is gone from the server
// gets its line appended to `logLines` (when given) and its excerpt renamed
// to the number that line gets; `onCommitted(entry, n)` is told each. The
// excerpts of the other entries are removed. A line already at its place in
// the log (a settlement cut short after the log was saved) is not added
// again. Returns the number of entries committed.
int SettleBatch(const JournalBatch& batch, const std::function<bool(const JournalEntry&)>& deleted,
                StringList* logLines,
                const std::function<void(const JournalEntry&, std::size_t)>& onCommitted = {});

// The journals an earlier run left in a folder, taken over (locked).
struct AdoptedJournals {
    // Their outcome is in the log lines: discard them once those are saved.
    std::vector<std::unique_ptr<DeletionJournal>> settled;
    // Their QUIT went unanswered: only the server can settle them.
    std::vector<std::unique_ptr<DeletionJournal>> unanswered;
    // What the user should hear about.
    StringList notices;
};

// Takes over the journals of `folder` that no live process holds. Without
// the server: a journal whose QUIT was never sent deleted nothing (its
// excerpts go); one whose QUIT was confirmed deleted all it did not keep
// (its lines go into `logLines`, in the order they were first written).
// Without `logLines` (no log at hand) a confirmed journal that keeps a log is
// left for later.
AdoptedJournals TakeOverJournals(const std::string& folder, StringList* logLines);

// "<k> deletion(s) on <account> wait for the server's answer ...".
std::string UnansweredNotice(const JournalBatch& batch);

}  // namespace orvel
