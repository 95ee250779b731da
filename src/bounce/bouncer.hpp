// A bouncer: the answer to one spam message, as it goes to the sender
// through the user's SMTP server, and the bytes it goes out as.
//
// A forged "From" can list any number of addresses; answering them all would
// turn the user's server into a mailer to third parties. So a bouncer goes
// to exactly one address, the first valid one of the sender, and no bouncer
// is built without one. Header values come from the message and the
// templates: CR and LF are removed so that no value can add a header.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace orvel {

struct Bouncer {
    std::string UserName;        // the "Sender:" header
    std::string AccountAddress;  // the account the answered message belongs to
    std::string SendTo;          // one valid address
    std::string BCC;             // empty, or the blind copy's address list
    std::string Subject;
    StringList Text;
    // "Mail Delivery Subsystem <" + bogus name + domain + ">" of a Bouncing
    // Center bouncer: kept with it, never sent (the message goes out
    // without "From:", as delivery-failure notices do).
    std::string From;
};

// "Mail Delivery Subsystem <MAILER-DAEMON@domain>" for a server text with
// "@", "Mail Delivery Subsystem on <server>" otherwise.
std::string BouncerSenderText(std::string_view smtpServer);

// "Mail Delivery Subsystem <" + the bogus name ("failedmailserv@") + the
// domain of `address` (the text after its first "@", none without one) + ">".
std::string BogusFrom(std::string_view bogusName, std::string_view address);

// A plain mailbox: local part and a dotted domain, nothing that could end
// an SMTP command or a header.
bool IsValidAddress(std::string_view address);

// The first valid address of an address list: bracketed addresses first,
// then bare ones; quoted display names are never read as addresses.
std::optional<std::string> FirstValidAddress(std::string_view list);

// The value with every CR and LF removed.
std::string HeaderSafe(std::string_view value);

// The bouncer with a valid recipient and safe header values, or nullopt
// when the recipient text holds no valid address.
std::optional<Bouncer> MakeBouncer(std::string_view userName, std::string_view accountAddress,
                                   std::string_view recipientText, std::string_view bcc,
                                   std::string_view subject, StringList text);

// The envelope recipients: the one address, then the valid blind copy.
StringList EnvelopeRecipients(const Bouncer& b);

// The message as sent: no "From:" (the envelope sender is empty, as for
// delivery-failure notices), highest priority, the body as plain text with
// CRLF line ends. The blind copy appears only in the envelope.
std::string ComposeBouncerMessage(const Bouncer& b, std::time_t sentAt);

}  // namespace orvel
