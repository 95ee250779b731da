/*
 * Builds the fakes the check cycle runs against and a rig that wires them into a real CheckCycle
 * over fresh folders. FakePop keeps mailboxes per host: Put fills them, Connect and Login open
 * one, ReadStat sets how many messages RetrieveAllMessages copies into a TTavMsgList, and
 * DeleteMessage only queues numbers that Disconnect later removes from the mailbox. Calls need
 * that order: Login, RetrieveAllMessages and DeleteMessage throw when no connection is open. Hooks
 * such as beforeFetch and beforeDelete let a test act in the middle of a transfer. Once the abort
 * mark is set, retrieval and deletion stop until the next successful Connect.
 */
#include "fakes.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <utility>

#include "cycle/deletion_journal.hpp"
#include "support/temp_env.hpp"

namespace orvel::test {

// Message-ID is built from the size, so two messages of equal size share it; the date is the one
// LogLine expects.
std::unique_ptr<TTavMsg> MakeMessage(const std::string& subject, int size, const std::string& from,
                                     const StringList& body) {
    StringList lines = {"From: " + from,
                        "To: user@example.org",
                        "Subject: " + subject,
                        "Date: Mon, 5 Jan 2004 14:30:00 +0100",
                        "Message-ID: <" + std::to_string(size) + "@example.org>",
                        ""};
    lines.insert(lines.end(), body.begin(), body.end());
    auto m = std::make_unique<TTavMsg>();
    m->SetRawMail(lines);
    m->Size = size;
    return m;
}

void FakeAccounts::AddAccount(const std::string& host, bool included) {
    Account a;
    a.fields.fullAddress = "user" + std::to_string(accounts.size() + 1) + "@example.org";
    a.fields.postOffice = host;
    a.fields.user = "user";
    a.fields.password = "pw";
    a.included = included;
    accounts.push_back(a);
}

AccountFields FakeAccounts::Shown() const {
    // An out-of-range active index, including -1, yields empty fields.
    if (active < 0 || active >= Count()) return {};
    return accounts[static_cast<std::size_t>(active)].fields;
}

// ------------------------------------------------------------ analysis

void FakeAnalysis::Analyze(TTavMsg& m) {
    analysed.push_back(m.Subject);
    m.Reason = "<-Test";
    int score = 0;
    // Score is the number inside a leading "[..]": "[10] a" parses to 10; if that text isn't a
    // number, from_chars leaves score at 0.
    if (m.Subject.size() > 2 && m.Subject[0] == '[') {
        const auto close = m.Subject.find(']');
        std::from_chars(m.Subject.data() + 1, m.Subject.data() + close, score);
    }
    m.Percentage = static_cast<int16_t>(score);
}

VerdictResult FakeAnalysis::Verdict(TTavMsg& m) {
    // Clamped to 0..100, then above 49 is marked for deletion and below 30 is filtered: 10 is
    // filtered with comment "{10%}", 75 is marked only, and 40 is neither.
    m.Percentage = static_cast<int16_t>(std::clamp<int>(m.Percentage, 0, 100));
    m.CheckforDeletion = m.Percentage > 49;
    VerdictResult r;
    r.filtered = m.Percentage < 30;
    r.comment = "{" + std::to_string(m.Percentage) + "%}";
    return r;
}

bool FakeAnalysis::IsKnownNewsletter(const std::string& text) const {
    for (const auto& n : newsletters)
        if (text == n) return true;
    return false;
}

bool FakeAnalysis::HasDangerousAttachment(const TTavMsg& m) const {
    // Only the first attachment is examined, and ".exe" may appear anywhere in its name.
    return m.Attachments.Count() > 0 && m.Attachments[0].FileName.find(".exe") != std::string::npos;
}

int FakeAnalysis::MarkerIndex(const TTavMsg& m) const {
    if (m.CheckforDeletion) return m.Checkforbounce ? kMarkerDeletionAndBounce : kMarkerDeletion;
    return m.Checkforbounce ? kMarkerBounce : kMarkerNone;
}

// ------------------------------------------------------------ templates

FixedTemplates::FixedTemplates() {
    // Kinds 0, 1 and 3 start on their first name, and kind 1's list includes an empty name; kind 2
    // has no names and -1 for no selection.
    kinds[0] = {{"Reject A", "Reject B"}, 0, "Reject A", {"reject text"}};
    kinds[1] = {{"Heavy A", "", "Heavy C"}, 0, "Heavy A", {"heavy text"}};
    kinds[2] = {{}, -1, "", {}};
    kinds[3] = {{"Rescue A"}, 0, "Rescue A", {"rescue text"}};
}

void FixedTemplates::Choose(TemplateKind k, const std::string& name, int index) {
    Kind& kind = kinds[int(k)];
    kind.name = name;
    // The index is stored as given, not checked against the kind's names; the text becomes the
    // name plus " text", e.g. "Heavy C text".
    kind.selected = index;
    kind.text = {name + " text"};
}

// ------------------------------------------------------------ POP3

void FakePop::Put(const std::string& host, const std::string& subject, int size,
                  const std::string& from) {
    Mailbox& box = servers[host];
    Message msg;
    // The UIDL joins host, position and subject, e.g. "pop1-2-[10] b" for the second message put
    // on pop1.
    msg.uidl = host + "-" + std::to_string(box.messages.size() + 1) + "-" + subject;
    msg.proto = MakeMessage(subject, size, from);
    box.messages.push_back(std::move(msg));
}

StringList FakePop::Uidls(const std::string& host) const {
    StringList out;
    auto it = servers.find(host);
    if (it == servers.end()) return out;
    for (const auto& m : it->second.messages) out.push_back(m.uidl);
    return out;
}

void FakePop::SetServer(const std::string& host, const std::string& user,
                        const std::string& password, const std::string& security) {
    // Only stored: Connect uses the host, and Login compares user and password with the mailbox's.
    security_ = security;
    host_ = host;
    user_ = user;
    password_ = password;
}

void FakePop::Error(int code, const std::string& text) {
    // Any protocol error drops the connection and discards the deletions waiting for QUIT, so none
    // of them reach the mailbox.
    failed = true;
    errorText_ = text;
    connected_ = false;
    pendingDeletes_.clear();
    commands.push_back("ERROR " + std::to_string(code));
    if (onError) onError(code, text);
}

bool FakePop::Connect() {
    // The hook runs before any state is reset, so it can still change the mailbox or settings this
    // connection will use.
    if (beforeConnect) beforeConnect(host_);
    commands.push_back("CONNECT " + host_);
    msgCount_ = 0;
    failed = false;
    errorText_.clear();
    pendingDeletes_.clear();
    auto it = servers.find(host_);
    // A missing or refusing host fails without recording an ERROR command or calling onError.
    if (it == servers.end() || it->second.refuseConnect) {
        failed = true;
        errorText_ = "connection refused";
        return false;
    }
    connected_ = true;
    aborted_ = false;
    return true;
}

bool FakePop::Login() {
    // Calling before Connect is a usage error and throws, rather than failing like a server reply.
    if (!connected_) throw std::logic_error("Invalid Op. Not connected.");
    const Mailbox& box = servers[host_];
    if (user_ != box.user || password_ != box.password) {
        Error(2001, "[AUTH] Authentication failed.");
        return false;
    }
    commands.push_back("LOGIN " + host_);
    return true;
}

void FakePop::ReadStat() {
    // A locked mailbox leaves msgCount_ at the 0 set by Connect, so a later retrieval lists
    // nothing.
    if (servers[host_].failStat) return Error(2006, "mailbox locked");
    msgCount_ = static_cast<int>(servers[host_].messages.size());
}

void FakePop::RetrieveAllMessages(TTavMsgList& list, int lines) {
    list.Clear();
    lastLines = lines;
    for (int n = 1; n <= msgCount_; ++n) {
        // A hook or Error can drop the connection mid-loop; the next round then throws.
        if (!connected_) throw std::logic_error("Not connected.");
        const Message& src = servers[host_].messages[static_cast<std::size_t>(n - 1)];
        auto m = std::make_unique<TTavMsg>();
        m->MsgNumber = n;
        m->UIDL = src.uidl;
        // In incremental mode a known UIDL is listed as Known, without TOP, beforeFetch or the
        // abort check.
        if (incremental_ && known_.Contains(src.uidl)) {
            m->Known = true;
            if (onIncrementalStep) onIncrementalStep();
            list.Add(std::move(m));
            continue;
        }
        // The hook runs before the abort check, so a click there stops the transfer before message
        // n is fetched: with n == 2, only message 1 is listed.
        if (beforeFetch) beforeFetch(n);
        if (aborted_) break;  // the transfer stops at the abort mark
        if (n == servers[host_].failTopAt) {
            Error(2004, "no such message");
            // The list keeps the messages already added.
            return;
        }
        commands.push_back("TOP " + std::to_string(n));
        m->SetRawMail(src.proto->RawMail);
        m->Size = src.proto->Size;
        if (onAfterRetrieve) onAfterRetrieve();
        if (incremental_ && onIncrementalStep) onIncrementalStep();
        // An abort raised while this message was being fetched keeps it out of the list too.
        if (aborted_) break;
        list.Add(std::move(m));
    }
}

bool FakePop::DeleteMessage(int number, const std::string& uidl) {
    if (!connected_) throw std::logic_error("Not connected.");
    if (beforeDelete) beforeDelete(number);
    // Once aborted, every later delete in the session is refused without a prompt.
    if (aborted_) return false;
    Mailbox& box = servers[host_];
    const bool exists = number >= 1 && number <= static_cast<int>(box.messages.size());
    // A number out of range, or a different UIDL at that position, means the mailbox changed since
    // listing: the prompt is told, and the abort mark refuses the rest of this session's deletes.
    if (!exists || box.messages[static_cast<std::size_t>(number - 1)].uidl != uidl) {
        if (prompt) prompt->Message("identity mismatch");
        aborted_ = true;
        return false;
    }
    if (number == box.failDeleAt) {
        Error(2003, "DELE failed");
        return false;
    }
    commands.push_back("DELE " + std::to_string(number));
    // The mailbox changes only at Disconnect; until then the number is just queued and msgCount_
    // shrinks.
    pendingDeletes_.push_back(number);
    --msgCount_;
    return true;
}

void FakePop::StartDelete(int number, const std::string& uidl) {
    // An answerWindow of 0 keeps the base behaviour; otherwise answers are held and delivered in
    // batches. With answerWindow 3, the third StartDelete delivers all three, and a dropped
    // connection delivers what is held at once.
    if (answerWindow == 0) return PopPort::StartDelete(number, uidl);
    heldAnswers_.emplace_back(number, DeleteMessage(number, uidl));
    if (!connected_ || heldAnswers_.size() >= answerWindow) FinishDeletes();
}

void FakePop::FinishDeletes() {
    // exchange empties the held list before any callback runs, so a callback that starts further
    // deletes adds them to a fresh list.
    for (const auto& [number, accepted] : std::exchange(heldAnswers_, {}))
        if (onDeleteAnswered) onDeleteAnswered(number, accepted);
}

std::string FakePop::Uidl(int number) {
    if (!connected_) return {};
    commands.push_back("UIDL " + std::to_string(number));
    const Mailbox& box = servers[host_];
    if (number < 1 || number > static_cast<int>(box.messages.size())) {
        Error(2006, "no such message");
        return {};
    }
    return box.messages[static_cast<std::size_t>(number - 1)].uidl;
}

bool FakePop::Disconnect() {
    if (!connected_) return false;
    commands.push_back("QUIT");
    Mailbox& box = servers[host_];
    // A fault applies only when deletions are pending, and is consumed so it strikes once.
    QuitFault fault = pendingDeletes_.empty() ? QuitFault::None : box.quitFault;
    if (fault != QuitFault::None) box.quitFault = QuitFault::None;  // once
    std::sort(pendingDeletes_.begin(), pendingDeletes_.end());
    // RefusedAfterSome keeps only the lowest quitRemoves numbers.
    if (fault == QuitFault::RefusedAfterSome)
        pendingDeletes_.resize(
            std::min(pendingDeletes_.size(), static_cast<std::size_t>(box.quitRemoves)));
    // Erasing from the highest number down keeps the remaining positions valid: pending {5, 2, 4}
    // with quitRemoves 2 sorts to {2, 4, 5}, keeps {2, 4} and erases 4, then 2.
    std::reverse(pendingDeletes_.begin(), pendingDeletes_.end());
    if (fault == QuitFault::Refused || fault == QuitFault::LostBeforeServer)
        pendingDeletes_.clear();
    for (int n : pendingDeletes_) box.messages.erase(box.messages.begin() + (n - 1));
    pendingDeletes_.clear();
    connected_ = false;
    if (afterQuit) afterQuit();
    // False whenever a fault was applied, even RefusedAfterSome, which still removes some
    // messages.
    return fault == QuitFault::None;
}

void FakePop::DropSession() {
    // Ends the session without QUIT: queued deletions are lost and afterQuit does not run.
    pendingDeletes_.clear();
    connected_ = false;
}

// ------------------------------------------------------------ views

StringList RecordingViews::Texts(int kind) const {
    StringList out;
    for (const auto& [k, t] : progress)
        if (k == kind) out.push_back(t.substr(1));
    return out;
}

// ------------------------------------------------------------ rig

CycleRig::CycleRig(const std::vector<StringList>& mailboxes) {
    for (std::size_t i = 0; i < mailboxes.size(); ++i) {
        // Hosts are pop1, pop2 and so on in mailbox order, one account each.
        const std::string host = "pop" + std::to_string(i + 1);
        accounts.AddAccount(host);
        pop.Box(host);
        for (const auto& subject : mailboxes[i]) pop.Put(host, subject);
    }
    // Identity-mismatch messages from DeleteMessage go to the rig's prompt.
    pop.prompt = &prompt;
    options.bouncing.all_or_selected = config::kAllSimultaneously;
    appPath = FreshFolder("app");
    quarantineFolder = FreshFolder("docs") + "My Quarantined Email/";
    cycle = std::make_unique<CheckCycle>(
        CheckCycle::Ports{options, accounts, analysis, pop, templates, bounce, prompt,
                          views.Views(), clock, pump},
        CycleFolders{appPath, quarantineFolder,
                     [this](int fd, const char* data, std::size_t n) -> ssize_t {
                         // When a test sets writer, it replaces ::write for the cycle's file
                         // writes.
                         if (writer) return writer(fd, data, n);
                         return ::write(fd, data, n);
                     }});
    cycle->CreateAllMsgLists();
}

std::string LogLine(const std::string& account, const std::string& subject,
                    const std::string& from) {
    // The expected DELETED.XLS line: tab-separated, with the "<-Test" reason FakeAnalysis sets and
    // MakeMessage's date.
    return account + "\t<-Test\t" + subject + "\t" + from +
           "\t1\t1\t2\t[Mon, 5 Jan 2004 14:30:00 +0100]\r\n";
}

std::string LogOf(CycleRig& rig) {
    std::error_code ec;
    const std::string path = rig.appPath + "DELETED.XLS";
    return std::filesystem::exists(path, ec) ? ReadFile(path) : std::string();
}

StringList Quarantined(CycleRig& rig) {
    StringList names;
    std::error_code ec;
    // With the error_code overload, a missing folder yields no entries instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(rig.quarantineFolder, ec))
        names.push_back(e.path().filename().string());
    // Sorted so that comparisons do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

StringList Subjects(const CycleRig& rig, const std::string& host) {
    StringList s;
    // at() throws for a host that has no mailbox.
    for (const auto& m : rig.pop.servers.at(host).messages) s.push_back(m.proto->Subject);
    return s;
}

StringList JournalsIn(CycleRig& rig) { return JournalFiles(rig.appPath); }

}  // namespace orvel::test
