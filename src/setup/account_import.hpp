// The accounts the user's other mail programs already know, for the setup
// wizard's import list.
//
// Two sources, under the origin texts the wizard shows:
// - "Outlook Expr.": the desktop's mail clients, Thunderbird (the POP3
//   servers of every profile's prefs.js) and Evolution (its POP mail
//   sources);
// - "MS Outlook": the account keys a Windows installation leaves in the
//   store (a .reg imported from Windows), below the two Windows key paths.
// IMAP and other non-POP accounts are left out: the program reads POP3 only.
#pragma once

#include <string>
#include <vector>

#include "common/text.hpp"

namespace orvel {

namespace store {
class SettingsStore;
}

namespace setup {

inline constexpr const char* kDesktopClientOrigin = "Outlook Expr.";
inline constexpr const char* kWindowsAccountsOrigin = "MS Outlook";

// The Windows key paths (below HKEY_CURRENT_USER) the import reads.
inline constexpr const char* kExpressAccountsKey =
    "\\Software\\Microsoft\\Internet Account Manager\\Accounts";
inline constexpr const char* kOutlookAccountsKey =
    "\\Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts";

// One row of the import list.
struct ImportedAccount {
    std::string address;  // "Email Address"
    std::string server;   // "Mail-Pop Server": host, with ":port" when not the standard one
    std::string user;     // "User Name"
    std::string origin;   // kDesktopClientOrigin or kWindowsAccountsOrigin
    // The account's "Connection Security" text: "TLS", "STARTTLS" or empty
    // (the default rule) as the source chose it.
    std::string security;
    bool ticked = false;

    bool operator==(const ImportedAccount&) const = default;
};

// The server field: `host`, followed by ":" and the port when `port` is
// given (non-zero) and differs from the standard port of `security`.
std::string ServerField(const std::string& host, int port, const std::string& security);

// The POP3 accounts of the Thunderbird profiles below `folders` (each a
// folder holding a profiles.ini), profile by profile, each profile's
// accounts in its account manager's order.
std::vector<ImportedAccount> ThunderbirdAccounts(const StringList& folders);
// The POP3 accounts of an Evolution sources folder, in file name order.
std::vector<ImportedAccount> EvolutionAccounts(const std::string& sourcesFolder);
// The accounts below one of the Windows key paths: every subkey holding an
// "SMTP Server" value. False when a subkey could not be read (the rows read
// before it are kept).
bool StoreAccounts(store::SettingsStore& store, const char* keyPath,
                   std::vector<ImportedAccount>& out);

// Where the import looks.
struct ImportPlaces {
    StringList thunderbirdFolders;
    std::string evolutionSources;
    // The user's places.
    static ImportPlaces ForUser();
};

struct ImportResult {
    std::vector<ImportedAccount> rows;  // desktop clients first, then the store's
    // "mailto:" + address of every desktop-client row, each once (A-Z case
    // ignored): those addresses go on the override-protect list.
    StringList mailtoEntries;
    bool failed = false;  // a source could not be read as a whole
};

// The whole import; `store` may be null (no Windows rows then).
ImportResult LoadAccounts(const ImportPlaces& places, store::SettingsStore* store);

}  // namespace setup
}  // namespace orvel
