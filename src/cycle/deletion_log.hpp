// The deletion log "DELETED.XLS" and its backup "DEL_BACK.XLS": tab-separated
// lines with CR LF ends, a header of column captions, one line per deleted
// message. A spreadsheet program opens it; the Bouncing Center reads it back.
#pragma once

#include <string>

#include "common/text.hpp"
#include "mail/tav_msg.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

inline constexpr const char* kDeletionLogName = "DELETED.XLS";
inline constexpr const char* kDeletionBackupName = "DEL_BACK.XLS";

// The captions of the message-center columns from "Account" on, each followed by a tab.
std::string DeletionLogHeader();

// The eight fields of a deleted message, tab-separated, no trailing tab.
// A tab, CR, LF or NUL inside a field (a decoded subject or sender can hold
// them) becomes a blank, so that every deletion stays one line of eight
// columns for the spreadsheet and the Bouncing Center.
std::string DeletionLogLine(const TTavMsg& m, const std::string& shortDate);

// The log as a list of lines, loaded and saved whole.
class DeletionLog {
  public:
    StringList lines;

    // Loads the file (lines end at CR LF, LF or CR). False when it cannot be
    // read; `error` then tells a missing file from an unreadable one.
    bool Load(const std::string& path, FileError* error = nullptr);
    // Rewrites the file through a temporary file; false when that failed.
    bool Save(const std::string& path, const ByteWriter& writer = {}) const;
    void Reset() { lines.assign(1, DeletionLogHeader()); }
};

}  // namespace orvel
