// "Delete Spam": the deletion pass over the accounts of the last check, the
// deletion log, the excerpts in the quarantine folder, and "Clear MQE".
//
// The log and the server must agree whatever happens: each account's
// deletions go through a journal (deletion_journal.hpp) and reach the log
// only once the server has confirmed QUIT, or, when its answer was lost, once
// the server, asked again, shows which messages are gone.
#include "cycle/deletion_pass.hpp"

#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "cycle/cycle_options.hpp"
#include "cycle/deletion_journal.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/images.hpp"
#include "cycle/quarantine.hpp"
#include "cycle/run_guard.hpp"
#include "platform/paths.hpp"

namespace orvel {

// What one pass holds: the log list, the journals whose outcome is in it but
// not yet saved, and those of earlier runs that wait for their server.
class PassRecord {
  public:
    DeletionLog log;
    std::string logPath;
    bool writeLog = false;
    int deleted = 0;
    bool logWriteFailed = false;
    StringList notices;
    std::vector<std::unique_ptr<DeletionJournal>> settled;
    std::vector<std::unique_ptr<DeletionJournal>> unanswered;

    // Where the lines of an earlier run's journal go: nowhere unless both
    // that run and this pass keep the log.
    StringList* LogFor(const JournalBatch& b) {
        return writeLog && b.writeLog ? &log.lines : nullptr;
    }

    // Saves the log list when the log is kept; the journals whose lines it
    // now holds are then done with.
    void SaveLog(const ByteWriter& writer) {
        if (writeLog && !log.Save(logPath, writer)) {
            logWriteFailed = true;
            return;
        }
        for (auto& j : settled) j->Discard();
        settled.clear();
    }
};

namespace {

std::set<std::string> PendingUidls(const JournalBatch& batch) {
    std::set<std::string> uidls;
    for (const JournalEntry& e : batch.entries)
        if (!e.kept) uidls.insert(e.uidl);
    return uidls;
}

// Which of `uidls` the logged-in mailbox still holds; nothing when the
// server could not say (the connection is then closed).
std::optional<std::set<std::string>> StillOnServer(PopPort& pop,
                                                   const std::set<std::string>& uidls) {
    pop.ReadStat();
    std::set<std::string> found;
    for (int n = 1; n <= pop.MsgCount() && found.size() < uidls.size(); ++n) {
        const std::string uidl = pop.Uidl(n);
        if (!pop.Connected()) return std::nullopt;
        if (uidls.count(uidl)) found.insert(uidl);
    }
    if (!pop.Connected()) return std::nullopt;
    return found;
}

// The same, over a connection of its own (the server is already set).
std::optional<std::set<std::string>> AskServerAgain(PopPort& pop,
                                                    const std::set<std::string>& uidls) {
    if (!pop.Connect()) return std::nullopt;
    if (!pop.Login()) {
        if (pop.Connected()) pop.Disconnect();
        return std::nullopt;
    }
    std::optional<std::set<std::string>> found = StillOnServer(pop, uidls);
    // This session deleted nothing: how its QUIT goes changes nothing.
    if (pop.Connected()) pop.Disconnect();
    return found;
}

}  // namespace

DeletionPass::DeletionPass(CycleContext& cx) : cx_(cx) {}

StringList DeletionPass::TakeReportRows() { return std::exchange(reportRows_, {}); }

void DeletionPass::DeletionFailed(int account, const std::string& what) {
    cx_.outcome.deletionFailures.push_back({account, cx_.AddressOf(account),
                                            AccountVisit::Result::Failed,
                                            "deletion: " + cx_.FailureReason(what)});
}

void DeletionPass::ClearMessageLists() {
    cx_.p.bounce.DispatchBouncers();
    cx_.center.ClearLists();
}

int DeletionPass::something2delete() {
    int marked = 0;
    for (std::size_t i = cx_.center.Count(); i-- > 0;) {
        const TTavMsg* m = cx_.center.Entry(i).message;
        if (m->CheckforDeletion)
            ++marked;
        else
            cx_.p.pop.AddKnownUIDL(m->UIDL);
    }
    return marked;
}

void DeletionPass::btndeleteClick() {
    const CycleViews& views = cx_.p.views;
    DeliveryWindow& delivery = cx_.delivery;
    views.status.RestoreCaption();
    const int n = something2delete();
    delivery.SetProgressMax(n);
    cx_.DisplayProgressMessage(std::to_string(n) + " msgs to be deleted",
                               ProgressKind::AccountStats);
    // A journal left by an earlier run may wait for its server's word: the
    // pass then visits the accounts even with nothing marked.
    if (n == 0 && JournalFiles(cx_.folders.program).empty()) {
        if (cx_.p.options.settings.minimize_to_system_tray) views.tray.HideToTray();
        return;
    }
    // A deletion inside a check would delete from the lists the check is
    // filling: only show what runs.
    if (!cx_.MayStart(Command::DeleteSpam)) {
        delivery.Show();
        return;
    }
    RunGuard guard(cx_.marks, RunKind::Deletion);

    delivery.SetCaption("Orvel -- Deleting Spam [" + std::to_string(n) + "]");
    delivery.queue().columnWidths = {40, 200, 225};
    if (!views.tray.HiddenInTray()) delivery.Show();
    for (std::size_t row = 0; row < delivery.queue().Count(); ++row)
        delivery.queue().SetSubItem(row, 1, "-+-");
    cx_.DisplayProgressMessage(std::to_string(n) + " msg(s) about to be deleted",
                               ProgressKind::AccountStats);
    views.viewer.Clear();
    views.status.SetBusyCursor(true);
    cx_.timer.SetEnabled(false);

    // Nothing to confirm when the pass only settles an earlier deletion.
    if (cx_.p.options.settings.confirm_deletion && n > 0 && !cx_.center.lvout.Empty() &&
        !cx_.p.prompt.AskYesNo("Delete all unauthorized messages?")) {
        views.status.SetBusyCursor(false);
        cx_.timer.SetEnabled(true);
        return;
    }

    GoDeleteThemAll(guard);

    cx_.timer.SetEnabled(true);
    views.status.SetBusyCursor(false);
    ClearMessageLists();
    views.status.ClearStatus();
    cx_.center.Updateheaders();
    guard.EndDeleting();

    if (cx_.p.options.settings.call_mail_client && cx_.p.accounts.CallsEmailClient()) {
        if (!cx_.p.options.settings.confirm_launch_client) {
            views.services.StartEmailClient();
            ClearMessageLists();
        } else if (cx_.center.lvin.Empty() && cx_.center.lvout.Empty() &&
                   cx_.p.prompt.AskYesNo("Invoke Email Client for this account now?")) {
            views.services.StartEmailClient();
            ClearMessageLists();
        }
    }
    if (!cx_.center.Empty()) {
        views.viewer.Clear();
        views.viewer.ToFirst();
    }

    views.status.SetBusyCursor(false);
    cx_.center.Updateheaders();
    cx_.timer.SetEnabled(true);
    views.tray.SetTrayAnimation(false);
    views.tray.SetTrayImage(kImageNoMail);
    views.status.SetStatusPanel(
        1, cx_.p.accounts.Shown().fullAddress + " - " + cx_.p.accounts.EmailClientName());
    views.status.SetSectionImage(kNoImage);
    guard.EndBusy();
    views.navigator.ReleaseDeleteButton();
    if (cx_.p.options.settings.minimize_to_system_tray) views.tray.HideToTray();

    if (!cx_.p.bounce.SendQueue()) cx_.p.bounce.CloseConnection();
}

void DeletionPass::GoDeleteThemAll(RunGuard& guard) {
    DeliveryWindow& delivery = cx_.delivery;
    cx_.center.ClearLists();
    delivery.SetProgressPos(1);
    delivery.SetAutoClose(cx_.p.options.settings.hide_delivery_screen);
    if (!cx_.p.views.tray.HiddenInTray()) delivery.Show();

    PassRecord pass;
    const config::SettingsValues& s = cx_.p.options.settings;
    pass.logPath = cx_.folders.program + kDeletionLogName;
    pass.writeLog = s.write_deleted_log;
    if (pass.writeLog) {
        FileError error;
        if (!pass.log.Load(pass.logPath, &error)) {
            if (!error.Missing()) {
                // Starting afresh would replace a log that is only unreadable
                // now: nothing is deleted until it can be read.
                EndDeletionEarly();
                cx_.outcome.FileNotWritten(pass.logPath);
                cx_.p.prompt.Message("The deletion log cannot be read: " + pass.logPath + " (" +
                                     error.Text() + ").\rNothing was deleted.");
                return;
            }
            pass.log.Reset();
        }
    }
    // Deletions an earlier run left half done (normally the start-up has
    // settled them already).
    AdoptedJournals adopted =
        TakeOverJournals(cx_.folders.program, pass.writeLog ? &pass.log.lines : nullptr);
    pass.notices = std::move(adopted.notices);
    pass.settled = std::move(adopted.settled);
    pass.unanswered = std::move(adopted.unanswered);
    if (!pass.settled.empty()) pass.SaveLog(cx_.folders.writer);

    if (pass.writeLog && static_cast<int>(pass.log.lines.size()) > LogFileSize(cx_.p.options)) {
        bool backup = true;
        if (s.prompt_log_overwrite)
            backup = cx_.p.prompt.AskYesNo(
                "Maximum number of messages reached!\rSave current log file to DEL_BACK.XLS?", {},
                Answer::Yes);
        // Starting afresh after a backup that could not be written would
        // lose the full log at the next save: keep it whole instead.
        const bool saved =
            !backup || pass.log.Save(cx_.folders.program + kDeletionBackupName, cx_.folders.writer);
        if (saved)
            pass.log.Reset();
        else
            cx_.outcome.FileNotWritten(cx_.folders.program + kDeletionBackupName);
    }
    if (s.save_to_quarantine) MakeFolders(cx_.folders.quarantine);

    for (std::size_t row = 0; row < delivery.queue().Count(); ++row) {
        if (!DeleteInAccount(row, pass, guard)) {
            // A connection that cannot be opened ends the pass at once; the
            // program goes back to idle, able to start the next check.
            EndDeletionEarly();
            TellAfterDeletion(pass);
            return;
        }
    }

    cx_.p.bounce.DispatchBouncers();
    cx_.DisplayProgressMessage(std::to_string(pass.deleted) + " msg(s) effectively deleted",
                               ProgressKind::AccountStats);
    if (delivery.autoClose()) delivery.Hide();
    cx_.center.ClearallMsgLists();
    cx_.center.Updateheaders();
    cx_.p.views.status.ClearStatus();
    guard.EndBusy();
    delivery.EnableButtons();
    delivery.SetProgress(1, 1);
    TellAfterDeletion(pass);
}

void DeletionPass::EndDeletionEarly() {
    cx_.p.views.status.SetBusyCursor(false);
    cx_.center.Updateheaders();
    cx_.timer.SetEnabled(true);
    cx_.p.views.tray.SetTrayAnimation(false);
    cx_.delivery.EnableButtons();
}

void DeletionPass::TellAfterDeletion(const PassRecord& pass) {
    if (pass.logWriteFailed) {
        cx_.outcome.FileNotWritten(pass.logPath);
        cx_.p.prompt.Message("The deletion log could not be written: " + pass.logPath);
    }
    if (!pass.notices.empty()) {
        std::string text;
        for (const std::string& notice : pass.notices) text += (text.empty() ? "" : "\r") + notice;
        cx_.p.prompt.Message(text);
    }
}

bool DeletionPass::DeleteInAccount(std::size_t row, PassRecord& pass, RunGuard& guard) {
    const int account = cx_.QueueAccount(row);
    TTavMsgList* list = cx_.AccountList(account);
    cx_.delivery.queue().Focus(static_cast<int>(row));
    cx_.DisplayProgressMessage("Preparing deletion", ProgressKind::QueueRow);
    const bool known = account >= 0 && account < cx_.p.accounts.Count();
    const AccountFields stored = known ? cx_.p.accounts.Stored(account) : AccountFields{};
    // A deletion of an earlier run on this mailbox whose outcome only the
    // server knows: worth a connection even when nothing new is marked.
    bool unanswered = false;
    for (const auto& j : pass.unanswered)
        unanswered |= known && j->batch().SameMailbox(stored.postOffice, stored.user);
    const bool empty = !list || list->Count() == 0;
    bool anyMarked = false;
    for (std::size_t i = 0; !empty && i < list->Count(); ++i)
        anyMarked |= list->GetItem(i)->CheckforDeletion;
    if (!anyMarked && !unanswered) {
        cx_.DisplayProgressMessage(empty ? "Empty..." : "No deletions...", ProgressKind::QueueRow);
        return true;
    }

    // A connection that was only to settle an earlier deletion does not end
    // the pass when it fails: the accounts after it still get theirs.
    const bool onlySettling = !anyMarked;
    cx_.p.pop.SetServer(stored.postOffice, stored.user, stored.password, stored.security);
    cx_.DisplayProgressMessage("Connecting to delete", ProgressKind::QueueRow);
    if (!cx_.p.pop.Connect()) {
        DeletionFailed(account, "connect failed");
        cx_.DisplayProgressMessage("Connect failed.", ProgressKind::QueueRow);
        return onlySettling;
    }
    if (!cx_.p.pop.Login()) {
        DeletionFailed(account, "login failed");
        cx_.DisplayProgressMessage("Unauthorized access...", ProgressKind::QueueRow);
        if (cx_.p.pop.Connected()) cx_.p.pop.Disconnect();
        return onlySettling;
    }
    if (unanswered) SettleUnanswered(stored, pass);

    const int count =
        anyMarked && cx_.p.pop.Connected() ? DeleteMarked(*list, stored, pass, guard) : 0;
    if (cx_.p.pop.Connected()) cx_.p.pop.Disconnect();
    pass.deleted += count;
    cx_.DisplayProgressMessage(count == 0 ? std::string("Nothing to delete...")
                                          : "Deletion complete! [" + std::to_string(count) + "]",
                               ProgressKind::QueueRow);
    pass.SaveLog(cx_.folders.writer);
    return true;
}

void DeletionPass::SettleUnanswered(const AccountFields& stored, PassRecord& pass) {
    for (auto it = pass.unanswered.begin(); it != pass.unanswered.end();) {
        const JournalBatch& b = (*it)->batch();
        if (!b.SameMailbox(stored.postOffice, stored.user)) {
            ++it;
            continue;
        }
        const std::optional<std::set<std::string>> still =
            StillOnServer(cx_.p.pop, PendingUidls(b));
        if (!still) return;  // it waits for another pass
        const int committed = SettleBatch(
            b, [&](const JournalEntry& e) { return still->count(e.uidl) == 0; }, pass.LogFor(b));
        pass.notices.push_back(
            "An earlier deletion on " + b.account +
            " that the server had not confirmed is settled: " + std::to_string(committed) + " of " +
            std::to_string(b.Pending()) + " message(s) were removed.");
        pass.settled.push_back(std::move(*it));
        it = pass.unanswered.erase(it);
    }
}

int DeletionPass::DeleteMarked(TTavMsgList& list, const AccountFields& stored, PassRecord& pass,
                               RunGuard& guard) {
    DeliveryWindow& delivery = cx_.delivery;
    const config::SettingsValues& s = cx_.p.options.settings;
    std::string error;
    std::unique_ptr<DeletionJournal> journal = DeletionJournal::Begin(
        cx_.folders.program,
        {list.AccountAddress.empty() ? stored.fullAddress : list.AccountAddress,
         stored.postOffice,
         stored.user,
         s.write_deleted_log,
         {},
         QuitState::NotSent},
        &error);
    if (!journal) {
        cx_.outcome.FileNotWritten(cx_.folders.program + "deletion-*.journal");
        pass.notices.push_back("The deletion journal cannot be written in " + cx_.folders.program +
                               " (" + error + "): nothing was deleted on " + stored.fullAddress +
                               ".");
        return 0;
    }
    // The messages whose delete the server accepted, by their log line.
    std::map<std::size_t, const TTavMsg*> accepted;
    // The deletes asked of the server and not yet answered, oldest first: a
    // server that pipelines answers them later, always in this order.
    struct Asked {
        std::size_t n;
        const TTavMsg* m;
        std::optional<std::size_t> entry;
    };
    std::deque<Asked> asked;
    const auto answered = [&](const Asked& a, bool deleted) {
        if (deleted) {
            accepted[a.n] = a.m;
            cx_.DisplayProgressMessage("Deleting Msg #" + std::to_string(a.m->MsgNumber),
                                       ProgressKind::QueueRow);
            delivery.StepProgress();
        } else {
            // Its excerpt goes now: the next message takes its number.
            if (a.entry) {
                journal->DropFiles(*a.entry);
                journal->Keep(*a.entry);
            }
            cx_.DisplayProgressMessage("No Del. for Msg #" + std::to_string(a.m->MsgNumber),
                                       ProgressKind::QueueRow);
        }
    };
    PopPort& pop = cx_.p.pop;
    pop.onDeleteAnswered = [&](int, bool deleted) {
        if (asked.empty()) return;
        const Asked a = asked.front();
        asked.pop_front();
        answered(a, deleted);
    };

    for (std::size_t i = list.Count(); i-- > 0;) {
        if (!delivery.cancelAllEnabled()) {
            guard.EndBusy();
            delivery.EnableCancelAll();
            break;
        }
        // Once the journal cannot be written it cannot vouch for more deletes.
        if (!journal->Intact()) break;
        TTavMsg& m = *list.GetItem(i);
        if (!delivery.skipOneEnabled() || !m.CheckforDeletion) continue;

        cx_.DisplayProgressMessage("Wait a moment, please...", ProgressKind::QueueRow);
        // The line this message's deletion would take, and its excerpt's number.
        const std::size_t n = pass.log.lines.size() + journal->batch().Pending();
        std::optional<std::size_t> entry;
        try {
            entry = journal->AddMessage(n, m.UIDL,
                                        DeletionLogLine(m, cx_.p.analysis.ShortDate(m.Date)));
            if (!entry) throw std::runtime_error("journal not written");
            if (s.save_to_quarantine) {
                InsertAnalysisMarker(m);
                StringList tried;
                const std::string excerpt = WriteExcerpt(
                    cx_.folders.quarantine, m, n, cx_.folders.writer, [&](const std::string& path) {
                        tried.push_back(path);
                        return journal->AddFile(*entry, path);
                    });
                for (const std::string& path : tried)
                    if (path != excerpt) journal->DropFile(*entry, path);
                if (excerpt.empty()) {
                    cx_.outcome.FileNotWritten(
                        ExcerptBaseName(cx_.folders.quarantine, m.Subject, n) + ".eml");
                    throw std::runtime_error("excerpt not written");
                }
            }
            asked.push_back({n, &m, entry});
            pop.StartDelete(m.MsgNumber, m.UIDL);
        } catch (const std::exception&) {
            // Not asked after all: no journal line, no excerpt, or no
            // connection any more.
            if (!asked.empty() && asked.back().m == &m) asked.pop_back();
            answered({n, &m, entry}, false);
        }
        delivery.EnableSkipOne();
    }
    // The answers still in flight; any the client could not give are no.
    pop.FinishDeletes();
    pop.onDeleteAnswered = nullptr;
    for (; !asked.empty(); asked.pop_front()) answered(asked.front(), false);

    if (!journal->Intact()) {
        cx_.outcome.FileNotWritten(journal->path());
        pass.notices.push_back("The deletion journal " + journal->path() +
                               " could not be written: the deletions on " + stored.fullAddress +
                               " stopped there.");
    }

    const JournalBatch& batch = journal->batch();
    const auto commit = [&](const std::function<bool(const JournalEntry&)>& gone) {
        return SettleBatch(batch, gone, &pass.log.lines, [&](const JournalEntry& e, std::size_t n) {
            const auto it = accepted.find(e.n);
            if (s.save_to_quarantine && it != accepted.end())
                reportRows_.push_back(DeletionReportRow(*it->second, cx_.folders.quarantine, n));
        });
    };
    const auto nothing = [](const JournalEntry&) { return false; };
    const auto all = [](const JournalEntry&) { return true; };

    // Without QUIT (a lost connection ends the session) the server keeps
    // every message.
    if (accepted.empty() || !cx_.p.pop.Connected()) {
        commit(nothing);
        journal->Discard();
        return 0;
    }
    // Should even this record fail (a full disk), QUIT still goes: the
    // answer below is settled exactly as long as the program lives.
    journal->QuitSending();
    int count = 0;
    if (cx_.p.pop.Disconnect()) {
        // A journal with a gap must not claim the outcome: it stays "QUIT
        // sent" and the server is asked should this run end before the log
        // is saved.
        if (journal->Intact()) journal->QuitConfirmed();
        count = commit(all);
    } else {
        // -ERR (some messages may be gone) or a connection lost around QUIT
        // (all may be): only the server can tell.
        const std::set<std::string> uidls = PendingUidls(batch);
        const std::optional<std::set<std::string>> still = AskServerAgain(cx_.p.pop, uidls);
        if (!still) {
            pass.notices.push_back(UnansweredNotice(batch));
            journal->ParkExcerpts();
            return 0;  // the journal stays for the next pass on this mailbox
        }
        count = commit([&](const JournalEntry& e) { return still->count(e.uidl) == 0; });
        pass.notices.push_back("The server of " + batch.account +
                               " did not confirm the deletion; asked again, it had removed " +
                               std::to_string(count) + " of " + std::to_string(uidls.size()) +
                               " message(s).");
    }
    pass.settled.push_back(std::move(journal));
    return count;
}

// ------------------------------------------------- quarantine

void DeletionPass::tlbtnClearMQEClick() {
    const CycleViews& views = cx_.p.views;
    const StringList files = ListQuarantined(cx_.folders.quarantine);
    if (files.empty()) return;
    if (!cx_.p.prompt.AskYesNo("Your Quarantine Folder has " + std::to_string(files.size()) +
                               " items stored.\rDo you wish to delete them all?"))
        return;
    cx_.timer.SetEnabled(false);
    int removed = 0;
    for (std::size_t i = files.size(); i-- > 0;) {
        std::error_code ec;
        if (std::filesystem::remove(files[i], ec) && !ec) ++removed;
    }
    const bool shown = views.navigator.BouncingCenterShown();
    cx_.p.prompt.Message(std::to_string(removed) + " messages deleted!" +
                         (shown ? " Rebuilding bouncing list..." : ""));
    if (shown) views.services.LoadBouncers();
    cx_.timer.SetEnabled(true);
}

void DeletionPass::QuarantineCountCheck() {
    try {
        const std::size_t count = ListQuarantined(cx_.folders.quarantine).size();
        if (static_cast<int>(count) > LogFileSize(cx_.p.options) &&
            cx_.p.options.settings.quarantine_autodeletion_check)
            tlbtnClearMQEClick();
    } catch (const std::exception&) {
        // A count that fails at start-up is not worth a message.
    }
}

}  // namespace orvel
