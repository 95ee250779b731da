/*
 * Runs one mail check. Run refuses while a connection or another command is busy; otherwise it
 * builds the delivery queue from the pending request or the bouncing option and records one
 * not-visited entry per queue row. VisitAccounts then visits the rows in order: each visit
 * connects, logs in, counts the mailbox and fetches every message through the POP client. The
 * client's callbacks, wired in the constructor, hand each fetched message to ProcessMessage for
 * analysis and listing in the message center. fetching_ and lastProcessed_ are shared between the
 * visit and these callbacks so that each message is processed once.
 */
#include "cycle/mail_check.hpp"

#include <exception>
#include <utility>

#include "analysis/message_file.hpp"
#include "cycle/images.hpp"
#include "cycle/run_guard.hpp"

namespace orvel {

namespace {

// Turns a 0-based account into its 1-based label: account 0 gives "#1".
std::string Label(int account) { return "#" + std::to_string(account + 1); }

}  // namespace

// Routes the client's events to this check; the client's incremental mode is set from the option
// here and again before each fetch.
MailCheck::MailCheck(CycleContext& cx) : cx_(cx) {
    PopPort& pop = cx_.p.pop;
    pop.onAfterRetrieve = [this] { TavPOP1AfterRetrieve(); };
    pop.onError = [this](int /*error*/, const std::string& msg) { TavPOP1Error(msg); };
    pop.onIncrementalStep = [this] { cx_.delivery.StepProgress(); };
    pop.SetIncremental(cx_.p.options.bouncing.incremental_delivery);
}

MailCheck::~MailCheck() {
    // The client may outlive the check (orvel keeps it for the program's life).
    PopPort& pop = cx_.p.pop;
    // Clearing the callbacks keeps a later client event from calling into a destroyed check.
    pop.onAfterRetrieve = nullptr;
    pop.onError = nullptr;
    pop.onIncrementalStep = nullptr;
}

bool MailCheck::IsAccountDataOK() const {
    const AccountFields f = cx_.p.accounts.Shown();
    return !f.postOffice.empty() && !f.user.empty() && !f.password.empty();
}

// ---------------------------------------------------------------- the queue

void MailCheck::AddQueueRow(int account) {
    // The caption is the 1-based account number, and the two "-+-" sub-items fill the address and
    // processing columns until the visit writes them.
    ListRow row;
    row.caption = std::to_string(account + 1);
    row.image = kImageQueued;
    row.subItems = {"-+-", "-+-"};
    cx_.delivery.queue().Append(std::move(row));
}

// The first included account after `after` (wrapping round) becomes active and
// is queued; -1 starts from the first slot.
void MailCheck::QueueNextIncluded(int after) {
    AccountsPort& accounts = cx_.p.accounts;
    const int n = accounts.Count();
    for (int step = 1; step <= n; ++step) {
        // With after 2 and four accounts the slots tried are 3, 0, 1, 2; with after -1 the scan
        // starts at slot 0. If no account is included, nothing is queued.
        const int i = ((after < 0 ? -1 : after) + step) % n;
        if (!accounts.Included(i)) continue;
        accounts.Activate(i);
        AddQueueRow(i);
        return;
    }
}

void MailCheck::BuildPOPQueue() {
    AccountsPort& accounts = cx_.p.accounts;
    const CycleViews& views = cx_.p.views;
    MessageCenter& center = cx_.center;
    const int n = accounts.Count();
    int ticked = 0;
    for (int i = 0; i < n; ++i) ticked += accounts.Included(i) ? 1 : 0;
    views.status.SetCurrentAccountCaption("Profile: " + accounts.ProfileName() +
                                          " - Account: " + accounts.Shown().fullAddress);
    // With no account ticked the queue stays as it was, and the lists are not cleared.
    if (ticked == 0) {
        cx_.p.prompt.Message("At least one account must be checked!");
        views.navigator.ShowFirstSettingsPage();
        return;
    }

    // The active account is read before anything is cleared, because the queue choices below start
    // from it or return to it.
    const int remembered = accounts.Active();
    center.ClearLists();
    center.ClearallMsgLists();
    center.Updateheaders();
    views.status.ClearStatus();
    cx_.delivery.queue().Clear();
    views.viewer.Clear();
    center.listFilling = true;

    // The request is read and reset in one step, so it applies to this check only.
    const QueueRequest request = std::exchange(request_, QueueRequest::None);
    if (request == QueueRequest::NextAccount) {
        QueueNextIncluded(remembered);
    } else if (request == QueueRequest::SingleAccount) {
        if (accounts.Active() >= 0) AddQueueRow(accounts.Active());
    } else {
        const int method = cx_.p.options.bouncing.all_or_selected;
        switch (method) {
            case config::kAllSimultaneously:
            case config::kSelectedSimultaneously: {
                const bool all = method == config::kAllSimultaneously;
                for (int i = 0; i < n; ++i) {
                    if (!all && !accounts.Included(i)) continue;
                    AddQueueRow(i);
                    // After each queued row the remembered account, when there is one, is
                    // activated again.
                    if (remembered >= 0) accounts.Activate(remembered);
                }
                break;
            }
            case config::kAllOneByOne: {
                // This visits the slot after the remembered one: remembered 3 of four accounts
                // gives 0, and none remembered (-1) also gives 0.
                const int next = (remembered + 1) % n;
                accounts.Activate(next);
                AddQueueRow(next);
                break;
            }
            default:
                // Any other method queues the next included account after the remembered one.
                QueueNextIncluded(remembered);
                break;
        }
    }
    center.listFilling = false;
}

void MailCheck::ClearQueuedLists() {
    // One visit entry is added per queue row, in row order, so SetVisit finds a row's entry by its
    // position; each queued account's list is emptied as well.
    for (std::size_t row = 0; row < cx_.delivery.queue().Count(); ++row) {
        const int account = cx_.QueueAccount(row);
        if (TTavMsgList* list = cx_.AccountList(account)) list->Clear();
        cx_.outcome.visits.push_back({account, cx_.AddressOf(account),
                                      AccountVisit::Result::NotVisited,
                                      "not reached in this check"});
    }
}

// ---------------------------------------------------------------- the check

bool MailCheck::Run() {
    const CycleViews& views = cx_.p.views;
    views.status.RestoreCaption();
    if (cx_.p.pop.Connected() || !cx_.MayStart(Command::GetMail)) {
        // A second check inside a running one (or inside a deletion, which
        // "Cancel All" leaves without its busy mark) would empty the lists
        // that the running one works on: only show what runs (there is
        // nothing to show while the window is in the tray). A request for one
        // account goes with the refused check, or the next check, even the
        // timer's, would visit that account alone.
        request_ = QueueRequest::None;
        if (!views.tray.HiddenInTray()) cx_.delivery.Show();
        return false;
    }
    views.status.SetCommandsEnabled(false);
    RunGuard guard(cx_.marks, RunKind::Check);
    // The outcome starts empty so that the entries ClearQueuedLists adds line up with the new
    // queue rows.
    cx_.outcome = {};
    cx_.center.interact.Clear();
    cx_.delivery.queue().Clear();
    // These are the widths of the caption, "Full Address" and "Message Processing" columns.
    cx_.delivery.queue().columnWidths = {40, 200, 225};
    BuildPOPQueue();
    ClearQueuedLists();
    cx_.delivery.SetAutoClose(cx_.p.options.settings.hide_delivery_screen);
    messagesCounted_ = 0;
    // The delivery window is not shown while the main window is hidden in the tray.
    if (!views.tray.HiddenInTray()) cx_.delivery.Show();
    VisitAccounts(guard);
    return true;
}

void MailCheck::VisitAccounts(RunGuard& guard) {
    DeliveryWindow& delivery = cx_.delivery;
    const CycleViews& views = cx_.p.views;
    for (std::size_t row = 0; row < delivery.queue().Count(); ++row) {
        // A pressed Cancel All is noticed here, before the next row starts; enabling the buttons
        // again marks the press as taken.
        if (!delivery.cancelAllEnabled()) {
            // The rows left say why they were not visited.
            for (std::size_t left = row; left < delivery.queue().Count(); ++left)
                SetRowText(left, 1, kAllCancelledText);
            guard.EndBusy();
            delivery.EnableButtons();
            break;
        }
        bool goOn = true;
        try {
            goOn = VisitRow(row);
        } catch (const std::exception& e) {
            // A misuse of the client (an operation on a closed connection)
            // ends this account only.
            SetVisit(row, AccountVisit::Result::Failed, std::string("check failed: ") + e.what());
            // fetching_ is cleared so that later client events do not add to the failed account's
            // list.
            if (cx_.p.pop.Connected()) cx_.p.pop.Disconnect();
            fetching_ = nullptr;
        }
        // "Skip One" was for this account, however its visit ended: a visit
        // that failed after the press must not leave the button pressed for
        // the accounts after it.
        delivery.EnableSkipOne();
        // VisitRow returns false only when the account has no server, which ends the whole check.
        if (!goOn) break;
    }

    // The main window comes forward only when messages were listed and the option asks for it; it
    // opens on the Message Center page unless the viewer already shows a message.
    if (!cx_.center.Empty() && cx_.p.options.settings.bring_window_to_front)
        views.navigator.ShowMainWindow(!views.viewer.ShowsMessage());

    AccountsPort& accounts = cx_.p.accounts;
    // With one row for account index 2 the header reads "address [#3]"; with several rows it names
    // the profile.
    if (delivery.queue().Count() == 1)
        views.status.SetSectionHeader(accounts.Shown().fullAddress + " [" +
                                      Label(accounts.Active()) + "]");
    else
        views.status.SetSectionHeader("Current Profile: " + accounts.ProfileName());
    guard.EndBusy();
    delivery.EnableButtons();
    // The bar is shown full at the end, whatever the counts were.
    delivery.SetProgress(1, 1);
    cx_.DisplayProgressMessage("Number of Accounts: " + std::to_string(delivery.queue().Count()),
                               ProgressKind::Progress);
    cx_.DisplayProgressMessage(std::to_string(messagesCounted_) + " msg(s) analyzed!",
                               ProgressKind::AccountStats);
    if (delivery.autoClose()) delivery.Hide();
}

bool MailCheck::VisitRow(std::size_t row) {
    const int account = cx_.QueueAccount(row);
    // A row whose account resolves to -1 is passed over, and the loop goes on.
    if (account < 0) return true;
    const CycleViews& views = cx_.p.views;
    PopPort& pop = cx_.p.pop;
    DeliveryWindow& delivery = cx_.delivery;
    const config::Options& options = cx_.p.options;
    visitCancelled_ = false;
    views.status.SetSectionImage(kImageChecking);
    // Focusing the row makes this visit's QueueRow progress texts land in it.
    delivery.queue().Focus(static_cast<int>(row));
    cx_.p.accounts.Activate(account);
    views.tray.SetTrayAnimation(true);
    cx_.timer.SetEnabled(false);
    views.status.SetBusyCursor(true);
    views.status.ClearStatus();
    const AccountFields shown = cx_.p.accounts.Shown();
    views.status.SetSectionHeader(shown.fullAddress + " [" + Label(account) + "]");
    // Sub-item 0 is the "Full Address" column.
    SetRowText(row, 0, shown.fullAddress);

    // Without a server the user is sent to the options page and the whole check ends (false), not
    // just this row.
    if (shown.postOffice.empty()) {
        SetRowText(row, 1, "No Data!");
        cx_.p.prompt.Message("You need to input your account details!");
        views.navigator.ShowOptionsPage();
        SetRowText(row, 1, "Not enough data for connection!");
        SetVisit(row, AccountVisit::Result::Failed, "no server given (Post Office is empty)");
        cx_.Doendretrieval();
        return false;
    }

    // The server is set before the user and password are checked; if either is missing the row is
    // marked failed and the check moves on.
    pop.SetServer(shown.postOffice, shown.user, shown.password, shown.security);
    if (!IsAccountDataOK()) {
        cx_.DisplayProgressMessage("Insufficient Data!", ProgressKind::QueueRow);
        SetVisit(row, AccountVisit::Result::Failed, "no user name or password");
        return true;
    }
    cx_.DisplayProgressMessage("Requesting Authorization...", ProgressKind::QueueRow);
    views.tray.SetTrayHint("Brennix' Orvel: " + shown.fullAddress);
    cx_.DisplayProgressMessage("Account " + shown.fullAddress, ProgressKind::Progress);
    cx_.DisplayProgressMessage("Please wait...", ProgressKind::AccountStats);

    // Connect and login failures disconnect and return true, so the next account is still visited.
    if (!pop.Connect()) {
        SetVisit(row, AccountVisit::Result::Failed, cx_.FailureReason("connect failed"));
        cx_.DisplayProgressMessage("Connect failed... Please retry later!", ProgressKind::QueueRow);
        pop.Disconnect();
        return true;
    }
    if (!pop.Login()) {
        SetVisit(row, AccountVisit::Result::Failed, cx_.FailureReason("login failed"));
        cx_.DisplayProgressMessage("Unauthorized access...", ProgressKind::QueueRow);
        pop.Disconnect();
        return true;
    }

    pop.ReadStat();
    if (!pop.Connected()) {
        // The error path has closed the connection: the mailbox was not counted.
        SetVisit(row, AccountVisit::Result::Failed, cx_.FailureReason("STAT failed"));
        return true;
    }
    const int count = pop.MsgCount();
    const std::size_t rows = delivery.queue().Count();
    delivery.SetCaption("Orvel -- Retrieving Email on " + std::to_string(rows) +
                        (rows == 1 ? " Account" : " Accounts"));
    cx_.DisplayProgressMessage("Retrieving List", ProgressKind::QueueRow);
    // A zero count still gives a maximum of 1, so the bar never has an empty range.
    delivery.SetProgressMax(count > 0 ? count : 1);
    messagesCounted_ += count;
    cx_.DisplayProgressMessage(std::to_string(count) + " msg(s) in Mail Drop",
                               ProgressKind::AccountStats);
    delivery.queue().SetImage(row, count > 0 ? kImageMail : kImageNoMail);
    views.status.ShowTrayImageInSectionHeader();
    cx_.DisplayProgressMessage("Messages: " + std::to_string(count), ProgressKind::AccountStats);
    cx_.DisplayProgressMessage(shown.fullAddress + " [" + std::to_string(count) + " Messages]",
                               ProgressKind::Progress);

    // The list hands the account's address to each message; pointing fetching_ at it and clearing
    // lastProcessed_ lets the callbacks process this fetch from its first message.
    TTavMsgList& list = *cx_.AccountList(account);
    list.AccountAddress = shown.fullAddress;
    fetching_ = &list;
    lastProcessed_ = nullptr;
    pop.SetIncremental(options.bouncing.incremental_delivery);
    // The number of top lines fetched per message comes from the surveillance level.
    pop.RetrieveAllMessages(
        list, static_cast<int>(TopLinesForLevel(options.settings.surveillance_level)));
    // The client's error path closes the connection: the fetch failed. What
    // was fetched before stays listed, but the mailbox was not read whole,
    // so it is neither "empty" nor "verified".
    const bool failed = !pop.Connected();
    if (failed)
        SetVisit(row, AccountVisit::Result::Failed, cx_.FailureReason("fetch failed"));
    else if (visitCancelled_)
        SetVisit(row, AccountVisit::Result::Cancelled, "stopped by Skip One or Cancel All");
    else
        SetVisit(row, AccountVisit::Result::Checked);

    // The client reports a message only after the next one arrives, so the last one is processed
    // here; fetching_ is then cleared so events during Disconnect do nothing.
    Tavpop1OnDisconnect();
    fetching_ = nullptr;
    pop.Disconnect();

    // A cancelled visit's row says so rather than that the mailbox was
    // read whole.
    const bool readWhole = !failed && !visitCancelled_;
    if (list.Count() > 0)
        views.viewer.ToFirst();
    else if (readWhole)
        cx_.DisplayProgressMessage(options.bouncing.incremental_delivery
                                       ? "Mail-box has nothing new!"
                                       : "Mail-box is empty!",
                                   ProgressKind::QueueRow);
    // After a whole read the row ends as, e.g., "7 msg(s) analyzed!" for count 7. After a cancel,
    // Cancel All still being enabled means the press was Skip One, so the skipped text is used;
    // otherwise the all-cancelled text is.
    if (!failed) {
        cx_.DisplayProgressMessage(
            "[" + Label(account) + "] " + shown.fullAddress + " verified... ",
            ProgressKind::Progress);
        // The client may report the last message after the press (its
        // text then lands in the row): the press's text is put back.
        SetRowText(row, 1,
                   readWhole                     ? std::to_string(count) + " msg(s) analyzed!"
                   : delivery.cancelAllEnabled() ? kSkippedText
                                                 : kAllCancelledText);
    }
    // Pending window events run before the next row is taken.
    cx_.p.pump.ProcessEvents();
    return true;
}

void MailCheck::SetVisit(std::size_t row, AccountVisit::Result result, const std::string& reason) {
    std::vector<AccountVisit>& visits = cx_.outcome.visits;
    // A row without a visit entry is ignored.
    if (row >= visits.size()) return;
    visits[row].result = result;
    visits[row].reason = reason;
}

void MailCheck::SetRowText(std::size_t row, std::size_t column, const std::string& text) {
    // Events run during a visit; a row that has gone meanwhile is left alone.
    cx_.delivery.queue().SetSubItem(row, column, text);
}

// ------------------------------------------------- per-message processing

void MailCheck::ProcessMessage(TTavMsgList& list, TTavMsg& m, bool fromDisconnect) {
    MessageCenter& center = cx_.center;
    // Setting lastProcessed_ first keeps the AfterRetrieve and disconnect paths from processing
    // this message again.
    lastProcessed_ = &m;
    m.AccountAddress = list.AccountAddress;
    cx_.p.analysis.Analyze(m);
    // The center's position k of the new entry is handed to Doendoperation.
    const std::size_t k = center.Append(&list, &m);
    center.Doendoperation(static_cast<int>(k));
    center.CountHeaders();
    const std::string size = std::to_string(list.Count());
    cx_.DisplayProgressMessage(
        "Msg " + size + "/Analysis complete",
        fromDisconnect ? ProgressKind::AccountStats : ProgressKind::QueueRow);
    // With 2 messages listed and 5 in the center the position is 3; with 3 or fewer in the center
    // it would be 2.
    cx_.delivery.SetProgressPos(static_cast<int>(list.Count()) + (center.Count() > 3 ? 1 : 0));
    // After 2 of 7 messages the text reads "Retrieving Email #3/7".
    const std::string fetching = "Retrieving Email #" + std::to_string(list.Count() + 1) + "/" +
                                 std::to_string(cx_.p.pop.MsgCount());
    // During the fetch the text goes straight to the stats label; on the disconnect path the
    // running total goes to the progress label and the text to the stats label.
    if (!fromDisconnect) {
        cx_.delivery.SetAccountStats(fetching);
    } else {
        cx_.DisplayProgressMessage(std::to_string(center.Count()) + " Analyzed for all...",
                                   ProgressKind::Progress);
        cx_.DisplayProgressMessage(fetching, ProgressKind::AccountStats);
    }
}

void MailCheck::TavPOP1AfterRetrieve() {
    // The client adds a message to the list only after this event, so the
    // message to process now is the one before it: the last of the list.
    if (!fetching_ || fetching_->Count() == 0) return;
    TTavMsg* last = fetching_->GetItem(fetching_->Count() - 1);
    // When the event for message 3 comes, the list holds 2 and message 2 is processed. If the
    // event repeats before a new message is added, the same last message is skipped.
    if (last == lastProcessed_) return;
    ProcessMessage(*fetching_, *last, false);
}

// Processes the last message, which no later AfterRetrieve event covers, then shows the account
// count and the total across all accounts.
void MailCheck::Tavpop1OnDisconnect() {
    if (fetching_ && fetching_->Count() > 0) {
        TTavMsg* last = fetching_->GetItem(fetching_->Count() - 1);
        if (last != lastProcessed_) ProcessMessage(*fetching_, *last, true);
    }
    cx_.DisplayProgressMessage(
        "Number of Accounts: " + std::to_string(cx_.delivery.queue().Count()),
        ProgressKind::Progress);
    cx_.DisplayProgressMessage("Total Number of Messages: " + std::to_string(cx_.center.Count()),
                               ProgressKind::AccountStats);
}

// The error text goes into the focused queue row. The visit learns of the failure afterwards from
// the closed connection.
void MailCheck::TavPOP1Error(const std::string& msg) {
    cx_.DisplayProgressMessage("Error/" + msg, ProgressKind::QueueRow);
    cx_.Doendretrieval();
}

}  // namespace orvel
