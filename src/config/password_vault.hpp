// A place outside the settings store that keeps account passwords: the
// desktop's keyring where one runs (keyring.hpp), a memory fake in the tests.
//
// An entry belongs to one account slot and is found only under the slot's
// address, server and user as well, so an account that later takes the same
// slot never receives the password of the one before it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel::config {

struct VaultKey {
    int slot = 0;
    std::string address;
    std::string server;
    std::string user;

    bool operator==(const VaultKey&) const = default;
};

// A password and the key it is kept under.
struct VaultEntry {
    VaultKey key;
    std::string password;

    bool operator==(const VaultEntry&) const = default;
};

// The word the store's "Password Location" holds for a password kept in the vault.
inline constexpr const char* kKeyringLocation = "keyring";

class PasswordVault {
  public:
    virtual ~PasswordVault() = default;

    // The password under `key`; nullopt when there is none or the vault
    // cannot give it (unreachable, locked, failing), with the reason in
    // LastError().
    virtual std::optional<std::string> Read(const VaultKey& key) = 0;
    // Keeps `password` under `key`, replacing what was there. False (reason
    // in LastError()) when the vault did not take it: the caller then keeps
    // the password elsewhere.
    virtual bool Write(const VaultKey& key, std::string_view password) = 0;
    // Removes every entry of `key.slot` whose key differs from `key`, or
    // every entry of the slot when `keep` is false.
    virtual bool RemoveOthers(const VaultKey& key, bool keep) = 0;
    // Why the last operation failed, for the user; never holds a password.
    virtual std::string LastError() const = 0;
};

}  // namespace orvel::config
