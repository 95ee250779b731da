/*
 * Locates, writes and removes the XDG autostart desktop entry. Writing quotes the program path for
 * the Exec key and replaces the file atomically. Removal reports success by whether the file is
 * gone afterwards.
 */
#include "config/autostart.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/paths.hpp"
#include "platform/safe_file.hpp"

namespace orvel::config {

namespace {

// Exec= needs quoting when the path holds blanks or one of the reserved characters.
std::string ExecQuoted(const std::string& path) {
    // Wraps the path in double quotes, backslash-escapes the four characters that are special
    // inside them and doubles each percent sign, so /opt/my app/a%b becomes "/opt/my app/a%%b".
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string AutostartEntryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute value is used; an empty or relative XDG_CONFIG_HOME falls back to the home
    // folder's .config.
    const std::string base =
        (config && *config == '/') ? std::string(config) : HomeFolder() + "/.config";
    return base + "/autostart/orvel.desktop";
}

bool WriteAutostartEntry(const std::string& program) {
    namespace fs = std::filesystem;
    const std::string target = program.empty() ? ExecutableFolder() + "orvel" : program;
    const fs::path path = AutostartEntryPath();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Written beside and renamed over, so a crash never leaves half an entry.
    return WriteFileAtomically(path.string(),
                               "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Orvel Guard\n"
                               "Comment=Spam filter for POP3 mailboxes\n"
                               "Exec=" +
                                   ExecQuoted(target) +
                                   "\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n");
}

bool RemoveAutostartEntry() {
    std::error_code ec;
    std::filesystem::remove(AutostartEntryPath(), ec);
    // Success is judged by the file's absence, so an entry that was never there also returns true.
    return !std::filesystem::exists(AutostartEntryPath(), ec);
}

}  // namespace orvel::config
