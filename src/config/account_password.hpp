// Where an account's password is kept: scrambled in the slot's "Password",
// or in a vault (the desktop's keyring) with "Password Location" naming it
// and "Password" left empty. Used by the account load and save only.
//
// The rules that keep a password from being lost:
// - a non-empty "Password" is the password, whatever the location says (a
//   writer that knows nothing of the keyring, such as an older wizard, wins);
// - a reference whose password cannot be read is written back as it was;
// - a password goes to the vault first; only when the vault took it does the
//   store drop its copy, and old vault entries go only after the store has
//   committed the new reference.
#pragma once

#include <optional>
#include <string>

#include "config/accounts.hpp"
#include "store/settings_store.hpp"

namespace orvel::config {

// Reads "Password" and "Password Location" of `slot` into `a`, whose
// address, server and user are already read. False on a read failure of
// "Password" (the strict string read); a "Password Location" of the wrong
// kind reads as an unknown place, so the password is kept there.
bool ReadAccountPassword(store::SettingsStore& store, store::Key slot, Account& a,
                         PasswordVault* vault);

// What a save writes for the password of `a`, decided before the store's
// transaction; a new vault entry is written here.
struct PasswordPlacement {
    std::string stored;    // the "Password" text (scrambled)
    std::string location;  // the "Password Location" text
    // After the store committed: remove the slot's other vault entries
    // (keep = the key below) or all of them (no key).
    bool tidy_vault = false;
    std::optional<VaultKey> keep;
};
PasswordPlacement PlacePassword(const Account& a, PasswordVault* vault);
// Carries out the tidying a placement asked for.
void TidyVault(const PasswordPlacement& placement, int slot, PasswordVault* vault);

}  // namespace orvel::config
