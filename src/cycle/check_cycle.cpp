#include "cycle/check_cycle.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "analysis/message_file.hpp"
#include "common/integer.hpp"
#include "cycle/cycle_options.hpp"
#include "cycle/images.hpp"
#include "platform/paths.hpp"

namespace orvel {

namespace {

// Clears a mark on every way out of a scope, exceptions included: a check
// that fails half-way must leave the program able to start the next one.
class MarkGuard {
  public:
    explicit MarkGuard(bool& mark) : mark_(mark) { mark_ = true; }
    ~MarkGuard() { mark_ = false; }
    MarkGuard(const MarkGuard&) = delete;
    MarkGuard& operator=(const MarkGuard&) = delete;

  private:
    bool& mark_;
};

std::string Label(int account) { return "#" + std::to_string(account + 1); }

}  // namespace

CheckCycle::CheckCycle(Ports ports)
    : center(ports.options, ports.analysis, ports.accounts, ports.prompt, ports.desktop),
      marks(center, ports.templates, ports.prompt),
      appPath(GetAppPath()),
      quarantineFolder(QuarantineFolder()),
      p_(ports) {
    center.progress = [this](const std::string& text, ProgressKind kind) {
        DisplayProgressMessage(text, kind);
    };
    p_.pop.onAfterRetrieve = [this] { TavPOP1AfterRetrieve(); };
    p_.pop.onError = [this](int error, const std::string& msg) { TavPOP1Error(error, msg); };
    p_.pop.onIncrementalStep = [this] {
        ++delivery.progressPos;
        DeliveryChanged();
    };
    timer.intervalMs = int64_t{p_.options.settings.time_bar} * 60000;
    p_.pop.SetIncremental(p_.options.bouncing.incremental_delivery);
}

void CheckCycle::CreateAllMsgLists() {
    lists_.clear();
    for (int i = 0; i < p_.accounts.Count(); ++i) lists_.push_back(std::make_unique<TTavMsgList>());
}

TTavMsgList* CheckCycle::AccountList(int account) {
    if (account < 0) return nullptr;
    // Accounts added after start get their list on first use.
    while (static_cast<std::size_t>(account) >= lists_.size())
        lists_.push_back(std::make_unique<TTavMsgList>());
    return lists_[static_cast<std::size_t>(account)].get();
}

void CheckCycle::DeliveryChanged() { p_.desktop.DeliveryWindowChanged(); }

void CheckCycle::DisplayProgressMessage(const std::string& text, ProgressKind kind) {
    const std::string shown = " " + text;
    switch (kind) {
        case ProgressKind::Progress:
            delivery.lblProgress = shown;
            break;
        case ProgressKind::AccountStats:
            delivery.lbaccounstats = shown;
            break;
        case ProgressKind::QueueRow:
            if (int f = delivery.queue.Focused(); f >= 0)
                delivery.queue.SetSubItem(static_cast<std::size_t>(f), 1, shown);
            break;
    }
    p_.desktop.ShowProgress(kind, shown);
    DeliveryChanged();
}

bool CheckCycle::IsAccountDataOK() const {
    const AccountFields f = p_.accounts.Shown();
    return !f.postOffice.empty() && !f.user.empty() && !f.password.empty();
}

int CheckCycle::QueueAccount(std::size_t row) const {
    // Queue captions are the account numbers this cycle wrote.
    return ParseInteger<int>(delivery.queue[row].caption).value_or(0) - 1;
}

// ---------------------------------------------------------------- the queue

void CheckCycle::AddQueueRow(int account) {
    ListRow row;
    row.caption = std::to_string(account + 1);
    row.image = kImageQueued;
    row.subItems = {"-+-", "-+-"};
    delivery.queue.Append(std::move(row));
}

// The first included account after `after` (wrapping round) becomes active and
// is queued; -1 starts from the first slot.
void CheckCycle::QueueNextIncluded(int after) {
    const int n = p_.accounts.Count();
    for (int step = 1; step <= n; ++step) {
        const int i = ((after < 0 ? -1 : after) + step) % n;
        if (!p_.accounts.Included(i)) continue;
        p_.accounts.Activate(i);
        AddQueueRow(i);
        return;
    }
}

void CheckCycle::BuildPOPQueue() {
    const int n = p_.accounts.Count();
    int ticked = 0;
    for (int i = 0; i < n; ++i) ticked += p_.accounts.Included(i) ? 1 : 0;
    p_.desktop.SetCurrentAccountCaption("Profile: " + p_.accounts.ProfileName() +
                                        " - Account: " + p_.accounts.Shown().fullAddress);
    if (ticked == 0) {
        p_.prompt.Message("At least one account must be checked!");
        p_.desktop.ShowFirstSettingsPage();
        return;
    }

    const int remembered = p_.accounts.Active();
    center.ClearLists();
    center.ClearallMsgLists();
    center.Updateheaders();
    p_.desktop.ClearStatus();
    delivery.queue.Clear();
    p_.desktop.ClearViewer();
    center.listFilling = true;

    const QueueRequest request = std::exchange(queueRequest, QueueRequest::None);
    if (request == QueueRequest::NextAccount) {
        QueueNextIncluded(remembered);
    } else if (request == QueueRequest::SingleAccount) {
        if (p_.accounts.Active() >= 0) AddQueueRow(p_.accounts.Active());
    } else {
        switch (p_.options.bouncing.all_or_selected) {
            case config::kAllSimultaneously:
            case config::kSelectedSimultaneously: {
                const bool all = p_.options.bouncing.all_or_selected == config::kAllSimultaneously;
                for (int i = 0; i < n; ++i) {
                    if (!all && !p_.accounts.Included(i)) continue;
                    AddQueueRow(i);
                    if (remembered >= 0) p_.accounts.Activate(remembered);
                }
                break;
            }
            case config::kAllOneByOne: {
                const int next = (remembered + 1) % n;
                p_.accounts.Activate(next);
                AddQueueRow(next);
                break;
            }
            default:
                QueueNextIncluded(remembered);
                break;
        }
    }
    center.listFilling = false;
    DeliveryChanged();
}

// ---------------------------------------------------------------- the check

void CheckCycle::RetrieveMail() {
    p_.desktop.RestoreCaption();
    if (p_.pop.Connected() || busy || deleting) {
        // A second check inside a running one (or inside a deletion, which
        // "Cancel All" leaves without its busy mark) would empty the lists
        // that the running one works on: only show what runs (there is
        // nothing to show while the window is in the tray).
        if (!p_.desktop.HiddenInTray()) ShowDelivery();
        return;
    }
    p_.desktop.SetCommandsEnabled(false);
    {
        MarkGuard guard(busy);
        outcome = {};
        center.interact.Clear();
        delivery.queue.Clear();
        delivery.queue.columnWidths = {40, 200, 225};
        BuildPOPQueue();
        ClearQueuedLists();
        delivery.autoClose = p_.options.settings.hide_delivery_screen;
        messagesCounted = 0;
        if (!p_.desktop.HiddenInTray()) ShowDelivery();
        VisitAccounts();
    }
    EndOfCheck();
}

void CheckCycle::VisitAccounts() {
    for (std::size_t row = 0; row < delivery.queue.Count(); ++row) {
        if (!delivery.cancelAllEnabled) {
            busy = false;
            delivery.cancelAllEnabled = delivery.skipOneEnabled = true;
            DeliveryChanged();
            break;
        }
        if (!delivery.skipOneEnabled) continue;
        bool goOn = true;
        try {
            goOn = VisitRow(row);
        } catch (const std::exception& e) {
            // A misuse of the client (an operation on a closed connection)
            // ends this account only.
            SetVisit(row, AccountVisit::Result::Failed, std::string("check failed: ") + e.what());
            if (p_.pop.Connected()) p_.pop.Disconnect();
            fetching_ = nullptr;
        }
        if (!goOn) break;
    }

    if (!center.Empty() && p_.options.settings.bring_window_to_front)
        p_.desktop.ShowMainWindow(!p_.desktop.ViewerShowsMessage());

    const int active = p_.accounts.Active();
    if (delivery.queue.Count() == 1)
        p_.desktop.SetSectionHeader(p_.accounts.Shown().fullAddress + " [" + Label(active) + "]");
    else
        p_.desktop.SetSectionHeader("Current Profile: " + p_.accounts.ProfileName());
    busy = false;
    delivery.cancelAllEnabled = delivery.skipOneEnabled = true;
    delivery.progressMax = 1;
    delivery.progressPos = 1;
    DisplayProgressMessage("Number of Accounts: " + std::to_string(delivery.queue.Count()),
                           ProgressKind::Progress);
    DisplayProgressMessage(std::to_string(messagesCounted) + " msg(s) analyzed!",
                           ProgressKind::AccountStats);
    if (delivery.autoClose) HideDelivery();
}

bool CheckCycle::VisitRow(std::size_t row) {
    const int account = QueueAccount(row);
    if (account < 0) return true;
    visitCancelled_ = false;
    p_.desktop.SetSectionImage(kImageChecking);
    delivery.queue.Focus(static_cast<int>(row));
    p_.accounts.Activate(account);
    p_.desktop.SetTrayAnimation(true);
    SetTimerEnabled(false);
    p_.desktop.SetBusyCursor(true);
    p_.desktop.ClearStatus();
    const AccountFields shown = p_.accounts.Shown();
    p_.desktop.SetSectionHeader(shown.fullAddress + " [" + Label(account) + "]");
    SetRowText(row, 0, shown.fullAddress);

    if (shown.postOffice.empty()) {
        SetRowText(row, 1, "No Data!");
        p_.prompt.Message("You need to input your account details!");
        p_.desktop.ShowOptionsPage();
        SetRowText(row, 1, "Not enough data for connection!");
        SetVisit(row, AccountVisit::Result::Failed, "no server given (Post Office is empty)");
        Doendretrieval();
        return false;
    }

    p_.pop.SetServer(shown.postOffice, shown.user, shown.password, shown.security);
    if (!IsAccountDataOK()) {
        DisplayProgressMessage("Insufficient Data!", ProgressKind::QueueRow);
        SetVisit(row, AccountVisit::Result::Failed, "no user name or password");
        return true;
    }
    DisplayProgressMessage("Requesting Authorization...", ProgressKind::QueueRow);
    p_.desktop.SetTrayHint("Brennix' Orvel: " + shown.fullAddress);
    DisplayProgressMessage("Account " + shown.fullAddress, ProgressKind::Progress);
    DisplayProgressMessage("Please wait...", ProgressKind::AccountStats);

    if (!p_.pop.Connect()) {
        SetVisit(row, AccountVisit::Result::Failed, FailureReason("connect failed"));
        DisplayProgressMessage("Connect failed... Please retry later!", ProgressKind::QueueRow);
        p_.pop.Disconnect();
        return true;
    }
    if (!p_.pop.Login()) {
        SetVisit(row, AccountVisit::Result::Failed, FailureReason("login failed"));
        DisplayProgressMessage("Unauthorized access...", ProgressKind::QueueRow);
        p_.pop.Disconnect();
        return true;
    }

    p_.pop.ReadStat();
    if (!p_.pop.Connected()) {
        // The error path has closed the connection: the mailbox was not counted.
        SetVisit(row, AccountVisit::Result::Failed, FailureReason("STAT failed"));
        return true;
    }
    const int count = p_.pop.MsgCount();
    const std::size_t rows = delivery.queue.Count();
    delivery.caption = "Orvel -- Retrieving Email on " + std::to_string(rows) +
                       (rows == 1 ? " Account" : " Accounts");
    DisplayProgressMessage("Retrieving List", ProgressKind::QueueRow);
    delivery.progressMax = count > 0 ? count : 1;
    messagesCounted += count;
    DisplayProgressMessage(std::to_string(count) + " msg(s) in Mail Drop",
                           ProgressKind::AccountStats);
    delivery.queue.SetImage(row, count > 0 ? kImageMail : kImageNoMail);
    p_.desktop.ShowTrayImageInSectionHeader();
    DisplayProgressMessage("Messages: " + std::to_string(count), ProgressKind::AccountStats);
    DisplayProgressMessage(shown.fullAddress + " [" + std::to_string(count) + " Messages]",
                           ProgressKind::Progress);

    TTavMsgList& list = *AccountList(account);
    list.AccountAddress = shown.fullAddress;
    fetching_ = &list;
    lastProcessed_ = nullptr;
    p_.pop.SetIncremental(p_.options.bouncing.incremental_delivery);
    p_.pop.RetrieveAllMessages(
        list, static_cast<int>(TopLinesForLevel(p_.options.settings.surveillance_level)));
    // The client's error path closes the connection: the fetch failed. What
    // was fetched before stays listed, but the mailbox was not read whole,
    // so it is neither "empty" nor "verified".
    const bool failed = !p_.pop.Connected();
    if (failed)
        SetVisit(row, AccountVisit::Result::Failed, FailureReason("fetch failed"));
    else if (visitCancelled_)
        SetVisit(row, AccountVisit::Result::Cancelled, "stopped by Skip One or Cancel All");
    else
        SetVisit(row, AccountVisit::Result::Checked);

    Tavpop1OnDisconnect();
    fetching_ = nullptr;
    p_.pop.Disconnect();

    if (list.Count() > 0)
        p_.desktop.ViewerToFirst();
    else if (!failed)
        DisplayProgressMessage(p_.options.bouncing.incremental_delivery
                                   ? "Mail-box has nothing new!"
                                   : "Mail-box is empty!",
                               ProgressKind::QueueRow);
    if (!failed) {
        DisplayProgressMessage("[" + Label(account) + "] " + shown.fullAddress + " verified... ",
                               ProgressKind::Progress);
        SetRowText(row, 1, std::to_string(count) + " msg(s) analyzed!");
    }
    p_.pump.ProcessEvents();
    delivery.skipOneEnabled = true;
    DeliveryChanged();
    return true;
}

void CheckCycle::SetVisit(std::size_t row, AccountVisit::Result result, const std::string& reason) {
    if (row >= outcome.visits.size()) return;
    outcome.visits[row].result = result;
    outcome.visits[row].reason = reason;
}

std::string CheckCycle::FailureReason(const std::string& what) const {
    const std::string why = p_.pop.ErrorText();
    return why.empty() ? what : what + ": " + why;
}

void CheckCycle::ClearQueuedLists() {
    for (std::size_t row = 0; row < delivery.queue.Count(); ++row) {
        const int account = QueueAccount(row);
        if (TTavMsgList* list = AccountList(account)) list->Clear();
        outcome.visits.push_back({account, AddressOf(account), AccountVisit::Result::NotVisited,
                                  "not reached in this check"});
    }
}

void CheckCycle::DeletionFailed(std::size_t row, const std::string& what) {
    const int account = QueueAccount(row);
    outcome.deletionFailures.push_back({account, AddressOf(account), AccountVisit::Result::Failed,
                                        "deletion: " + FailureReason(what)});
}

std::string CheckCycle::AddressOf(int account) const {
    if (account < 0 || account >= p_.accounts.Count()) return {};
    return p_.accounts.Stored(account).fullAddress;
}

void CheckCycle::FileNotWritten(const std::string& path) {
    if (std::find(outcome.filesNotWritten.begin(), outcome.filesNotWritten.end(), path) ==
        outcome.filesNotWritten.end())
        outcome.filesNotWritten.push_back(path);
}

void CheckCycle::SetRowText(std::size_t row, std::size_t column, const std::string& text) {
    // Events run during a visit; a row that has gone meanwhile is left alone.
    delivery.queue.SetSubItem(row, column, text);
    DeliveryChanged();
}

void CheckCycle::EndOfCheck() {
    if (p_.options.settings.automatic_deletion && !automaticDeletionByCaller) btndeleteClick();
    if (p_.options.settings.auto_adjust_timer) {
        // Milliseconds as the timer holds them: a signed 32-bit number.
        const auto v = static_cast<int32_t>(static_cast<uint32_t>(messagesCounted) * 10000u);
        if (v >= 0 && timer.intervalMs < v) SetTimerInterval(v);
    }
    Doendretrieval();
    p_.desktop.ArrangeToolbars();
    if (!center.interact.Empty()) p_.desktop.ShowInteractiveWindow();
}

void CheckCycle::Timer1Timer() {
    RetrieveMail();
    SetTimerInterval(int64_t{p_.options.settings.time_bar} * 60000);
}

void CheckCycle::GetNextAccount1Click() {
    p_.desktop.RestoreCaption();
    queueRequest = QueueRequest::NextAccount;
    Timer1Timer();
}

void CheckCycle::MnsubAccountsClick(int account) {
    p_.accounts.Activate(account);
    queueRequest = QueueRequest::SingleAccount;
    RetrieveMail();
}

// ------------------------------------------------- per-message processing

void CheckCycle::ProcessMessage(TTavMsgList& list, TTavMsg& m, bool fromDisconnect) {
    lastProcessed_ = &m;
    m.AccountAddress = list.AccountAddress;
    p_.analysis.Analyze(m, p_.options.settings.surveillance_level);
    const std::size_t k = center.Append(&list, &m);
    center.Doendoperation(static_cast<int>(k));
    center.CountHeaders();
    const std::string size = std::to_string(list.Count());
    DisplayProgressMessage("Msg " + size + "/Analysis complete",
                           fromDisconnect ? ProgressKind::AccountStats : ProgressKind::QueueRow);
    delivery.progressPos = static_cast<int>(list.Count()) + (center.Count() > 3 ? 1 : 0);
    const std::string fetching = "Retrieving Email #" + std::to_string(list.Count() + 1) + "/" +
                                 std::to_string(p_.pop.MsgCount());
    if (!fromDisconnect) {
        delivery.lbaccounstats = fetching;
    } else {
        DisplayProgressMessage(std::to_string(center.Count()) + " Analyzed for all...",
                               ProgressKind::Progress);
        DisplayProgressMessage(fetching, ProgressKind::AccountStats);
    }
    DeliveryChanged();
}

void CheckCycle::TavPOP1AfterRetrieve() {
    // The client adds a message to the list only after this event, so the
    // message to process now is the one before it: the last of the list.
    if (!fetching_ || fetching_->Count() == 0) return;
    TTavMsg* last = fetching_->GetItem(fetching_->Count() - 1);
    if (last == lastProcessed_) return;
    ProcessMessage(*fetching_, *last, false);
}

void CheckCycle::Tavpop1OnDisconnect() {
    if (fetching_ && fetching_->Count() > 0) {
        TTavMsg* last = fetching_->GetItem(fetching_->Count() - 1);
        if (last != lastProcessed_) ProcessMessage(*fetching_, *last, true);
    }
    DisplayProgressMessage("Number of Accounts: " + std::to_string(delivery.queue.Count()),
                           ProgressKind::Progress);
    DisplayProgressMessage("Total Number of Messages: " + std::to_string(center.Count()),
                           ProgressKind::AccountStats);
}

void CheckCycle::TavPOP1Error(int /*error*/, const std::string& msg) {
    DisplayProgressMessage("Error/" + msg, ProgressKind::QueueRow);
    Doendretrieval();
}

void CheckCycle::Doendretrieval() {
    p_.desktop.SetBusyCursor(false);
    center.Updateheaders();
    SetTimerEnabled(true);
    IdleLook();
}

void CheckCycle::IdleLook() {
    p_.desktop.SetTrayAnimation(false);
    const int image = (center.lvin.Empty() && center.lvout.Empty()) ? kImageNoMail : kImageMail;
    p_.desktop.SetTrayImage(image);
    p_.desktop.SetSectionImage(image);
}

int CheckCycle::something2delete() {
    int marked = 0;
    for (std::size_t i = center.Count(); i-- > 0;) {
        const TTavMsg* m = center.Entry(i).message;
        if (m->CheckforDeletion)
            ++marked;
        else
            p_.pop.AddKnownUIDL(m->UIDL);
    }
    return marked;
}

// ------------------------------------------------- the delivery window

void CheckCycle::BtnCancelClick() {
    visitCancelled_ = true;
    p_.pop.Abort();
    Doendretrieval();
    p_.desktop.ClearStatus();
}

void CheckCycle::CancelAllClick() {
    BtnCancelClick();
    delivery.cancelAllEnabled = delivery.skipOneEnabled = false;
    if (int f = delivery.queue.Focused(); f >= 0)
        delivery.queue.SetSubItem(static_cast<std::size_t>(f), 1, "All deliveries cancelled");
    DeliveryChanged();
}

void CheckCycle::SkipOneClick() {
    BtnCancelClick();
    delivery.skipOneEnabled = false;
    if (int f = delivery.queue.Focused(); f >= 0)
        delivery.queue.SetSubItem(static_cast<std::size_t>(f), 1, "Current operation cancelled");
    DeliveryChanged();
}

void CheckCycle::HideDelivery() {
    delivery.visible = false;
    delivery.cancelAllEnabled = delivery.skipOneEnabled = true;
    DeliveryChanged();
}

void CheckCycle::CloseDelivery() {
    HideDelivery();
    delivery.queue.Clear();
    DeliveryChanged();
}

void CheckCycle::ShowDelivery() {
    delivery.visible = true;
    DeliveryChanged();
}

void CheckCycle::SetAutoClose(bool on) {
    delivery.autoClose = on;
    p_.options.settings.hide_delivery_screen = on;
    p_.options.Changed(config::kDeliveryScreenValue);
    DeliveryChanged();
}

// ------------------------------------------------- delivery mode

void CheckCycle::Incremental1Click() {
    p_.options.bouncing.incremental_delivery = true;
    p_.options.Changed(config::kDeliveryMethodValue);
    p_.pop.SetIncremental(true);
    p_.desktop.ShowDeliveryMode(true);
}

void CheckCycle::Complete1Click() {
    p_.options.bouncing.incremental_delivery = false;
    p_.options.Changed(config::kDeliveryMethodValue);
    p_.pop.SetIncremental(false);
    p_.desktop.ShowDeliveryMode(false);
}

void CheckCycle::Deleteincrementalref1Click() { p_.pop.ClearKnownUIDLs(); }

// ------------------------------------------------- the timer

void CheckCycle::TrackBar1Change(int minutes) {
    p_.options.settings.time_bar = minutes;
    p_.options.Changed(config::kTimeBarValue);
    SetTimerInterval(int64_t{minutes} * 60000);
}

void CheckCycle::SetTimerEnabled(bool on) {
    if (on && !timer.enabled)
        timer.due = p_.clock.Now() + std::chrono::milliseconds(timer.intervalMs);
    timer.enabled = on;
}

void CheckCycle::SetTimerInterval(int64_t ms) {
    // Setting the interval restarts a running timer, as a window timer does.
    timer.intervalMs = ms;
    if (timer.enabled) timer.due = p_.clock.Now() + std::chrono::milliseconds(ms);
}

void CheckCycle::StartTimerAtStartUp() {
    if (p_.options.settings.start_immediately) SetTimerInterval(1000);
    SetTimerEnabled(true);
}

bool CheckCycle::PollTimer() {
    if (!timer.enabled || p_.clock.Now() < timer.due) return false;
    timer.due = p_.clock.Now() + std::chrono::milliseconds(timer.intervalMs);
    Timer1Timer();
    return true;
}

}  // namespace orvel
