// Where the programs keep their settings in the store (below HKEY_CURRENT_USER).
// orvel and OrvelWiz both write here, so the paths live in one place.
#pragma once

namespace orvel::config {

inline constexpr const char* kBaseKey = "\\Software\\Brennix' OrvelGuard";
inline constexpr const char* kTopicsKey = "\\Software\\Brennix' OrvelGuard\\Topics";
inline constexpr const char* kSettingsKey = "\\Software\\Brennix' OrvelGuard\\Settings";
inline constexpr const char* kAccountsKey = "\\Software\\Brennix' OrvelGuard\\Accounts";
inline constexpr const char* kProfilesKey = "\\Software\\Brennix' OrvelGuard\\Accounts\\Profiles";
inline constexpr const char* kBouncingKey = "\\Software\\Brennix' OrvelGuard\\Bouncing";

// Number of account slots, "#1" to "#25".
inline constexpr int kAccountSlots = 25;

}  // namespace orvel::config
