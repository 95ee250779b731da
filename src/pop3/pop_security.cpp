/*
 * Converts between the stored security text and PopSecurity. Parsing trims the text and ignores
 * letter case, and Auto is stored as the empty string.
 */
#include "pop3/pop_security.hpp"

#include "common/text.hpp"

namespace orvel {

std::optional<PopSecurity> ParsePopSecurity(std::string_view text) {
    const std::string t = UpperCase(Trim(text));
    // Blank or all-whitespace text is Auto; unknown text gives nullopt so a caller can tell a bad
    // value from none stored.
    if (t.empty()) return PopSecurity::Auto;
    if (t == "TLS") return PopSecurity::Tls;
    if (t == "STARTTLS") return PopSecurity::StartTls;
    if (t == "NONE") return PopSecurity::None;
    return std::nullopt;
}

std::string PopSecurityName(PopSecurity security) {
    switch (security) {
        case PopSecurity::Tls:
            return "TLS";
        case PopSecurity::StartTls:
            return "STARTTLS";
        case PopSecurity::None:
            return "None";
        case PopSecurity::Auto:
            break;
    }
    // Auto falls through to the empty text, as does any value outside the four names.
    return {};
}

}  // namespace orvel
