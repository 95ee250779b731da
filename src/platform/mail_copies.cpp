/*
 * Writes each mail copy as a fresh, uniquely named file in a per-user folder, and deletes the
 * copies an earlier run left there. PrivateFolder checks the folder, and tightens it when needed,
 * before every write. RemoveMailCopies recognises copies by the "message-" prefix and ".eml"
 * suffix that the file template wraps around its random part.
 */
#include "platform/mail_copies.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/paths.hpp"

namespace orvel {

namespace {

constexpr std::string_view kPrefix = "message-";
constexpr std::string_view kSuffix = ".eml";

// The name must be strictly longer than the prefix plus the suffix, so a bare "message-.eml" is
// not taken for a copy.
bool IsCopyName(std::string_view name) {
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix);
}

// The folder is this user's and nobody else's: not a link, not shared.
bool PrivateFolder(const std::string& folder) {
    if (!MakeFolders(folder)) return false;
    struct stat st {};
    // lstat, not stat: a symbolic link to a folder fails S_ISDIR and is refused rather than
    // followed.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Any group or other bit counts as shared: mode 0755 has 055 set and is narrowed to 0700,
    // while 0700 passes unchanged.
    if ((st.st_mode & 077) == 0) return true;
    return ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::string MailCopyFolder() {
    auto withSlash = [](std::string folder) {
        return folder.ends_with('/') ? folder : folder + '/';
    };
    // The runtime folder is the user's alone and goes at logout.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return withSlash(runtime) + "orvel-mail-copies/";
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // With neither variable set and HOME=/home/u, the result is /home/u/.cache/orvel/mail-copies/.
    return withSlash(cache && *cache ? cache : HomeFolder() + "/.cache") + "orvel/mail-copies/";
}

std::optional<std::string> WriteMailCopy(const std::string& folder, std::string_view bytes,
                                         const ByteWriter& writer) {
    // The folder is checked on every write, so a folder changed since the last copy is refused.
    if (!PrivateFolder(folder)) return std::nullopt;
    return WriteFreshFile(folder, kPrefix, kSuffix, bytes, writer);
}

int RemoveMailCopies(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return 0;
    // Entries are stat'ed and unlinked relative to the open folder's descriptor, not by rebuilt
    // paths.
    const int dfd = ::dirfd(dir.get());
    int removed = 0;
    while (const dirent* e = ::readdir(dir.get())) {
        if (!IsCopyName(e->d_name)) continue;
        // AT_SYMLINK_NOFOLLOW leaves links and other non-regular entries that have a matching name
        // in place and uncounted.
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            ::unlinkat(dfd, e->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace orvel
