// The reports: HTML mail files written into the quarantine folder and
// opened with the user's mail program, so that they read like a letter from
// the program. The deletion report and the bouncing report are written at
// exit from the rows the run collected; the Log-Book on demand from the
// Bouncing Center's list.
//
// Every text that comes from a message (subject, sender, account, a send
// result) reaches a report escaped, links included: a subject cannot add
// markup or scripts to the page. A report is written whole or not at all.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "common/date_pattern.hpp"
#include "common/text.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

enum class ReportKind { Deletion, Bouncing, LogBook };

// Opens a file with the user's own program for it (the desktop's opener).
using FileOpener = std::function<void(const std::string& path)>;

// What every report is built from.
struct ReportSetup {
    std::string quarantineFolder;  // ends with "/"
    std::string accountAddress;    // the first account's full address
    std::tm now{};                 // the local time the report is built at
    DateNames names;               // the month and day names of `now`

    // The local time `at` with the names of the user's locale.
    static ReportSetup At(std::string quarantineFolder, std::string accountAddress, std::time_t at);
};

// "Brennix' Orvel Deletion Report " (and so on) followed by " DD MMM YYYY HH NN".
std::string ReportSubject(ReportKind kind, const ReportSetup& setup);
// The quarantine folder + the subject + ".eml".
std::string ReportPath(ReportKind kind, const ReportSetup& setup);

// The report's lines: the 26 template lines filled, then the kind's closing
// lines with the rows (each one line of HTML, already escaped).
StringList BuildReport(ReportKind kind, const StringList& rows, const ReportSetup& setup);

// What became of a report.
struct ReportOutcome {
    std::string path;   // the file written; empty when none was
    std::string error;  // why it could not be written, for the user
    bool Failed() const { return !error.empty(); }
};

// Writes the report (CR LF line ends, through a temporary file renamed over
// a report of the same minute) and opens it. No rows: nothing is written
// and nothing opened. A missing quarantine folder or a failed write leaves
// no file and says why.
ReportOutcome WriteReport(ReportKind kind, const StringList& rows, const ReportSetup& setup,
                          const FileOpener& open, const ByteWriter& writer = {});

}  // namespace orvel
