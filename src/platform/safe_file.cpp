#include "platform/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const ByteWriter& writer) {
    std::vector<char> tmpl(path.begin(), path.end());
    const std::string suffix = ".tmp-XXXXXX";
    tmpl.insert(tmpl.end(), suffix.begin(), suffix.end());
    tmpl.push_back('\0');
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    const std::string tmp(tmpl.data());
    bool ok = true;
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes, writer ? writer : ByteWriter(PlainWrite)) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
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
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        for (;;) {
            if (got == out.size()) out.resize(got + 4096);  // the file grew meanwhile
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false, e.code = errno;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
    }
    ::close(fd);
    if (ok) bytes = std::move(out);
    return ok;
}

}  // namespace orvel
