#include "platform/paths.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orvel {
namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string p) {
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A folder holds the program's data when its reference list is there.
bool HoldsData(const std::string& folder) {
    std::error_code ec;
    return fs::exists(folder + "spammers.orvel", ec);
}

// Copies the installed defaults the per-user data folder lacks, never
// overwriting a file the user already has: a folder made by an older
// installation gets the files a newer one added (the bounce templates).
void FillFromDefaults(const std::string& target) {
    std::error_code ec;
    const fs::path installed = fs::path(ExecutableFolder()) / ".." / "share" / "orvel";
    if (!fs::is_directory(installed, ec)) return;
    for (const auto& entry : fs::directory_iterator(installed, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const fs::path dest = fs::path(target) / entry.path().filename();
        if (!fs::exists(dest, ec)) fs::copy_file(entry.path(), dest, ec);
    }
}

}  // namespace

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return WithSlash(exe.parent_path().string());
}

bool MakeFolders(const std::string& path) {
    // Created one level at a time, each 0700: the program folder and the
    // quarantine hold other people's mail. Folders that exist keep their mode.
    fs::path built;
    for (const fs::path& part : fs::path(path)) {
        built /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string GetAppPath() {
    if (std::string home = Env("ORVEL_HOME"); !home.empty()) return WithSlash(home);
    if (std::string exe = ExecutableFolder(); HoldsData(exe)) return exe;
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) data = HomeFolder() + "/.local/share";
    const std::string folder = WithSlash(data) + "orvel/";
    if (!HoldsData(folder)) MakeFolders(folder);
    FillFromDefaults(folder);
    return folder;
}

std::string StorePath() {
    if (std::string s = Env("ORVEL_STORE"); !s.empty()) return s;
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = HomeFolder() + "/.config";
    return WithSlash(config) + "orvel/store.sqlite";
}

std::string DocumentsFolder() {
    if (std::string d = Env("XDG_DOCUMENTS_DIR"); !d.empty()) return WithSlash(d);
    // user-dirs.dirs holds lines like XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = HomeFolder() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = HomeFolder() + v.substr(5);
        if (!v.empty() && v.front() == '/') return WithSlash(v);
    }
    return WithSlash(HomeFolder() + "/Documents");
}

std::string QuarantineFolder() { return DocumentsFolder() + "My Quarantined Email/"; }

}  // namespace orvel
