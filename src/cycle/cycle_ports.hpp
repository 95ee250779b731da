// The other subsystems as the check cycle sees them: the accounts, the
// analysis and verdict score, the bounce templates and the bounce queue.
// Each is a narrow port so that the controller can be driven by the real
// subsystems in orvel and orvel-check, and by small fakes in the tests.
#pragma once

#include <string>

#include "common/text.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {

// The fields of the account form (what the cycle connects with).
struct AccountFields {
    std::string fullAddress;
    std::string postOffice;
    std::string user;
    std::string password;
    std::string security;  // "TLS", "STARTTLS", "None", or empty for the default rule
};

class AccountsPort {
  public:
    virtual ~AccountsPort() = default;
    virtual int Count() const = 0;
    // Account i (0-based): its stored data, and whether it is ticked (included).
    virtual AccountFields Stored(int i) const = 0;
    virtual bool Included(int i) const = 0;
    virtual int Active() const = 0;
    // Makes account i the active one and shows it in the account form.
    virtual void Activate(int i) = 0;
    // The account form's fields as they now read.
    virtual AccountFields Shown() const = 0;
    virtual std::string ProfileName() const = 0;
    // The active account's e-mail client: whether to call it, and its name.
    virtual bool CallsEmailClient() const { return false; }
    virtual std::string EmailClientName() const { return {}; }
};

// The analysis and the verdict score as computed by the analysis subsystem.
struct VerdictResult {
    bool filtered = true;  // target list: Filtered Mail (true) or Unauthorized Mail
    std::string comment;   // the Comment column by the display setting
};

// The marker codes MarkerIndex gives: a message-center entry's icon for the
// deletion (D) and bounce (B) marks of its message.
inline constexpr int kMarkerDeletion = 0;           // D only
inline constexpr int kMarkerNone = 1;               // neither
inline constexpr int kMarkerDeletionAndBounce = 2;  // D and B
inline constexpr int kMarkerBounce = 3;             // B only

// The analysis reads its settings (surveillance level, the comment's display
// setting ...) from the options as they stand at each call.
class AnalysisPort {
  public:
    virtual ~AnalysisPort() = default;
    // AnalyzeMessage plus the body search of the surveillance level.
    virtual void Analyze(TTavMsg& m) = 0;
    // The verdict score: links, protected entry, address books, override
    // lists, clamp, deletion mark, target list and the comment.
    virtual VerdictResult Verdict(TTavMsg& m) = 0;
    virtual bool IsKnownNewsletter(const std::string& text) const = 0;
    virtual bool HasDangerousAttachment(const TTavMsg& m) const = 0;
    virtual std::string ShortDate(const std::string& date) const = 0;
    // The marker code of the two marks (kMarkerDeletion ... kMarkerBounce).
    virtual int MarkerIndex(const TTavMsg& m) const = 0;
    // Adds a sender to the override-protect list unless it already holds it.
    virtual void ProtectSender(const std::string& sender) = 0;
};

enum class TemplateKind { Rejection = 0, Heavy = 1, Complaint = 2, Rescue = 3 };

// The current bounce template of each kind and the names a menu offers.
class TemplatesPort {
  public:
    virtual ~TemplatesPort() = default;
    virtual StringList Names(TemplateKind kind) const = 0;
    virtual int Selected(TemplateKind kind) const = 0;
    virtual std::string CurrentName(TemplateKind kind) const = 0;
    virtual StringList CurrentText(TemplateKind kind) const = 0;
    // Makes the named template (at `index` of the names) the current one of its kind.
    virtual void Choose(TemplateKind kind, const std::string& name, int index) = 0;
};

// Bouncing: queued and sent by its own subsystem; the cycle only calls it.
class BouncePort {
  public:
    virtual ~BouncePort() = default;
    virtual void DispatchBouncers() {}
    // Returns false when sending failed (the caller closes the connection).
    virtual bool SendQueue() { return true; }
    virtual void CloseConnection() {}
    // The bouncing report's rows collected so far, handed over once (the
    // report starts empty again).
    virtual StringList TakeReportRows() { return {}; }
};

}  // namespace orvel
