/*
 * Reads the two update settings from the current user's store key and derives from them the
 * download addresses, the host shown in captions and the key that checks signatures.
 */
#include "update/update_settings.hpp"

#include "common/text.hpp"
#include "store/settings_store.hpp"
#include "update/release_signature.hpp"

namespace orvel::update {

UpdateSettings ReadUpdateSettings(store::SettingsStore* store) {
    UpdateSettings settings;
    if (!store) return settings;
    const auto key = store->OpenKey(store::Root::CurrentUser, kUpdatesKey, false);
    if (!key) return settings;
    const std::string server = Trim(store->ReadString(*key, kServerValue).value_or(""));
    if (!server.empty()) settings.server = server.back() == '/' ? server : server + "/";
    settings.releaseKey = store->ReadString(*key, kReleaseKeyValue).value_or("");
    return settings;
}

std::string ServerUrl(const UpdateSettings& settings, std::string_view path) {
    return settings.server + std::string(path);
}

std::string ServerHost(const UpdateSettings& settings) {
    std::string_view rest = settings.server;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    return std::string(rest);
}

std::string ReleaseKey(const UpdateSettings& settings) {
    // A stored key of only whitespace counts as empty.
    return TrimView(settings.releaseKey).empty() ? std::string(kDefaultReleaseKey)
                                                 : settings.releaseKey;
}

}  // namespace orvel::update
