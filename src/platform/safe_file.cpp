#include "platform/safe_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace orvel {

namespace {

ssize_t PlainWrite(int fd, const char* data, std::size_t n) { return ::write(fd, data, n); }

bool WriteAll(int fd, std::string_view bytes, const ByteWriter& writer) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = writer(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryTail = 6;  // mkstemp's XXXXXX

bool IsTemporaryName(std::string_view name) {
    if (name.size() <= kTemporaryMark.size() + kTemporaryTail) return false;
    const std::size_t mark = name.size() - kTemporaryTail - kTemporaryMark.size();
    if (name.substr(mark, kTemporaryMark.size()) != kTemporaryMark) return false;
    for (char c : name.substr(name.size() - kTemporaryTail))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool SyncParentFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const ByteWriter& writer) {
    std::vector<char> tmpl(path.begin(), path.end());
    tmpl.insert(tmpl.end(), kTemporaryMark.begin(), kTemporaryMark.end());
    tmpl.insert(tmpl.end(), kTemporaryTail, 'X');
    tmpl.push_back('\0');
    // mkstemp makes the file 0600: a new file is the user's alone.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::string tmp(tmpl.data());
    // Held until the file is renamed, so that a start-up clean-up in another
    // process tells this live temporary from one left by a crash. A file
    // system without locks only loses that distinction.
    ::flock(fd, LOCK_EX | LOCK_NB);
    bool ok = true;
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes, writer ? writer : ByteWriter(PlainWrite)) && ::fsync(fd) == 0;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        ::close(fd);
        return false;
    }
    const bool closed = ::close(fd) == 0;
    // The rename itself must survive a power cut before anything that relies
    // on the new contents (the deletion journal is removed after the log).
    SyncParentFolder(path);
    return closed;
}

std::optional<std::string> WriteFreshFile(const std::string& folder, std::string_view prefix,
                                          std::string_view suffix, std::string_view bytes,
                                          const ByteWriter& writer) {
    std::string name = folder;
    name += prefix;
    name.append(kTemporaryTail, 'X');
    name += suffix;
    std::vector<char> tmpl(name.begin(), name.end());
    tmpl.push_back('\0');
    // O_EXCL and 0600 by mkostemps: a fresh file of the user's alone, never
    // one somebody placed there.
    const int fd = ::mkostemps(tmpl.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::string path(tmpl.data());
    const bool ok = WriteAll(fd, bytes, writer ? writer : ByteWriter(PlainWrite));
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

int RemoveStrayTemporaries(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return 0;
    const int dfd = ::dirfd(dir.get());
    int removed = 0;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        if (!IsTemporaryName(name)) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A writer that is still alive holds the lock: its file is not stray.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(dfd, e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool FileError::Missing() const { return code == ENOENT || code == ENOTDIR; }

std::string FileError::Text() const {
    switch (code) {
        case 0:
            return {};
        case ENOENT:
        case ENOTDIR:
            return "no such file";
        case EISDIR:
            return "is a directory";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENODEV:
            return "not a regular file";
        default:
            return std::strerror(code);
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, FileError* error) {
    FileError local;
    FileError& e = error ? *error : local;
    e.code = 0;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        e.code = errno;
        return false;
    }
    // Only regular files: a folder or a device is not a message, list or log.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        e.code = errno;
    else if (S_ISDIR(st.st_mode))
        ok = false, e.code = EISDIR;
    else if (!S_ISREG(st.st_mode))
        ok = false, e.code = ENODEV;
    std::string out;
    if (ok) {
        // One byte more than the size announced: a read that stops short
        // exactly at that size has met the end, which spares asking again
        // (thousands of messages are read in a row). A file that grows
        // meanwhile is read on until a read returns nothing.
        const auto announced = static_cast<std::size_t>(st.st_size);
        out.resize(announced + 1);
        std::size_t got = 0;
        for (;;) {
            if (got == out.size()) out.resize(got + 4096);
            const std::size_t wanted = out.size() - got;
            const ssize_t n = ::read(fd, out.data() + got, wanted);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false, e.code = errno;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < wanted && got == announced) break;
        }
        out.resize(got);
    }
    ::close(fd);
    if (ok) bytes = std::move(out);
    return ok;
}

}  // namespace orvel
