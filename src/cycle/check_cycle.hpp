// The check cycle: the account queue, the visit of each account over the
// POP3 client, the per-message processing, the check timer, "Skip One" and
// "Cancel All", and the deletion pass with its log and quarantine.
//
// Single-threaded. Re-entry is guarded by the busy mark; the POP3 client
// pumps events between socket calls, so the delivery window's buttons (the
// Skip/Cancel/Hide methods here) can run in the middle of a visit.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/options.hpp"
#include "cycle/cycle_ports.hpp"
#include "cycle/desktop.hpp"
#include "cycle/list_model.hpp"
#include "cycle/marks.hpp"
#include "cycle/message_center.hpp"
#include "cycle/pop_port.hpp"
#include "cycle/progress_kind.hpp"
#include "mail/tav_msg.hpp"
#include "platform/clock.hpp"
#include "platform/event_pump.hpp"
#include "platform/prompt.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

// The delivery window TFrmWait as a model.
struct DeliveryWindow {
    bool visible = false;
    std::string caption = "Brennix' Orvel... Retrieving Email List";
    std::string lblProgress = "Please wait while OrvelGuard! connects to your server...";
    std::string lbaccounstats = "Current account:";
    int progressMax = 1;
    int progressPos = 0;
    ListModel queue;  // LVWaitAccounts: caption, "Full Address", "Message Processing"
    // The two cancel requests live in the buttons' enabled state.
    bool cancelAllEnabled = true;
    bool skipOneEnabled = true;
    bool autoClose =
        true;  // "Close this window automatically after each delivery or deletion operation"
};

// How one queued account fared in the last check, for callers that must say
// so (orvel-check's exit status); the windows show the progress texts.
struct AccountVisit {
    enum class Result {
        NotVisited,  // the check ended before it ("Cancel All", no server given)
        Checked,     // its whole mailbox was read
        Failed,      // connect, login or fetch failed
        Cancelled,   // "Skip One" or "Cancel All" stopped it
    };
    int account = -1;
    std::string address;
    Result result = Result::NotVisited;
    std::string reason;  // why it was not checked, e.g. "login failed: [AUTH] ..."
};

// What went wrong since the last check began, in the check and in the
// deletion passes after it.
struct CheckOutcome {
    std::vector<AccountVisit> visits;  // one per queue row, in queue order
    // Accounts a deletion pass could not reach (their marked messages stay).
    std::vector<AccountVisit> deletionFailures;
    StringList filesNotWritten;  // paths of files that could not be written
};

// A check asked for one account rather than by the delivery method: "Get
// Next Account", or an account chosen from the accounts menu.
enum class QueueRequest { None, NextAccount, SingleAccount };

// The check timer Timer1, run from the injected clock.
struct CheckTimer {
    bool enabled = false;
    int64_t intervalMs = 180000;
    std::chrono::system_clock::time_point due{};
};

class CheckCycle {
  public:
    struct Ports {
        config::Options& options;
        AccountsPort& accounts;
        AnalysisPort& analysis;
        PopPort& pop;
        TemplatesPort& templates;
        BouncePort& bounce;
        Prompt& prompt;
        CycleDesktop& desktop;
        Clock& clock;
        EventPump& pump;
    };

    explicit CheckCycle(Ports ports);
    CheckCycle(const CheckCycle&) = delete;
    CheckCycle& operator=(const CheckCycle&) = delete;

    MessageCenter center;
    Marks marks;
    DeliveryWindow delivery;
    CheckTimer timer;

    // Program folder (deletion log) and quarantine folder, both ending with "/".
    std::string appPath;
    std::string quarantineFolder;
    // How files are written (tests give one that fails after N bytes).
    ByteWriter writer;

    // Marks and counters.
    bool busy = false;
    bool deleting = false;
    int messagesCounted = 0;
    // What the next check visits instead of the accounts the delivery method names.
    QueueRequest queueRequest = QueueRequest::None;
    // Rows of the deletion report, added by each deletion, emptied by the report.
    StringList deletionReportRows;
    // How the last check and the deletions after it went.
    CheckOutcome outcome;
    // "Delete unauthorized email automatically" runs "Delete Spam" at the end
    // of every check. A caller that must show the lists first, or that was
    // not asked to delete (orvel-check run), sets this and decides itself.
    bool automaticDeletionByCaller = false;

    // One empty message list per configured account, in account order.
    void CreateAllMsgLists();
    TTavMsgList* AccountList(int account);

    // ---- The check
    void RetrieveMail();
    void Timer1Timer();
    void GetNextAccount1Click();
    void MnsubAccountsClick(int account);
    void BuildPOPQueue();
    void DisplayProgressMessage(const std::string& text, ProgressKind kind);
    bool IsAccountDataOK() const;
    void Doendretrieval();
    int something2delete();

    // ---- The delivery window's controls
    void CancelAllClick();  // "Cancel All"
    void SkipOneClick();    // "Skip One"
    void HideDelivery();    // "Hide", or any other way of hiding it
    void CloseDelivery();   // closing also empties the queue
    void ShowDelivery();
    void SetAutoClose(bool on);  // the window's check box, copied to the option

    // ---- Delivery mode and the incremental reference
    void Incremental1Click();
    void Complete1Click();
    void Deleteincrementalref1Click();

    // ---- Timer
    // "Time between checks" changed: the interval follows it.
    void TrackBar1Change(int minutes);
    void SetTimerEnabled(bool on);
    void SetTimerInterval(int64_t ms);
    // Runs Timer1Timer when the timer is due; true when it ran.
    bool PollTimer();
    // The start-up actions' last steps: with "Retrieve message list
    // immediately upon start" the first check comes after one second (the
    // check puts the interval back); then the timer runs.
    void StartTimerAtStartUp();

    // ---- Deletion
    void btndeleteClick();

    // ---- Quarantine
    void tlbtnClearMQEClick();
    // Start-up: "Clear MQE" when the folder holds more files than the log may.
    void QuarantineCountCheck();

  private:
    Ports p_;
    std::vector<std::unique_ptr<TTavMsgList>> lists_;
    // The account being fetched, and the last of its messages processed.
    TTavMsgList* fetching_ = nullptr;
    const TTavMsg* lastProcessed_ = nullptr;
    // "Skip One" or "Cancel All" was pressed during the account being visited.
    bool visitCancelled_ = false;

    void AddQueueRow(int account);
    void QueueNextIncluded(int after);
    void SetRowText(std::size_t row, std::size_t column, const std::string& text);
    void VisitAccounts();
    // One account of the check; false when the loop must end.
    bool VisitRow(std::size_t row);
    // Records how the account of a queue row fared.
    void SetVisit(std::size_t row, AccountVisit::Result result, const std::string& reason = {});
    // "what failed: why", with the POP3 client's account of the failure.
    std::string FailureReason(const std::string& what) const;
    // Empties the lists of the queued accounts, so that nothing fetched by
    // an earlier check stays behind to be deleted unseen, and notes each
    // account as not reached yet.
    void ClearQueuedLists();
    // A deletion pass could not reach the account of a queue row.
    void DeletionFailed(std::size_t row, const std::string& what);
    void FileNotWritten(const std::string& path);
    // The stored full address of an account; empty for no account.
    std::string AddressOf(int account) const;
    void BtnCancelClick();
    void ProcessMessage(TTavMsgList& list, TTavMsg& m, bool fromDisconnect);
    void TavPOP1AfterRetrieve();
    void Tavpop1OnDisconnect();
    void TavPOP1Error(int error, const std::string& msg);
    void EndOfCheck();
    void IdleLook();

    void GoDeleteThemAll();
    bool DeleteInAccount(std::size_t row, class DeletionPass& pass);
    // Deletes the account's marked messages through a journal, QUIT included;
    // the number the server removed.
    int DeleteMarked(TTavMsgList& list, const AccountFields& stored, DeletionPass& pass);
    // Settles, by asking the server, earlier deletions on this mailbox whose QUIT went unanswered.
    void SettleUnanswered(const AccountFields& stored, DeletionPass& pass);
    void EndDeletionEarly();
    void TellAfterDeletion(const DeletionPass& pass);
    void ClearMessageLists();
    void DeliveryChanged();
    int QueueAccount(std::size_t row) const;
};

}  // namespace orvel
