// The desktop's keyring as a password vault: the Secret Service that GNOME
// Keyring and KWallet provide on the session bus, reached through libsecret.
//
// Entries use the schema "org.orvelguard.Pop3Account" with the attributes
// slot, address, server and user, and go into the default collection.
// Nothing here ever asks the user: a keyring that is locked is treated like
// one that is absent, so a check run from cron never waits on a dialog.
#pragma once

#include <memory>
#include <string>

#include "config/password_vault.hpp"

namespace orvel::config {

// The name of the keyring's entry schema.
inline constexpr const char* kKeyringSchema = "org.orvelguard.Pop3Account";

// The keyring of this session, or null (with the reason in *why) when no
// Secret Service answers on the session bus, or when $ORVEL_KEYRING is "off".
std::unique_ptr<PasswordVault> OpenDesktopKeyring(std::string* why = nullptr);

}  // namespace orvel::config
