// How an account's POP3 connection is protected, as the user chose it.
//
//   Auto      no choice stored: implicit TLS on port 995, STARTTLS required
//             on any other port, except that a server on this machine
//             (loopback) may be spoken to in plain text
//   Tls       TLS from the first byte, on any port
//   StartTls  plain connect, then STLS; a server that does not offer it
//             gets no login
//   None      plain text; the only choice that lets a password travel in clear
//
// Stored per account as the text "TLS", "STARTTLS" or "None"; an empty or
// missing value is Auto.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel {

enum class PopSecurity { Auto, Tls, StartTls, None };

// "TLS", "STARTTLS", "None" (any letter case) or empty (Auto); nullopt otherwise.
std::optional<PopSecurity> ParsePopSecurity(std::string_view text);
// The stored text: "TLS", "STARTTLS", "None", or empty for Auto.
std::string PopSecurityName(PopSecurity security);

}  // namespace orvel
