// "Delete Spam": the deletion pass over the accounts of the last check, the
// deletion log, the excerpts in the quarantine folder, and "Clear MQE".
//
// The log and the server must agree whatever happens: each account's
// deletions go through a journal (deletion_journal.hpp) and reach the log
// only once the server has confirmed QUIT, or, when its answer was lost, once
// the server, asked again, shows which messages are gone.
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "cycle/check_cycle.hpp"
#include "cycle/cycle_options.hpp"
#include "cycle/deletion_journal.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/images.hpp"
#include "cycle/quarantine.hpp"
#include "platform/paths.hpp"

namespace orvel {

// What one pass holds: the log list, the journals whose outcome is in it but
// not yet saved, and those of earlier runs that wait for their server.
class DeletionPass {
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

void CheckCycle::ClearMessageLists() {
    p_.bounce.DispatchBouncers();
    center.ClearLists();
}

void CheckCycle::btndeleteClick() {
    p_.desktop.RestoreCaption();
    const int n = something2delete();
    delivery.progressMax = n;
    DisplayProgressMessage(std::to_string(n) + " msgs to be deleted", ProgressKind::AccountStats);
    // A journal left by an earlier run may wait for its server's word: the
    // pass then visits the accounts even with nothing marked.
    if (n == 0 && JournalFiles(appPath).empty()) {
        if (p_.options.settings.minimize_to_system_tray) p_.desktop.HideToTray();
        return;
    }
    if (busy || deleting) {
        ShowDelivery();
        return;
    }

    bool& busyMark = busy;
    struct Idle {
        bool& busy;
        bool& deleting;
        ~Idle() { busy = deleting = false; }
    } idle{busyMark, deleting};
    busy = true;

    delivery.caption = "Orvel -- Deleting Spam [" + std::to_string(n) + "]";
    delivery.queue.columnWidths = {40, 200, 225};
    if (!p_.desktop.HiddenInTray()) ShowDelivery();
    for (std::size_t row = 0; row < delivery.queue.Count(); ++row)
        delivery.queue.SetSubItem(row, 1, "-+-");
    DisplayProgressMessage(std::to_string(n) + " msg(s) about to be deleted",
                           ProgressKind::AccountStats);
    p_.desktop.ClearViewer();
    deleting = true;
    p_.desktop.SetBusyCursor(true);
    SetTimerEnabled(false);

    // Nothing to confirm when the pass only settles an earlier deletion.
    if (p_.options.settings.confirm_deletion && n > 0 && !center.lvout.Empty() &&
        !p_.prompt.AskYesNo("Delete all unauthorized messages?")) {
        p_.desktop.SetBusyCursor(false);
        SetTimerEnabled(true);
        return;
    }

    GoDeleteThemAll();

    SetTimerEnabled(true);
    p_.desktop.SetBusyCursor(false);
    ClearMessageLists();
    p_.desktop.ClearStatus();
    center.Updateheaders();
    deleting = false;

    if (p_.options.settings.call_mail_client && p_.accounts.CallsEmailClient()) {
        if (!p_.options.settings.confirm_launch_client) {
            p_.desktop.StartEmailClient();
            ClearMessageLists();
        } else if (center.lvin.Empty() && center.lvout.Empty() &&
                   p_.prompt.AskYesNo("Invoke Email Client for this account now?")) {
            p_.desktop.StartEmailClient();
            ClearMessageLists();
        }
    }
    if (!center.Empty()) {
        p_.desktop.ClearViewer();
        p_.desktop.ViewerToFirst();
    }

    p_.desktop.SetBusyCursor(false);
    center.Updateheaders();
    SetTimerEnabled(true);
    p_.desktop.SetTrayAnimation(false);
    p_.desktop.SetTrayImage(kImageNoMail);
    p_.desktop.SetStatusPanel(
        1, p_.accounts.Shown().fullAddress + " - " + p_.accounts.EmailClientName());
    p_.desktop.SetSectionImage(kNoImage);
    busy = false;
    p_.desktop.ReleaseDeleteButton();
    if (p_.options.settings.minimize_to_system_tray) p_.desktop.HideToTray();

    if (!p_.bounce.SendQueue()) p_.bounce.CloseConnection();
}

void CheckCycle::GoDeleteThemAll() {
    center.ClearLists();
    delivery.progressPos = 1;
    delivery.autoClose = p_.options.settings.hide_delivery_screen;
    if (!p_.desktop.HiddenInTray()) ShowDelivery();

    DeletionPass pass;
    const config::SettingsValues& s = p_.options.settings;
    pass.logPath = appPath + kDeletionLogName;
    pass.writeLog = s.write_deleted_log;
    if (pass.writeLog) {
        FileError error;
        if (!pass.log.Load(pass.logPath, &error)) {
            if (!error.Missing()) {
                // Starting afresh would replace a log that is only unreadable
                // now: nothing is deleted until it can be read.
                EndDeletionEarly();
                FileNotWritten(pass.logPath);
                p_.prompt.Message("The deletion log cannot be read: " + pass.logPath + " (" +
                                  error.Text() + ").\rNothing was deleted.");
                return;
            }
            pass.log.Reset();
        }
    }
    // Deletions an earlier run left half done (normally the start-up has
    // settled them already).
    AdoptedJournals adopted = TakeOverJournals(appPath, pass.writeLog ? &pass.log.lines : nullptr);
    pass.notices = std::move(adopted.notices);
    pass.settled = std::move(adopted.settled);
    pass.unanswered = std::move(adopted.unanswered);
    if (!pass.settled.empty()) pass.SaveLog(writer);

    if (pass.writeLog && static_cast<int>(pass.log.lines.size()) > LogFileSize(p_.options)) {
        bool backup = true;
        if (s.prompt_log_overwrite)
            backup = p_.prompt.AskYesNo(
                "Maximum number of messages reached!\rSave current log file to DEL_BACK.XLS?", {},
                Answer::Yes);
        // Starting afresh after a backup that could not be written would
        // lose the full log at the next save: keep it whole instead.
        const bool saved = !backup || pass.log.Save(appPath + kDeletionBackupName, writer);
        if (saved)
            pass.log.Reset();
        else
            FileNotWritten(appPath + kDeletionBackupName);
    }
    if (s.save_to_quarantine) MakeFolders(quarantineFolder);

    for (std::size_t row = 0; row < delivery.queue.Count(); ++row) {
        if (!DeleteInAccount(row, pass)) {
            // A connection that cannot be opened ends the pass at once; the
            // program goes back to idle, able to start the next check.
            EndDeletionEarly();
            TellAfterDeletion(pass);
            return;
        }
    }

    p_.bounce.DispatchBouncers();
    DisplayProgressMessage(std::to_string(pass.deleted) + " msg(s) effectively deleted",
                           ProgressKind::AccountStats);
    if (delivery.autoClose) HideDelivery();
    center.ClearallMsgLists();
    center.Updateheaders();
    p_.desktop.ClearStatus();
    busy = false;
    delivery.cancelAllEnabled = delivery.skipOneEnabled = true;
    delivery.progressMax = 1;
    delivery.progressPos = 1;
    DeliveryChanged();
    TellAfterDeletion(pass);
}

void CheckCycle::EndDeletionEarly() {
    p_.desktop.SetBusyCursor(false);
    center.Updateheaders();
    SetTimerEnabled(true);
    p_.desktop.SetTrayAnimation(false);
    delivery.cancelAllEnabled = delivery.skipOneEnabled = true;
}

void CheckCycle::TellAfterDeletion(const DeletionPass& pass) {
    if (pass.logWriteFailed) {
        FileNotWritten(pass.logPath);
        p_.prompt.Message("The deletion log could not be written: " + pass.logPath);
    }
    if (!pass.notices.empty()) {
        std::string text;
        for (const std::string& notice : pass.notices) text += (text.empty() ? "" : "\r") + notice;
        p_.prompt.Message(text);
    }
}

bool CheckCycle::DeleteInAccount(std::size_t row, DeletionPass& pass) {
    const int account = QueueAccount(row);
    TTavMsgList* list = AccountList(account);
    delivery.queue.Focus(static_cast<int>(row));
    DisplayProgressMessage("Preparing deletion", ProgressKind::QueueRow);
    const bool known = account >= 0 && account < p_.accounts.Count();
    const AccountFields stored = known ? p_.accounts.Stored(account) : AccountFields{};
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
        DisplayProgressMessage(empty ? "Empty..." : "No deletions...", ProgressKind::QueueRow);
        return true;
    }

    // A connection that was only to settle an earlier deletion does not end
    // the pass when it fails: the accounts after it still get theirs.
    const bool onlySettling = !anyMarked;
    p_.pop.SetServer(stored.postOffice, stored.user, stored.password, stored.security);
    DisplayProgressMessage("Connecting to delete", ProgressKind::QueueRow);
    if (!p_.pop.Connect()) {
        DeletionFailed(row, "connect failed");
        DisplayProgressMessage("Connect failed.", ProgressKind::QueueRow);
        return onlySettling;
    }
    if (!p_.pop.Login()) {
        DeletionFailed(row, "login failed");
        DisplayProgressMessage("Unauthorized access...", ProgressKind::QueueRow);
        if (p_.pop.Connected()) p_.pop.Disconnect();
        return onlySettling;
    }
    if (unanswered) SettleUnanswered(stored, pass);

    const int count = anyMarked && p_.pop.Connected() ? DeleteMarked(*list, stored, pass) : 0;
    if (p_.pop.Connected()) p_.pop.Disconnect();
    pass.deleted += count;
    DisplayProgressMessage(count == 0 ? std::string("Nothing to delete...")
                                      : "Deletion complete! [" + std::to_string(count) + "]",
                           ProgressKind::QueueRow);
    pass.SaveLog(writer);
    return true;
}

void CheckCycle::SettleUnanswered(const AccountFields& stored, DeletionPass& pass) {
    for (auto it = pass.unanswered.begin(); it != pass.unanswered.end();) {
        const JournalBatch& b = (*it)->batch();
        if (!b.SameMailbox(stored.postOffice, stored.user)) {
            ++it;
            continue;
        }
        const std::optional<std::set<std::string>> still = StillOnServer(p_.pop, PendingUidls(b));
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

int CheckCycle::DeleteMarked(TTavMsgList& list, const AccountFields& stored, DeletionPass& pass) {
    const config::SettingsValues& s = p_.options.settings;
    std::string error;
    std::unique_ptr<DeletionJournal> journal = DeletionJournal::Begin(
        appPath,
        {list.AccountAddress.empty() ? stored.fullAddress : list.AccountAddress,
         stored.postOffice,
         stored.user,
         s.write_deleted_log,
         {},
         QuitState::NotSent},
        &error);
    if (!journal) {
        FileNotWritten(appPath + "deletion-*.journal");
        pass.notices.push_back("The deletion journal cannot be written in " + appPath + " (" +
                               error + "): nothing was deleted on " + stored.fullAddress + ".");
        return 0;
    }
    // The messages whose delete the server accepted, by their log line.
    std::map<std::size_t, const TTavMsg*> accepted;

    for (std::size_t i = list.Count(); i-- > 0;) {
        if (!delivery.cancelAllEnabled) {
            busy = false;
            delivery.cancelAllEnabled = true;
            break;
        }
        // Once the journal cannot be written it cannot vouch for more deletes.
        if (!journal->Intact()) break;
        TTavMsg& m = *list.GetItem(i);
        if (!delivery.skipOneEnabled || !m.CheckforDeletion) continue;

        DisplayProgressMessage("Wait a moment, please...", ProgressKind::QueueRow);
        // The line this message's deletion would take, and its excerpt's number.
        const std::size_t n = pass.log.lines.size() + journal->batch().Pending();
        std::optional<std::size_t> entry;
        bool deleted = false;
        try {
            entry =
                journal->AddMessage(n, m.UIDL, DeletionLogLine(m, p_.analysis.ShortDate(m.Date)));
            if (!entry) throw std::runtime_error("journal not written");
            if (s.save_to_quarantine) {
                InsertAnalysisMarker(m);
                StringList tried;
                const std::string excerpt =
                    WriteExcerpt(quarantineFolder, m, n, writer, [&](const std::string& path) {
                        tried.push_back(path);
                        return journal->AddFile(*entry, path);
                    });
                for (const std::string& path : tried)
                    if (path != excerpt) journal->DropFile(*entry, path);
                if (excerpt.empty()) {
                    FileNotWritten(ExcerptBaseName(quarantineFolder, m.Subject, n) + ".eml");
                    throw std::runtime_error("excerpt not written");
                }
            }
            deleted = p_.pop.DeleteMessage(m.MsgNumber, m.UIDL);
        } catch (const std::exception&) {
            deleted = false;
        }
        if (deleted) {
            accepted[n] = &m;
            DisplayProgressMessage("Deleting Msg #" + std::to_string(m.MsgNumber),
                                   ProgressKind::QueueRow);
            ++delivery.progressPos;
            DeliveryChanged();
        } else {
            // Its excerpt goes now: the next message takes its number.
            if (entry) {
                journal->DropFiles(*entry);
                journal->Keep(*entry);
            }
            DisplayProgressMessage("No Del. for Msg #" + std::to_string(m.MsgNumber),
                                   ProgressKind::QueueRow);
        }
        delivery.skipOneEnabled = true;
    }

    if (!journal->Intact()) {
        FileNotWritten(journal->path());
        pass.notices.push_back("The deletion journal " + journal->path() +
                               " could not be written: the deletions on " + stored.fullAddress +
                               " stopped there.");
    }

    const JournalBatch& batch = journal->batch();
    const auto commit = [&](const std::function<bool(const JournalEntry&)>& gone) {
        return SettleBatch(batch, gone, &pass.log.lines, [&](const JournalEntry& e, std::size_t n) {
            const auto it = accepted.find(e.n);
            if (s.save_to_quarantine && it != accepted.end())
                deletionReportRows.push_back(DeletionReportRow(*it->second, quarantineFolder, n));
        });
    };
    const auto nothing = [](const JournalEntry&) { return false; };
    const auto all = [](const JournalEntry&) { return true; };

    // Without QUIT (a lost connection ends the session) the server keeps
    // every message.
    if (accepted.empty() || !p_.pop.Connected()) {
        commit(nothing);
        journal->Discard();
        return 0;
    }
    // Should even this record fail (a full disk), QUIT still goes: the
    // answer below is settled exactly as long as the program lives.
    journal->QuitSending();
    int count = 0;
    if (p_.pop.Disconnect()) {
        // A journal with a gap must not claim the outcome: it stays "QUIT
        // sent" and the server is asked should this run end before the log
        // is saved.
        if (journal->Intact()) journal->QuitConfirmed();
        count = commit(all);
    } else {
        // -ERR (some messages may be gone) or a connection lost around QUIT
        // (all may be): only the server can tell.
        const std::set<std::string> uidls = PendingUidls(batch);
        const std::optional<std::set<std::string>> still = AskServerAgain(p_.pop, uidls);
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

void CheckCycle::tlbtnClearMQEClick() {
    const StringList files = ListQuarantined(quarantineFolder);
    if (files.empty()) return;
    if (!p_.prompt.AskYesNo("Your Quarantine Folder has " + std::to_string(files.size()) +
                            " items stored.\rDo you wish to delete them all?"))
        return;
    SetTimerEnabled(false);
    int removed = 0;
    for (std::size_t i = files.size(); i-- > 0;) {
        std::error_code ec;
        if (std::filesystem::remove(files[i], ec) && !ec) ++removed;
    }
    const bool shown = p_.desktop.BouncingCenterShown();
    p_.prompt.Message(std::to_string(removed) + " messages deleted!" +
                      (shown ? " Rebuilding bouncing list..." : ""));
    if (shown) p_.desktop.LoadBouncers();
    SetTimerEnabled(true);
}

void CheckCycle::QuarantineCountCheck() {
    try {
        const std::size_t count = ListQuarantined(quarantineFolder).size();
        if (static_cast<int>(count) > LogFileSize(p_.options) &&
            p_.options.settings.quarantine_autodeletion_check)
            tlbtnClearMQEClick();
    } catch (const std::exception&) {
        // A count that fails at start-up is not worth a message.
    }
}

}  // namespace orvel
