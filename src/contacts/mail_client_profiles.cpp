/*
 * Lists the mail client's profile folders by reading profiles.ini in each of three folders under
 * the home folder. ProfileFolders parses one file section by section and resolves each profile
 * path. MailClientProfiles joins the results in folder order and drops a profile that is reached
 * again through another path.
 */
#include "contacts/mail_client_profiles.hpp"

#include <filesystem>
#include <set>

#include "platform/paths.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

namespace {

namespace fs = std::filesystem;

// The profile folders one profiles.ini names, in file order.
StringList ProfileFolders(const std::string& folder) {
    std::string text;
    // A missing or unreadable profiles.ini gives no profiles.
    if (!ReadWholeFile(folder + "/profiles.ini", text)) return {};
    StringList profiles;
    std::string path;
    bool relative = true;
    bool inProfile = false;
    // Called at each section header and once after the last line, so the final section is counted.
    // It also restores the default of a relative path.
    auto finish = [&] {
        // For example, Path=abc.default under `~/.x` gives `~/.x/abc.default`, while with
        // IsRelative=0 the Path is taken as given.
        if (inProfile && !path.empty()) profiles.push_back(relative ? folder + "/" + path : path);
        path.clear();
        relative = true;
    };
    for (const std::string& raw : SplitLines(text)) {
        const std::string_view line = TrimView(raw);
        if (line.starts_with('[')) {
            finish();
            // The prefix test ignores case, so both [Profile0] and [profile1] count, while
            // [General] and [Install...] sections do not.
            inProfile = StartsWithNoCase(line, "[Profile");
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = TrimView(line.substr(0, eq));
        const std::string_view value = TrimView(line.substr(eq + 1));
        if (key == "Path")
            path = std::string(value);
        else if (key == "IsRelative")
            relative = value != "0";
    }
    finish();
    return profiles;
}

}  // namespace

StringList MailClientFolders() {
    const std::string home = HomeFolder();
    return {home + "/.thunderbird", home + "/snap/thunderbird/common/.thunderbird",
            home + "/.var/app/org.mozilla.Thunderbird/.thunderbird"};
}

StringList MailClientProfiles(const StringList& folders) {
    StringList out;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        for (const std::string& profile : ProfileFolders(folder)) {
            std::error_code ec;
            // Different paths to the same folder (for example through a symlink) resolve to one
            // key. On an error the raw path is the key. The first path found is the one kept in
            // the output.
            const std::string canonical = fs::weakly_canonical(profile, ec).string();
            if (seen.insert(ec ? profile : canonical).second) out.push_back(profile);
        }
    }
    return out;
}

}  // namespace orvel
