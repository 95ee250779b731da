/*
 * Builds the deletion log's caption line and one tab-separated line per deleted message, and loads
 * and saves the log as a whole list of lines. DeletionLogLine passes each field through
 * AppendField, so no field can split a column or a line. Save joins the lines and writes them
 * through WriteFileAtomically.
 */
#include "cycle/deletion_log.hpp"

namespace orvel {

std::string DeletionLogHeader() {
    std::string h;
    // Each caption, "Date" included, gets a tab after it, so the header ends in a tab while
    // message lines do not.
    for (const char* c : {"Account", "Comment", "Subject", "From", "#", "CC", "Sz/Kb", "Date"}) {
        h += c;
        h += '\t';
    }
    return h;
}

namespace {

// A field's characters that would end the column or the line.
void AppendField(std::string& line, const std::string& field) {
    for (char c : field) line += (c == '\t' || c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
}

}  // namespace

std::string DeletionLogLine(const TTavMsg& m, const std::string& shortDate) {
    std::string line;
    AppendField(line, m.AccountAddress);
    for (const std::string& f :
         {m.Reason, m.Subject, m.From, std::to_string(CountRecipients(m.SendTo)),
          std::to_string(CountRecipients(m.CC)), std::to_string(SizeInKB(m.Size)), shortDate}) {
        line += '\t';
        AppendField(line, f);
    }
    return line;
}

bool DeletionLog::Load(const std::string& path, FileError* error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    lines = SplitLines(bytes);
    return true;
}

bool DeletionLog::Save(const std::string& path, const ByteWriter& writer) const {
    return WriteFileAtomically(path, JoinLines(lines), writer);
}

}  // namespace orvel
