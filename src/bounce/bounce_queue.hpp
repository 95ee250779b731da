// The bounce queue: bouncers built from the marked messages, waiting to be
// sent, and the sending run that shows its progress in the delivery window.
//
// A run sends from the last queued to the first. A bouncer is tried once: a
// refused one is dropped and reported as failed. "Skip One" skips the
// bouncer in hand and the run goes on; "Cancel All" asks whether to empty the
// queue, and No keeps it for a later run. When the server cannot be reached
// the run returns to idle with "SMTP Error!" and the unsent bouncers stay
// queued. Only bouncers the server accepted are ever reported as sent.
#pragma once

#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include "bounce/bouncer.hpp"
#include "bounce/smtp_client.hpp"
#include "config/options.hpp"
#include "cycle/cycle_ports.hpp"
#include "cycle/delivery_window.hpp"
#include "cycle/desktop_views.hpp"
#include "cycle/message_center.hpp"
#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "platform/prompt.hpp"

namespace orvel {

inline constexpr char kSentStatus[] = "Bouncer sent off";
inline constexpr char kFailedStatus[] = " Send Failed.";
inline constexpr char kEmptyQueueQuestion[] = "Empty bouncing queue?";
inline constexpr char kAddedToBouncingList[] = "added to bouncing list, to be sent later...";

// Where the queue reads what it needs: the marked messages, the current
// Rejection template and the placeholder filling of the templates.
struct BounceSources {
    std::function<std::vector<TTavMsg*>()> messages;
    TemplatesPort* templates = nullptr;
    // Fills the placeholders of a template text for a message; the templates'
    // own filling (FillMessagePlaceholders) when not set.
    std::function<StringList(const TTavMsg&, const StringList&)> fillPlaceholders;
    std::function<std::time_t()> now;
    // The main window's status bar, told of each bouncer queued; none: not told.
    StatusView* status = nullptr;
};

// The messages of the global message list, in its order.
std::vector<TTavMsg*> GlobalMessages(const MessageCenter& center);

class BounceQueue : public BouncePort {
  public:
    BounceQueue(const config::Options& options, SmtpSettings smtpExtras, BounceSources sources,
                DeliveryWindow& window, Prompt& prompt, EventPump& pump);

    // Queues a bouncer for every message marked for bouncing (and for every
    // one marked for deletion when "Bounce all deleted" is ticked).
    void DispatchBouncers() override;
    // SendSMTPMsgList: false when the server could not be used.
    bool SendQueue() override;
    void CloseConnection() override;

    // Queues one bouncer; false (nothing queued) without a valid recipient.
    bool Add(std::optional<Bouncer> bouncer);
    const std::vector<Bouncer>& queue() const { return queue_; }
    bool busy() const { return busy_; }
    // "<TR><TD>account</TD><TD>recipient</TD><TD>status</TD></TR>" per bouncer handled.
    const StringList& reportRows() const { return reportRows_; }
    StringList TakeReportRows() override { return std::exchange(reportRows_, {}); }
    // The last run's failure message for the user (empty after a clean run).
    const std::string& lastError() const { return lastError_; }
    int lastSentCount() const { return lastSent_; }

  private:
    const config::Options& options_;
    SmtpSettings smtpExtras_;
    BounceSources sources_;
    DeliveryWindow& window_;
    Prompt& prompt_;
    EventPump& pump_;
    std::unique_ptr<SmtpClient> client_;
    std::vector<Bouncer> queue_;
    StringList reportRows_;
    std::string lastError_;
    int lastSent_ = 0;
    bool busy_ = false;

    SmtpSettings CurrentSmtpSettings() const;
    void FinishRun();
    // A template's lines for message `m`, its placeholders filled with the local time now.
    StringList FilledTemplate(const TTavMsg& m, const StringList& lines) const;
};

}  // namespace orvel
