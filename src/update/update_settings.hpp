// Where the programs look for updates and whose signature they trust: two
// strings of the store, so a user or an organisation can point both
// programs at its own mirror (signed with its own key). Neither program
// writes them; a missing or empty value means our own.
//
//   HKEY_CURRENT_USER\Software\Brennix' OrvelGuard\Web Updates
//     "Server"       base address, e.g. "https://updates.brennix.example/orvel/"
//     "Release Key"  the public Ed25519 key (PEM) that signs "orvelver.ini"
#pragma once

#include <string>
#include <string_view>

namespace orvel::store {
class SettingsStore;
}

namespace orvel::update {

inline constexpr char kUpdatesKey[] = "\\Software\\Brennix' OrvelGuard\\Web Updates";
inline constexpr char kServerValue[] = "Server";
inline constexpr char kReleaseKeyValue[] = "Release Key";
inline constexpr char kDefaultServer[] = "https://updates.brennix.example/orvel/";

struct UpdateSettings {
    std::string server = kDefaultServer;  // always ends with "/"
    std::string releaseKey;               // PEM; empty: our built-in key
};

// The stored settings, our defaults for what is missing; a null store
// (it could not be opened) gives the defaults.
UpdateSettings ReadUpdateSettings(store::SettingsStore* store);

// The base address followed by `path` (which has no leading "/").
std::string ServerUrl(const UpdateSettings& settings, std::string_view path);
// The server's host name, as the captions show it ("updates.brennix.example").
std::string ServerHost(const UpdateSettings& settings);
// The key that signs the version file: the stored one, else ours.
std::string ReleaseKey(const UpdateSettings& settings);

}  // namespace orvel::update
