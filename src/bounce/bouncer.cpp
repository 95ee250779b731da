/*
 * Builds and checks bouncers. Address validation picks the single recipient, header values lose CR
 * and LF, and the composed message is a header block followed by a CRLF body. MakeBouncer relies
 * on FirstValidAddress, which relies on IsValidAddress and IsAddressChar, so a bouncer only exists
 * with a recipient that passed all three. EnvelopeRecipients and ComposeBouncerMessage then read a
 * finished Bouncer: the first gives the SMTP envelope list, the second the message data, dated in
 * UTC by Rfc5322Date.
 */
#include "bounce/bouncer.hpp"

#include <array>
#include <cstdio>

namespace orvel {

namespace {

// Rejects control bytes, space, DEL and every non-ASCII byte, then the specials that delimit
// addresses in a header or an SMTP command. Every character of a valid address, and each bare
// token FirstValidAddress scans, must pass this test.
bool IsAddressChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;
    switch (c) {
        case '<':
        case '>':
        case '(':
        case ')':
        case '[':
        case ']':
        case ',':
        case ';':
        case ':':
        case '\\':
        case '"':
            return false;
        default:
            return true;
    }
}

// Formats in UTC with a fixed +0000 offset and English day and month names, whatever the locale.
// For example, t = 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
std::string Rfc5322Date(std::time_t t) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

}  // namespace

std::string BouncerSenderText(std::string_view smtpServer) {
    const auto at = smtpServer.find('@');
    if (at != std::string_view::npos)
        return "Mail Delivery Subsystem <MAILER-DAEMON@" + std::string(smtpServer.substr(at + 1)) +
               ">";
    return "Mail Delivery Subsystem on " + std::string(smtpServer);
}

// With no "@" in the address the domain is empty, so the result ends in "<" + bogusName + ">".
// HeaderSafe runs over the whole joined text, because both inputs are caller text.
std::string BogusFrom(std::string_view bogusName, std::string_view address) {
    const auto at = address.find('@');
    const std::string_view domain =
        at == std::string_view::npos ? std::string_view() : address.substr(at + 1);
    return HeaderSafe("Mail Delivery Subsystem <" + std::string(bogusName) + std::string(domain) +
                      ">");
}

bool IsValidAddress(std::string_view a) {
    if (a.empty() || a.size() > 254) return false;
    const auto at = a.find('@');
    if (at == 0 || at == std::string_view::npos || a.find('@', at + 1) != std::string_view::npos)
        return false;
    for (char c : a)
        if (!IsAddressChar(c)) return false;
    const auto domain = a.substr(at + 1);
    const auto dot = domain.find('.');
    return dot != std::string_view::npos && dot != 0 && domain.back() != '.' &&
           domain.find("..") == std::string_view::npos;
}

std::optional<std::string> FirstValidAddress(std::string_view list) {
    // Quoted display names are blanked out first: a name may read like an address.
    std::string text(list);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A quote preceded by a backslash does not toggle the state. The quote characters
        // themselves are blanked as well, so nothing inside a display name can pass
        // IsValidAddress.
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
            quoted = !quoted;
            text[i] = ' ';
        } else if (quoted) {
            text[i] = ' ';
        }
    }
    for (std::size_t open = text.find('<'); open != std::string::npos;
         open = text.find('<', open + 1)) {
        const auto close = text.find('>', open);
        // An unmatched "<" ends the bracket pass, but the bare pass below still runs.
        if (close == std::string::npos) break;
        const auto inside = std::string_view(text).substr(open + 1, close - open - 1);
        if (IsValidAddress(inside)) return std::string(inside);
    }
    // Bare pass: the text is split into runs of address characters. Blanks, commas and brackets
    // separate the tokens, so each address of a comma list is tried in order.
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !IsAddressChar(text[i])) ++i;
        std::size_t end = i;
        while (end < text.size() && IsAddressChar(text[end])) ++end;
        const auto token = std::string_view(text).substr(i, end - i);
        if (IsValidAddress(token)) return std::string(token);
        i = end;
    }
    return std::nullopt;
}

std::string HeaderSafe(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// The recipient is checked first; without a valid one nothing is filled and nullopt is returned.
// SendTo needs no HeaderSafe, because IsValidAddress already excludes CR and LF, which are bytes
// below 0x20.
std::optional<Bouncer> MakeBouncer(std::string_view userName, std::string_view accountAddress,
                                   std::string_view recipientText, std::string_view bcc,
                                   std::string_view subject, StringList text) {
    auto to = FirstValidAddress(recipientText);
    if (!to) return std::nullopt;
    Bouncer b;
    b.UserName = HeaderSafe(userName);
    b.AccountAddress = HeaderSafe(accountAddress);
    b.SendTo = *to;
    b.BCC = HeaderSafe(bcc);
    b.Subject = HeaderSafe(subject);
    b.Text = std::move(text);
    return b;
}

// BCC is reduced to its first valid address and dropped when it equals SendTo, so the envelope
// holds one or two recipients.
StringList EnvelopeRecipients(const Bouncer& b) {
    StringList out{b.SendTo};
    if (auto copy = FirstValidAddress(b.BCC); copy && *copy != b.SendTo) out.push_back(*copy);
    return out;
}

// Header values go through HeaderSafe again, so a Bouncer whose fields were set directly still
// cannot add a header.
std::string ComposeBouncerMessage(const Bouncer& b, std::time_t sentAt) {
    std::string m;
    m += "Date: " + Rfc5322Date(sentAt) + "\r\n";
    m += "Sender: " + HeaderSafe(b.UserName) + "\r\n";
    m += "To: " + HeaderSafe(b.SendTo) + "\r\n";
    m += "Subject: " + HeaderSafe(b.Subject) + "\r\n";
    m += "X-Priority: 1\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain\r\n";
    // The blank line ends the header block. Every body line, the last included, then gets its own
    // CRLF.
    m += "\r\n";
    for (const auto& line : b.Text) {
        // A lone CR or LF inside a line would end it early on the wire.
        std::string clean;
        for (char c : line) clean += (c == '\r' || c == '\n') ? ' ' : c;
        m += clean + "\r\n";
    }
    return m;
}

}  // namespace orvel
