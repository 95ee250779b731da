#include "cycle/deletion_log.hpp"

#include <filesystem>

namespace orvel {

std::string DeletionLogHeader() {
    std::string h;
    for (const char* c : {"Account", "Comment", "Subject", "From", "#", "CC", "Sz/Kb", "Date"}) {
        h += c;
        h += '\t';
    }
    return h;
}

std::string DeletionLogLine(const TTavMsg& m, const std::string& shortDate) {
    std::string line = m.AccountAddress;
    for (const std::string& f :
         {m.Reason, m.Subject, m.From, std::to_string(CountRecipients(m.SendTo)),
          std::to_string(CountRecipients(m.CC)), std::to_string(SizeInKB(m.Size)), shortDate}) {
        line += '\t';
        line += f;
    }
    return line;
}

bool DeletionLog::Load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    lines = SplitLines(bytes);
    return true;
}

bool DeletionLog::Save(const std::string& path, const ByteWriter& writer) const {
    return WriteFileAtomically(path, JoinLines(lines), writer);
}

}  // namespace orvel
