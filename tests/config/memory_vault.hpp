// A password vault in memory, for the tests: it can be switched off (no
// keyring), made to refuse writes (locked or failing), and counts its calls.
#pragma once

#include <map>
#include <tuple>

#include "config/password_vault.hpp"

namespace orvel::config::test_support {

class MemoryVault : public PasswordVault {
  public:
    bool reachable = true;       // false: every call fails, as with no keyring
    bool refuse_writes = false;  // true: Write fails, as with a locked keyring
    int reads = 0, writes = 0, removals = 0;

    std::map<std::tuple<int, std::string, std::string, std::string>, std::string> entries;

    static auto Id(const VaultKey& k) {
        return std::make_tuple(k.slot, k.address, k.server, k.user);
    }

    std::optional<std::string> Read(const VaultKey& key) override {
        ++reads;
        const auto it = entries.find(Id(key));
        if (!reachable || it == entries.end()) return std::nullopt;
        return it->second;
    }
    bool Write(const VaultKey& key, std::string_view password) override {
        ++writes;
        if (!reachable || refuse_writes) return false;
        entries[Id(key)] = std::string(password);
        return true;
    }
    bool RemoveOthers(const VaultKey& key, bool keep) override {
        if (!reachable) return false;
        for (auto it = entries.begin(); it != entries.end();) {
            const bool mine = std::get<0>(it->first) == key.slot;
            if (mine && !(keep && it->first == Id(key))) {
                it = entries.erase(it);
                ++removals;
            } else {
                ++it;
            }
        }
        return true;
    }
    std::string LastError() const override { return reachable ? "refused" : "no keyring"; }
};

}  // namespace orvel::config::test_support
