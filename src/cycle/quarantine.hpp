// The quarantine folder: excerpts of deleted messages (.eml files carrying
// the analysis result), the deletion report rows that link to them, and the
// count and clean-up of the folder's "*.eml" files.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "mail/tav_msg.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

// A subject as a file-name part: its first 127 characters with the
// characters that file systems, shells or URLs treat specially turned to "_".
// The viewer and the reports name their files with it too.
std::string SubjectToFileName(std::string_view subject);

// "<[Brennix' Orvel Analysis: " + percentage + "% - " + reason + "]>".
std::string AnalysisMarker(const TTavMsg& m);

// Puts the marker into m.RawMail: after every "<BODY>", else before every
// "</BODY>", else as a last line (tags matched in exact letter case).
void InsertAnalysisMarker(TTavMsg& m);

// folder + SubjectToFileName(subject) + "-" + n (without ".eml").
std::string ExcerptBaseName(const std::string& folder, const std::string& subject, std::size_t n);

// Told each name before it is tried; false stops there (nothing written).
using ExcerptAnnounce = std::function<bool(const std::string& path)>;

// Writes m.RawMail (CR LF ends) as the excerpt of log line n; when that name
// cannot be written, as folder + "ERRATUM-" + n + ".eml". Returns the path
// written, or "" when neither could be written.
std::string WriteExcerpt(const std::string& folder, const TTavMsg& m, std::size_t n,
                         const ByteWriter& writer = {}, const ExcerptAnnounce& announce = {});

// An excerpt's name ("...-7.eml") with another line number; "" when the
// name does not end in "-" + number + ".eml".
std::string RenumberExcerpt(const std::string& path, std::size_t n);

// The deletion report row of a message whose excerpt is line n.
std::string DeletionReportRow(const TTavMsg& m, const std::string& folder, std::size_t n);

// The "*.eml" files of the folder (extension matched without regard to case),
// sorted by name, as full paths.
StringList ListQuarantined(const std::string& folder);

}  // namespace orvel
