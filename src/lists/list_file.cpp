#include "lists/list_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace orvel {
namespace fs = std::filesystem;

StringList ParseListText(std::string_view bytes) {
    // Lists were C strings in their first life: a NUL ends the text.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    return SplitLines(bytes);
}

std::string ListText(const StringList& entries) { return JoinLines(entries); }

bool ReadListFile(const std::string& path, StringList& out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    out = ParseListText(bytes);
    return true;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WriteListFile(const std::string& path, const StringList& entries) {
    // The temporary file sits beside the target so the rename stays on one file
    // system and replaces the old list in one step.
    std::string tmp = FolderOf(path) + "." + NameOf(path) + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;

    // Keep the permissions of the list being replaced; a new list gets the usual 0644.
    mode_t mode = 0644;
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, ListText(entries));
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::string ResolveListFile(const std::string& folder, std::string_view name) {
    std::error_code ec;
    const std::string exact = folder + std::string(name);
    if (fs::exists(exact, ec)) return exact;
    // Several spellings side by side: take the smallest, so every start picks the same one.
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (EqualsNoCase(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    return found.empty() ? exact : folder + found;
}

}  // namespace orvel
