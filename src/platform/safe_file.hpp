// Whole-file writes that never leave half a file behind.
//
// The personal lists, the deletion log, its backup, the excerpts, the
// incremental reference and the autostart entry are rewritten whole. Each is
// written to a fresh temporary file in the same folder, flushed, and renamed
// over the old one, so a crash or a full disk leaves either the old file or
// the new one, never a torn one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// Writes up to n bytes to fd; returns the count written or -1 (errno set).
// The tests give a writer that fails after N bytes, as a full disk does.
using ByteWriter = std::function<ssize_t(int fd, const char* data, std::size_t n)>;

// Replaces `path` with `bytes`, keeping the permissions of the file it
// replaces (a new file is the user's alone: 0600). False (and the old file
// untouched, no temporary left) when any step fails. The temporary is
// `path` + ".tmp-XXXXXX", locked while it is written.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const ByteWriter& writer = {});

// Writes `bytes` to a new file of a fresh name in `folder` (ending with
// "/"): `prefix` + six random characters + `suffix`, mode 0600, never an
// existing file. Returns its path, or nothing (and no file) when any step
// fails.
std::optional<std::string> WriteFreshFile(const std::string& folder, std::string_view prefix,
                                          std::string_view suffix, std::string_view bytes,
                                          const ByteWriter& writer = {});

// Removes the temporaries of WriteFileAtomically that a killed process left
// in `folder`; one that a live writer still holds stays. Returns the count.
int RemoveStrayTemporaries(const std::string& folder);

// Makes the entries of the folder that holds `path` (a file created,
// renamed or removed there) durable.
bool SyncParentFolder(const std::string& path);

// Why a file could not be read: an errno value (ENOENT, EISDIR, EACCES ...),
// ENODEV for a file that is not a regular one (a FIFO, a device), 0 for none.
struct FileError {
    int code = 0;
    bool Missing() const;
    // "no such file", "is a directory", "permission denied", "not a regular
    // file", or the system's own text for anything else.
    std::string Text() const;
};

// The whole of a regular file as bytes; false when it cannot be read, with
// the reason in `error` when given. A FIFO or device is refused without
// waiting on it.
bool ReadWholeFile(const std::string& path, std::string& bytes, FileError* error = nullptr);

}  // namespace orvel
