// "Delete Spam": the deletion pass over the accounts of the last check, the
// deletion log, the excerpts in the quarantine folder, and "Clear MQE".
#include <exception>
#include <filesystem>

#include "cycle/check_cycle.hpp"
#include "cycle/cycle_options.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/quarantine.hpp"
#include "platform/paths.hpp"

namespace orvel {

// What one pass holds: the log list and the deletions of the account being
// visited, which count only once the server has been told to keep them (QUIT).
class DeletionPass {
  public:
    DeletionLog log;
    int deleted = 0;
    bool logWriteFailed = false;

    struct Pending {
        std::size_t logLine;
        std::string excerpt;
        bool reportRow;
    };
    std::vector<Pending> pending;
};

namespace {

void RemoveFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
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
    DisplayProgressMessage(std::to_string(n) + " msgs to be deleted", 1);
    if (n == 0) {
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
    for (ListRow& row : delivery.queue) row.SetSubItem(1, "-+-");
    DisplayProgressMessage(std::to_string(n) + " msg(s) about to be deleted", 1);
    p_.desktop.ClearViewer();
    deleting = true;
    p_.desktop.SetBusyCursor(true);
    SetTimerEnabled(false);

    if (p_.options.settings.confirm_deletion && !center.lvout.Empty() &&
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
    p_.desktop.SetTrayImage(10);
    p_.desktop.SetStatusPanel(
        1, p_.accounts.Shown().fullAddress + " - " + p_.accounts.EmailClientName());
    p_.desktop.SetSectionImage(-1);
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
    const std::string logPath = appPath + kDeletionLogName;
    if (s.write_deleted_log) {
        if (!pass.log.Load(logPath)) pass.log.Reset();
        if (static_cast<int>(pass.log.lines.size()) > LogFileSize(p_.options)) {
            bool backup = true;
            if (s.prompt_log_overwrite)
                backup = p_.prompt.AskYesNo(
                    "Maximum number of messages reached!\rSave current log file to DEL_BACK.XLS?",
                    {}, Answer::Yes);
            // Starting afresh after a backup that could not be written would
            // lose the full log at the next save: keep it whole instead.
            const bool saved = !backup || pass.log.Save(appPath + kDeletionBackupName, writer);
            if (saved)
                pass.log.Reset();
            else
                FileNotWritten(appPath + kDeletionBackupName);
        }
    }
    if (s.save_to_quarantine) MakeFolders(quarantineFolder);

    for (std::size_t row = 0; row < delivery.queue.Count(); ++row) {
        if (!DeleteInAccount(row, pass)) {
            // A connection that cannot be opened ends the pass at once; the
            // program goes back to idle, able to start the next check.
            p_.desktop.SetBusyCursor(false);
            center.Updateheaders();
            SetTimerEnabled(true);
            p_.desktop.SetTrayAnimation(false);
            delivery.cancelAllEnabled = delivery.skipOneEnabled = true;
            if (pass.logWriteFailed)
                p_.prompt.Message("The deletion log could not be written: " + logPath);
            return;
        }
    }

    p_.bounce.DispatchBouncers();
    DisplayProgressMessage(std::to_string(pass.deleted) + " msg(s) effectively deleted", 1);
    if (delivery.autoClose) HideDelivery();
    center.ClearallMsgLists();
    center.Updateheaders();
    p_.desktop.ClearStatus();
    busy = false;
    delivery.cancelAllEnabled = delivery.skipOneEnabled = true;
    delivery.progressMax = 1;
    delivery.progressPos = 1;
    DeliveryChanged();
    if (pass.logWriteFailed) p_.prompt.Message("The deletion log could not be written: " + logPath);
}

bool CheckCycle::DeleteInAccount(std::size_t row, DeletionPass& pass) {
    const config::SettingsValues& s = p_.options.settings;
    const int account = QueueAccount(row);
    TTavMsgList* list = AccountList(account);
    delivery.queue.Focus(static_cast<int>(row));
    DisplayProgressMessage("Preparing deletion", 2);
    if (!list || list->Count() == 0) {
        DisplayProgressMessage("Empty...", 2);
        return true;
    }
    bool anyMarked = false;
    for (std::size_t i = 0; i < list->Count(); ++i) anyMarked |= list->GetItem(i)->CheckforDeletion;
    if (!anyMarked) {
        DisplayProgressMessage("No deletions...", 2);
        return true;
    }

    const AccountFields stored = p_.accounts.Stored(account);
    p_.pop.SetServer(stored.postOffice, stored.user, stored.password, stored.security);
    DisplayProgressMessage("Connecting to delete", 2);
    if (!p_.pop.Connect()) {
        DeletionFailed(row, "connect failed");
        DisplayProgressMessage("Connect failed.", 2);
        return false;
    }
    if (!p_.pop.Login()) {
        DeletionFailed(row, "login failed");
        DisplayProgressMessage("Unauthorized access...", 2);
        if (p_.pop.Connected()) p_.pop.Disconnect();
        return false;
    }

    pass.pending.clear();
    for (std::size_t i = list->Count(); i-- > 0;) {
        if (!delivery.cancelAllEnabled) {
            busy = false;
            delivery.cancelAllEnabled = true;
            break;
        }
        TTavMsg& m = *list->GetItem(i);
        if (!delivery.skipOneEnabled || !m.CheckforDeletion) continue;

        DisplayProgressMessage("Wait a moment, please...", 2);
        const std::size_t n = pass.log.lines.size();
        std::string excerpt;
        bool deleted = false;
        try {
            const std::string line = DeletionLogLine(m, p_.analysis.ShortDate(m.Date));
            if (s.save_to_quarantine) {
                InsertAnalysisMarker(m);
                excerpt = WriteExcerpt(quarantineFolder, m, n, writer);
                if (excerpt.empty()) throw std::runtime_error("excerpt not written");
            }
            // The excerpt is kept before the message goes; the log line and
            // the report row only once the server has accepted the delete.
            deleted = p_.pop.DeleteMessage(m.MsgNumber, m.UIDL);
            if (deleted) {
                pass.log.lines.push_back(line);
                if (s.save_to_quarantine)
                    deletionReportRows.push_back(DeletionReportRow(m, quarantineFolder, n));
                pass.pending.push_back({n, excerpt, s.save_to_quarantine});
                DisplayProgressMessage("Deleting Msg #" + std::to_string(m.MsgNumber), 2);
                ++delivery.progressPos;
                DeliveryChanged();
            }
        } catch (const std::exception&) {
            deleted = false;
        }
        if (!deleted) {
            RemoveFile(excerpt);
            DisplayProgressMessage("No Del. for Msg #" + std::to_string(m.MsgNumber), 2);
        }
        delivery.skipOneEnabled = true;
    }

    // The server carries out the deletes only when the session ends with
    // QUIT. A connection lost on the way (an error closes it) deletes
    // nothing: take this account's lines, rows and excerpts back out.
    if (!p_.pop.Connected()) {
        for (auto it = pass.pending.rbegin(); it != pass.pending.rend(); ++it) {
            pass.log.lines.erase(pass.log.lines.begin() + static_cast<long>(it->logLine));
            if (it->reportRow) deletionReportRows.pop_back();
            RemoveFile(it->excerpt);
        }
        pass.pending.clear();
    }
    const int count = static_cast<int>(pass.pending.size());
    pass.deleted += count;
    DisplayProgressMessage(count == 0 ? std::string("Nothing to delete...")
                                      : "Deletion complete! [" + std::to_string(count) + "]",
                           2);
    p_.pop.Disconnect();
    if (s.write_deleted_log && !pass.log.Save(appPath + kDeletionLogName, writer)) {
        pass.logWriteFailed = true;
        FileNotWritten(appPath + kDeletionLogName);
    }
    return true;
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
