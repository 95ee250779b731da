/*
 * Keeps, for each account's deletion, a journal file that records each step before it happens, and
 * settles journals that an earlier run left behind. Begin creates and locks a new file and writes
 * its B record. Each AddMessage, AddFile, DropFile, Keep and Quit call then appends one escaped,
 * tab-separated record through Append, which flushes the record before returning and refuses all
 * further records after any failed write. Adopt locks an existing file and parses it with
 * ParseJournal into the same JournalBatch that the writer keeps in memory. TakeOverJournals adopts
 * every journal in a folder and, by its QUIT state, parks it for the server, rolls it back, or
 * commits it to the log lines through SettleBatch; Discard removes a file once its outcome is
 * recorded.
 */
#include "cycle/deletion_journal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/integer.hpp"
#include "cycle/quarantine.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

namespace {

// A journal's name is kPrefix, then kRandomPart random characters, then kSuffix, which is 9 + 6 +
// 8 = 23 characters.
constexpr std::string_view kPrefix = "deletion-";
constexpr std::string_view kSuffix = ".journal";
constexpr std::size_t kRandomPart = 6;  // mkstemp's XXXXXX
// ParkExcerpts appends this to an excerpt's name, and Unparked strips it again.
constexpr std::string_view kParked = ".pending";

// Strips one trailing kParked, so "a.eml.pending" gives "a.eml"; a name without it is returned
// unchanged.
std::string Unparked(const std::string& path) {
    return path.ends_with(kParked) ? path.substr(0, path.size() - kParked.size()) : path;
}

// Fields may hold anything a server or a file name can: a tab, a line end,
// a NUL. They are escaped so that one record stays one line of fields.
std::string Escape(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        // The backslash is escaped as well, so Unescape can tell an escape from a literal: a field
        // holding a, a real tab and b is written as a, backslash, t, b.
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses Escape into out. It returns false on a lone trailing backslash, or on a backslash
// before any character that Escape never writes.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            default:
                return false;
        }
    }
    return true;
}

// Splits on raw tabs, since escaped tabs no longer contain one, and unescapes each piece. A line
// with k tabs yields k + 1 fields, so even an empty line yields one empty field and fields[0]
// always exists.
bool SplitRecord(std::string_view line, StringList& fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        std::string field;
        if (!Unescape(line.substr(start, tab == std::string_view::npos ? tab : tab - start), field))
            return false;
        fields.push_back(std::move(field));
        if (tab == std::string_view::npos) return true;
        start = tab + 1;
    }
}

// Accepts only an unsigned number with no minus sign; on failure, n keeps its previous value.
bool ParseNumber(const std::string& text, std::size_t& n) {
    const std::optional<std::size_t> value = ParseInteger<std::size_t>(text, {.minus = false});
    if (value) n = *value;
    return value.has_value();
}

// Reads the records; false when the file holds something this program did
// not write. A last record without its line end was cut by a crash before
// the step it announced was taken, so it is dropped.
bool ParseJournal(std::string_view text, JournalBatch& batch) {
    StringList fields;
    std::size_t n = 0;
    bool head = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;
        if (!SplitRecord(text.substr(start, end - start), fields)) return false;
        start = end + 1;
        const std::string& kind = fields[0];
        // F, N and K name their message by its index.
        JournalEntry* e = nullptr;
        // e is resolved before kind is checked, using fields[1] as an index. For an M record, n is
        // parsed again below, and only F, N and K use e. An index past the entries read so far
        // leaves e null, and the record is rejected.
        if (head && fields.size() >= 2 && ParseNumber(fields[1], n) && n < batch.entries.size())
            e = &batch.entries[n];
        // The B record must come first and only once; any record before it, or a second B, fails
        // the parse.
        if (kind == "B" && fields.size() == 5 && !head) {
            head = true;
            batch.account = fields[1];
            batch.postOffice = fields[2];
            batch.user = fields[3];
            batch.writeLog = fields[4] == "1";
        } else if (!head) {
            return false;
        } else if (kind == "M" && fields.size() == 4 && ParseNumber(fields[1], n)) {
            // An entry's index is its position in the order of M records, matching the index that
            // AddMessage returned to the writer.
            batch.entries.push_back({n, fields[2], fields[3], {}, false});
        } else if (kind == "F" && fields.size() == 3 && e) {
            e->files.push_back(fields[2]);
        } else if (kind == "N" && fields.size() == 3 && e) {
            // Removes every copy of the name, as DropFile does in memory.
            e->files.erase(std::remove(e->files.begin(), e->files.end(), fields[2]),
                           e->files.end());
        } else if (kind == "K" && fields.size() == 2 && e) {
            e->kept = true;
        } else if (kind == "Q" && fields.size() == 1) {
            batch.quit = QuitState::Sent;
        } else if (kind == "C" && fields.size() == 1) {
            batch.quit = QuitState::Confirmed;
        } else {
            return false;
        }
    }
    return true;
}

// Errors, a missing file among them, are ignored.
void RemoveFile(const std::string& path) {
    // unlink, not remove: a folder that happens to carry the name stays.
    ::unlink(path.c_str());
}

}  // namespace

// The post office is compared without regard to case, the user name exactly.
bool JournalBatch::SameMailbox(const std::string& office, const std::string& userName) const {
    return EqualsNoCase(postOffice, office) && user == userName;
}

// Counts the entries not marked kept.
std::size_t JournalBatch::Pending() const {
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
                                                  [](const JournalEntry& e) { return !e.kept; }));
}

std::unique_ptr<DeletionJournal> DeletionJournal::Begin(const std::string& folder,
                                                        const JournalBatch& head,
                                                        std::string* error) {
    // The folder is joined directly to the name, so it must end with its separator; JournalFiles
    // builds paths the same way. mkostemps replaces the six X's and leaves the 8-character suffix
    // in place.
    std::string name = folder + std::string(kPrefix) + std::string(kRandomPart, 'X');
    name += kSuffix;
    // mkstemp makes it 0600: the journal holds subjects and senders.
    const int fd = ::mkostemps(name.data(), static_cast<int>(kSuffix.size()), O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = FileError{errno}.Text();
        return nullptr;
    }
    // From here j owns fd, so every early return closes it.
    std::unique_ptr<DeletionJournal> j(new DeletionJournal(name, fd));
    ::flock(fd, LOCK_EX | LOCK_NB);
    // The head record and the new folder entry are flushed before the journal is returned; on
    // failure, Discard unlinks the file again.
    if (!j->Append({"B", head.account, head.postOffice, head.user, head.writeLog ? "1" : "0"}) ||
        !SyncParentFolder(name)) {
        // A short write can leave errno at 0; EIO is reported in that case.
        if (error) *error = FileError{errno ? errno : EIO}.Text();
        j->Discard();
        return nullptr;
    }
    // The in-memory head is set only once its record is on disk.
    j->batch_.account = head.account;
    j->batch_.postOffice = head.postOffice;
    j->batch_.user = head.user;
    j->batch_.writeLog = head.writeLog;
    return j;
}

std::unique_ptr<DeletionJournal> DeletionJournal::Adopt(const std::string& path,
                                                        std::string* error) {
    if (error) error->clear();
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps open from waiting on a special
    // file, which the S_ISREG check then rejects.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return nullptr;  // settled meanwhile
        if (error) *error = FileError{errno}.Text();
        return nullptr;
    }
    std::unique_ptr<DeletionJournal> j(new DeletionJournal(path, fd));
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A live process is writing or settling it.
        if (errno != EWOULDBLOCK && error) *error = FileError{errno}.Text();
        return nullptr;
    }
    // Locked after another process settled and removed it: nothing to do.
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) return nullptr;
    std::string text;
    FileError readError;
    if (!S_ISREG(st.st_mode) || !ReadWholeFile(path, text, &readError)) {
        if (error) *error = S_ISREG(st.st_mode) ? readError.Text() : "not a regular file";
        return nullptr;
    }
    if (!ParseJournal(text, j->batch_)) {
        if (error) *error = "not a deletion journal of this program";
        return nullptr;
    }
    // Records appended after a torn one would be read as part of it.
    j->intact_ = text.empty() || text.back() == '\n';
    return j;
}

DeletionJournal::~DeletionJournal() {
    // Closing the descriptor also releases the flock.
    if (fd_ >= 0) ::close(fd_);
}

bool DeletionJournal::Append(const StringList& fields) {
    // A journal that has failed once, or has been discarded, takes no more records.
    if (!intact_ || fd_ < 0) return false;
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) record += '\t';
        record += Escape(fields[i]);
    }
    record += '\n';
    std::size_t done = 0;
    // Loops over short writes and retries on EINTR; a zero-byte write or any other error ends the
    // loop with done short.
    while (done < record.size()) {
        const ssize_t w = ::write(fd_, record.data() + done, record.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    // A record counts only once fsync succeeds. Any failure makes intact_ false for good, because
    // nothing sets it back.
    intact_ = done == record.size() && ::fsync(fd_) == 0;
    return intact_;
}

std::optional<std::size_t> DeletionJournal::AddMessage(std::size_t n, const std::string& uidl,
                                                       const std::string& logLine) {
    if (!Append({"M", std::to_string(n), uidl, logLine})) return std::nullopt;
    // The entry is added only after its record is durable. The returned index is its position (for
    // example, 0 for the first message), which F, N and K records carry.
    batch_.entries.push_back({n, uidl, logLine, {}, false});
    return batch_.entries.size() - 1;
}

bool DeletionJournal::AddFile(std::size_t index, const std::string& file) {
    // An index that AddMessage never returned is refused before anything is written.
    if (index >= batch_.entries.size() || !Append({"F", std::to_string(index), file})) return false;
    batch_.entries[index].files.push_back(file);
    return true;
}

bool DeletionJournal::DropFile(std::size_t index, const std::string& file) {
    if (index >= batch_.entries.size()) return false;
    // Whatever the record's fate, this process knows the file was not written.
    StringList& files = batch_.entries[index].files;
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    return Append({"N", std::to_string(index), file});
}

bool DeletionJournal::Keep(std::size_t index) {
    if (index >= batch_.entries.size()) return false;
    // Memory is updated even if the record fails, so this process still treats the message as
    // kept.
    batch_.entries[index].kept = true;
    return Append({"K", std::to_string(index)});
}

bool DeletionJournal::QuitSending() {
    batch_.quit = QuitState::Sent;
    return Append({"Q"});
}

bool DeletionJournal::QuitConfirmed() {
    batch_.quit = QuitState::Confirmed;
    return Append({"C"});
}

void DeletionJournal::DropFiles(std::size_t index) {
    if (index >= batch_.entries.size()) return;
    // Iterates a copy, because DropFile erases from this entry's list while the loop runs.
    const StringList files = batch_.entries[index].files;
    for (const std::string& f : files) {
        RemoveFile(f);
        DropFile(index, f);
    }
}

void DeletionJournal::ParkExcerpts() {
    for (std::size_t i = 0; i < batch_.entries.size(); ++i) {
        const JournalEntry& e = batch_.entries[i];
        if (e.kept) continue;
        // Iterates a copy, because AddFile and DropFile both change e.files.
        const StringList files = e.files;
        for (const std::string& f : files) {
            // Names already parked are skipped, so a second call parks nothing twice.
            if (f.ends_with(kParked)) continue;
            // Both names are on record while the file moves.
            const std::string parked = f + std::string(kParked);
            // If the parked name cannot be recorded, nothing is renamed and parking stops for all
            // remaining files.
            if (!AddFile(i, parked)) return;
            // ENOENT means the excerpt was never written or has already moved, so the old name is
            // dropped then too. Any other rename failure leaves both names listed, and SettleBatch
            // maps either one back through Unparked.
            if (::rename(f.c_str(), parked.c_str()) == 0 || errno == ENOENT) DropFile(i, f);
        }
    }
}

void DeletionJournal::Discard() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    SyncParentFolder(path_);
    ::close(fd_);
    // Once fd_ is -1, later calls to Discard and Append do nothing.
    fd_ = -1;
}

StringList JournalFiles(const std::string& folder) {
    StringList files;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return files;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        // Requires the exact length as well as the prefix and suffix, so other files that share
        // only the prefix are ignored.
        if (name.size() == kPrefix.size() + kRandomPart + kSuffix.size() &&
            name.starts_with(kPrefix) && name.ends_with(kSuffix))
            files.push_back(folder + std::string(name));
    }
    // The names hold random characters, so this order says nothing about age; TakeOverJournals
    // reorders the confirmed journals itself.
    std::sort(files.begin(), files.end());
    return files;
}

int SettleBatch(const JournalBatch& batch, const std::function<bool(const JournalEntry&)>& deleted,
                StringList* logLines,
                const std::function<void(const JournalEntry&, std::size_t)>& onCommitted) {
    int committed = 0;
    for (const JournalEntry& e : batch.entries) {
        // Roll back: the excerpts of a kept or undeleted entry, parked or not, are removed.
        if (e.kept || !deleted(e)) {
            for (const std::string& f : e.files) RemoveFile(f);
            continue;
        }
        ++committed;
        std::size_t n = e.n;
        if (logLines) {
            const bool alreadyThere = e.n < logLines->size() && (*logLines)[e.n] == e.logLine;
            if (!alreadyThere) {
                n = logLines->size();
                logLines->push_back(e.logLine);
            }
        }
        // The excerpt's number is its line's: renumbered when the log moved
        // on, and back under a quarantine name when it was parked.
        for (const std::string& f : e.files) {
            // An empty result from RenumberExcerpt leaves the excerpt under its unparked name, so
            // a parked file is still renamed back.
            std::string target = RenumberExcerpt(Unparked(f), n);
            if (target.empty()) target = Unparked(f);
            if (target != f) ::rename(f.c_str(), target.c_str());
        }
        // Without logLines, n is the entry's own recorded number.
        if (onCommitted) onCommitted(e, n);
    }
    return committed;
}

AdoptedJournals TakeOverJournals(const std::string& folder, StringList* logLines) {
    AdoptedJournals out;
    std::vector<std::unique_ptr<DeletionJournal>> confirmed;
    for (const std::string& path : JournalFiles(folder)) {
        std::string error;
        std::unique_ptr<DeletionJournal> j = DeletionJournal::Adopt(path, &error);
        if (!j) {
            // An empty error means a live process holds the journal or it is already settled, so
            // the user gets no notice.
            if (!error.empty())
                out.notices.push_back("The deletion journal " + path + " cannot be read (" + error +
                                      "); it is left as it is.");
            continue;
        }
        const JournalBatch& b = j->batch();
        if (b.quit == QuitState::Sent) {
            // These stay locked by the returned journals until the server is asked.
            j->ParkExcerpts();
            out.unanswered.push_back(std::move(j));
        } else if (b.quit == QuitState::Confirmed) {
            confirmed.push_back(std::move(j));
        } else {
            // QUIT was never sent, so nothing was deleted: every excerpt goes, and no log line is
            // added.
            SettleBatch(
                b, [](const JournalEntry&) { return false; }, nullptr);
            if (b.Pending() > 0)
                out.notices.push_back("A deletion on " + b.account +
                                      " was interrupted before the server was told: its " +
                                      std::to_string(b.Pending()) +
                                      " message(s) stay on the server.");
            j->Discard();
        }
    }
    // Their lines go back in the order the log first numbered them.
    const auto firstLine = [](const std::unique_ptr<DeletionJournal>& j) {
        const auto& e = j->batch().entries;
        return e.empty() ? std::size_t{0} : e.front().n;
    };
    std::stable_sort(confirmed.begin(), confirmed.end(),
                     [&](const auto& a, const auto& b) { return firstLine(a) < firstLine(b); });
    for (std::unique_ptr<DeletionJournal>& j : confirmed) {
        const JournalBatch& b = j->batch();
        // A skipped journal is unlocked when j is destroyed at return, and its file stays for a
        // run that has the log at hand.
        if (b.writeLog && !logLines) continue;
        const int count = SettleBatch(
            b, [](const JournalEntry&) { return true; }, b.writeLog ? logLines : nullptr);
        if (count > 0)
            out.notices.push_back(
                "A deletion on " + b.account + " was interrupted after the server removed " +
                std::to_string(count) + " message(s); the deletion log now lists them.");
        // These stay locked; the caller discards them after saving the log lines.
        out.settled.push_back(std::move(j));
    }
    return out;
}

// The count is of entries not marked kept.
std::string UnansweredNotice(const JournalBatch& batch) {
    return std::to_string(batch.Pending()) + " deletion(s) on " + batch.account +
           " wait for the server's answer to QUIT; the next \"Delete Spam\" on that account asks "
           "the server and completes the deletion log.";
}

}  // namespace orvel
