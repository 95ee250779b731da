/*
 * Turns messages marked for bouncing into queued bouncers and sends them over SMTP, driving the
 * delivery window as it goes. DispatchBouncers fills each marked message's template lines and
 * queues a bouncer through Add. SendQueue sends from the back of queue_ through a fresh
 * SmtpClient, reading the window's skip and cancel buttons between and during sends. FinishRun
 * closes the connection, copies the window's rows into reportRows_ and re-enables the window.
 * busy_ is set for the whole run, so a nested SendQueue only brings the window forward.
 */
#include "bounce/bounce_queue.hpp"

#include <ctime>

#include "cycle/template_placeholders.hpp"

namespace orvel {

namespace {

constexpr char kSmtpError[] = "SMTP Error!";

}  // namespace

// Entries without a message are skipped; the rest keep the center's order.
std::vector<TTavMsg*> GlobalMessages(const MessageCenter& center) {
    std::vector<TTavMsg*> out;
    for (std::size_t i = 0; i < center.Count(); ++i)
        if (TTavMsg* m = center.Entry(i).message) out.push_back(m);
    return out;
}

BounceQueue::BounceQueue(const config::Options& options, SmtpSettings smtpExtras,
                         BounceSources sources, DeliveryWindow& window, Prompt& prompt,
                         EventPump& pump)
    : options_(options),
      smtpExtras_(std::move(smtpExtras)),
      sources_(std::move(sources)),
      window_(window),
      prompt_(prompt),
      pump_(pump) {}

// Host, login, user and password come from the bouncing options; the other settings come from
// smtpExtras_, and plain login is allowed when either side allows it.
SmtpSettings BounceQueue::CurrentSmtpSettings() const {
    SmtpSettings s = smtpExtras_;
    const auto& b = options_.bouncing;
    s.server = b.smtp_host;
    s.login = b.smtp_login;
    s.user = b.smtp_user;
    s.password = b.smtp_password;
    s.allowPlainLogin = s.allowPlainLogin || b.smtp_allow_plain_login;
    return s;
}

bool BounceQueue::Add(std::optional<Bouncer> bouncer) {
    // An empty bouncer queues nothing and reports false.
    if (!bouncer) return false;
    queue_.push_back(std::move(*bouncer));
    return true;
}

void BounceQueue::DispatchBouncers() {
    if (!sources_.messages) return;
    const auto& b = options_.bouncing;
    const std::string sender = BouncerSenderText(b.smtp_host);
    auto messages = sources_.messages();
    // Walked from the last message so that SendQueue, which takes from the back of queue_, sends
    // in the messages' order: A, B, C are queued as C, B, A and sent A, B, C.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        TTavMsg& m = **it;
        // With bounce_all_deleted, a message marked for deletion but not yet for bouncing gets the
        // current rejection template; without templates it is left alone.
        if (b.bounce_all_deleted && m.CheckforDeletion && !m.Checkforbounce && sources_.templates) {
            m.Checkforbounce = true;
            m.Bouncecategory = sources_.templates->CurrentName(TemplateKind::Rejection);
            m.Bouncelines = sources_.templates->CurrentText(TemplateKind::Rejection);
        }
        if (!m.Checkforbounce) continue;
        // The filled lines are stored back into the message's own Bouncelines.
        m.Bouncelines = sources_.fillPlaceholders ? sources_.fillPlaceholders(m, m.Bouncelines)
                                                  : FilledTemplate(m, m.Bouncelines);
        // The account gets a copy of each bouncer when send_confirmation_bcc is set.
        const std::string bcc = b.send_confirmation_bcc
                                    ? "\"" + m.AccountAddress + "\" <" + m.AccountAddress + ">"
                                    : std::string();
        // The status bar is written only when a bouncer was queued and a status source exists.
        if (Add(MakeBouncer(sender, m.AccountAddress, m.From, bcc, m.Bouncecategory,
                            m.Bouncelines)) &&
            sources_.status) {
            sources_.status->SetStatusPanel(1, "Message: " + m.Subject);
            sources_.status->SetStatusPanel(2, kAddedToBouncingList);
        }
    }
}

StringList BounceQueue::FilledTemplate(const TTavMsg& m, const StringList& lines) const {
    // sources_.now, when set, is used in place of the clock.
    const std::time_t now = sources_.now ? sources_.now() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return SplitLines(FillMessagePlaceholders(m, JoinLines(lines), local));
}

void BounceQueue::CloseConnection() {
    // Does nothing before the first SendQueue has made a client.
    if (client_) client_->Close();
}

bool BounceQueue::SendQueue() {
    // A run is already in progress: the call only shows the window and reports success.
    if (busy_) {
        window_.Show();
        return true;
    }
    // An empty queue reports success without opening a connection or the window.
    if (queue_.empty()) return true;
    busy_ = true;
    lastError_.clear();
    lastSent_ = 0;
    // A new client for each run, built from the settings as they stand now.
    client_ = std::make_unique<SmtpClient>(CurrentSmtpSettings(), pump_);

    window_.queue().Clear();
    window_.queue().columnWidths = {100, 150, 250};
    window_.SetCaption("Brennix' Orvel -- Bouncing Time [" + std::to_string(queue_.size()) + "]");
    window_.SetProgress(static_cast<int>(queue_.size()) + 1, 1);
    window_.Show();
    window_.ShowProgress(ProgressKind::Progress, " Preparing for bouncing session");
    window_.ShowProgress(ProgressKind::AccountStats, " Please wait!");

    bool reachable = true;
    while (!queue_.empty()) {
        // Cancel All reads as disabled once the user has pressed it.
        if (!window_.cancelAllEnabled()) {
            // No keeps every unsent bouncer for a later run.
            if (prompt_.AskYesNo(kEmptyQueueQuestion, {}, Answer::No)) queue_.clear();
            break;
        }
        if (!window_.skipOneEnabled()) {
            // Pressed between two sends: the next bouncer is the one skipped.
            window_.EnableSkipOne();
            queue_.pop_back();
            continue;
        }
        // The back bouncer stays queued until its outcome decides whether it is dropped.
        const Bouncer& b = queue_.back();
        ListRow row;
        row.caption = b.AccountAddress;
        row.subItems = {b.SendTo, "-+-"};
        const std::size_t index = window_.queue().Append(row);
        window_.queue().Focus(static_cast<int>(index));
        window_.queue().SetSubItem(index, 1, "Ready.!");
        window_.ShowProgress(ProgressKind::Progress, " Now sending bouncer to...");
        window_.ShowProgress(ProgressKind::AccountStats, " " + b.SendTo);
        const std::string message =
            ComposeBouncerMessage(b, sources_.now ? sources_.now() : std::time(nullptr));
        window_.StepProgress();

        // The abort check returns true as soon as Skip One or Cancel All is pressed during the
        // send.
        const SmtpResult r = client_->Send(EnvelopeRecipients(b), message, [this] {
            return !window_.skipOneEnabled() || !window_.cancelAllEnabled();
        });
        if (r.outcome == SmtpOutcome::Sent) {
            ++lastSent_;
            window_.ShowProgress(ProgressKind::AccountStats, " Bouncer sent.");
            window_.queue().SetSubItem(index, 1, kSentStatus);
            queue_.pop_back();
        } else if (r.outcome == SmtpOutcome::Refused) {
            window_.ShowProgress(ProgressKind::AccountStats, std::string(" ") + kSmtpError);
            window_.queue().SetSubItem(index, 1, kFailedStatus);
            queue_.pop_back();  // tried once: a refusal would come again
        } else if (r.outcome == SmtpOutcome::Aborted) {
            // Cancel All during a send: the bouncer stays queued, and the loop's first check asks
            // about the rest.
            if (!window_.cancelAllEnabled()) {
                window_.queue().SetSubItem(index, 1, kAllCancelledText);
                continue;  // the question above decides about the queue
            }
            window_.queue().SetSubItem(index, 1, kSkippedText);
            // Skip One is re-enabled and only this bouncer is dropped.
            window_.EnableSkipOne();
            queue_.pop_back();
        } else {
            // Nothing more can go through this server now: keep the rest.
            reachable = false;
            lastError_ = r.detail;
            window_.ShowProgress(ProgressKind::AccountStats, std::string(" ") + kSmtpError);
            window_.queue().SetSubItem(index, 1, std::string(" ") + kSmtpError);
            break;
        }
    }
    FinishRun();
    // The error and its detail are shown only after FinishRun has reset the window.
    if (!reachable) prompt_.Message(std::string(kSmtpError) + "\n" + lastError_);
    return reachable;
}

void BounceQueue::FinishRun() {
    if (client_) client_->Close();
    const ListModel& rows = window_.queue();
    // The window's list was cleared at the start of this run, and its rows are appended to
    // reportRows_, which grows across runs; each row needs the two sub-items SendQueue gives it.
    for (std::size_t i = 0; i < rows.Count(); ++i) {
        const auto& r = rows[i];
        // The rows end up in an HTML report: what the message gave shows as text.
        reportRows_.push_back("<TR><TD>" + HtmlEscape(r.caption) + "</TD><TD>" +
                              HtmlEscape(r.subItems.at(0)) + "</TD><TD>" +
                              HtmlEscape(r.subItems.at(1)) + "</TD></TR>");
    }
    window_.ShowProgress(ProgressKind::Progress, " Replies sent: " + std::to_string(lastSent_));
    window_.ShowProgress(ProgressKind::AccountStats, " Bouncing completed!");
    if (window_.autoClose()) window_.Hide();
    window_.EnableButtons();
    window_.SetProgress(1, 1);
    // Cleared last, so the window is reset before another SendQueue can start a run.
    busy_ = false;
}

}  // namespace orvel
