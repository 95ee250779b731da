#include "config/account_password.hpp"

#include "common/text.hpp"
#include "config/password.hpp"

namespace orvel::config {

bool ReadAccountPassword(store::SettingsStore& store, store::Key slot, Account& a,
                         PasswordVault* vault) {
    const auto stored = store.ReadString(slot, "Password");
    if (!stored) return false;
    a.password = UnscramblePassword(*stored);
    a.password_location.clear();
    a.password_unreadable = false;
    a.in_vault.reset();
    if (!stored->empty()) return true;
    // A number here is no place we know; keeping it unread loses nothing.
    a.password_location = store.ReadString(slot, "Password Location").value_or("?");
    if (a.password_location.empty()) return true;
    std::optional<std::string> kept;
    if (vault && EqualsNoCase(a.password_location, kKeyringLocation))
        kept = vault->Read(a.PasswordKey());
    if (!kept) {
        a.password_unreadable = true;
        return true;
    }
    a.password = *kept;
    a.in_vault = VaultEntry{a.PasswordKey(), *kept};
    return true;
}

PasswordPlacement PlacePassword(const Account& a, PasswordVault* vault) {
    PasswordPlacement p;
    const bool wasInVault = !a.password_location.empty() || a.in_vault;
    if (a.password.empty()) {
        if (a.password_unreadable) {
            p.location = a.password_location;  // still there, only out of reach now
            return p;
        }
        p.tidy_vault = wasInVault;  // the password was cleared
        return p;
    }
    if (vault) {
        const VaultEntry entry{a.PasswordKey(), a.password};
        if (a.in_vault == entry || vault->Write(entry.key, entry.password)) {
            p.location = kKeyringLocation;
            p.tidy_vault = a.in_vault != entry;
            p.keep = entry.key;
            return p;
        }
    }
    // No vault, or it refused: the store keeps the password.
    p.stored = ScramblePassword(a.password);
    p.tidy_vault = wasInVault;
    return p;
}

void TidyVault(const PasswordPlacement& placement, int slot, PasswordVault* vault) {
    if (!vault || !placement.tidy_vault) return;
    // A failure leaves a stale entry that no account's key finds: harmless.
    if (placement.keep)
        vault->RemoveOthers(*placement.keep, true);
    else
        vault->RemoveOthers(VaultKey{slot, {}, {}, {}}, false);
}

}  // namespace orvel::config
