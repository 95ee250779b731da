/*
 * Builds the quarantine's files and report lines from a parsed message. It makes a file-name form
 * of the subject and splices the analysis marker into the raw mail. It writes the excerpt under a
 * numbered name with a fallback name, can renumber such names, builds one HTML report row and
 * lists the folder's excerpts in order. ExcerptBaseName is shared by WriteExcerpt and
 * DeletionReportRow, so a report row links to the name the excerpt was first tried under.
 */
#include "cycle/quarantine.hpp"

#include <algorithm>
#include <filesystem>

namespace orvel {

namespace {

// The replaced bytes include "-" and ".", so the subject part keeps no dash or dot. The "-n.eml"
// ending that RenumberExcerpt parses therefore comes from ExcerptBaseName.
bool ReplacedInFileName(unsigned char c) {
    switch (c) {
        case '\t':
        case '\n':
        case '\r':
        case '"':
        case '$':
        case '%':
        case '&':
        case '*':
        case ',':
        case '-':
        case '.':
        case '/':
        case ':':
        case ';':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '^':
        case '|':
        case 167:
        // A NUL would cut the name short where the system reads it.
        case 0:
            return true;
        default:
            return false;
    }
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& by) {
    for (std::size_t pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + by.size()))
        text.replace(pos, what.size(), by);
}

}  // namespace

std::string SubjectToFileName(std::string_view subject) {
    // Keeps at most the first 127 bytes; a shorter subject is kept whole.
    std::string name(subject.substr(0, 127));
    for (char& c : name)
        if (ReplacedInFileName(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::string AnalysisMarker(const TTavMsg& m) {
    return "<[Brennix' Orvel Analysis: " + std::to_string(m.Percentage) + "% - " + m.Reason + "]>";
}

void InsertAnalysisMarker(TTavMsg& m) {
    const std::string marker = AnalysisMarker(m);
    std::string text = JoinLines(m.RawMail);
    if (text.find("<BODY>") != std::string::npos) {
        ReplaceAll(text, "<BODY>", "<BODY>" + marker);
    } else if (text.find("</BODY>") != std::string::npos) {
        ReplaceAll(text, "</BODY>", marker + "</BODY>");
    } else {
        // The marker becomes its own last line, and the other lines are left as they were, without
        // a join and split.
        m.RawMail.push_back(marker);
        return;
    }
    m.RawMail = SplitLines(text);
}

std::string ExcerptBaseName(const std::string& folder, const std::string& subject, std::size_t n) {
    return folder + SubjectToFileName(subject) + "-" + std::to_string(n);
}

std::string WriteExcerpt(const std::string& folder, const TTavMsg& m, std::size_t n,
                         const ByteWriter& writer, const ExcerptAnnounce& announce) {
    const std::string text = JoinLines(m.RawMail);
    // Example: for n 4 the names tried are folder + subject part + "-4.eml", then folder +
    // "ERRATUM-4.eml"; the first write that succeeds ends the loop.
    for (const std::string& name : {ExcerptBaseName(folder, m.Subject, n) + ".eml",
                                    folder + "ERRATUM-" + std::to_string(n) + ".eml"}) {
        if (announce && !announce(name)) return {};
        if (WriteFileAtomically(name, text, writer)) return name;
    }
    return {};
}

std::string RenumberExcerpt(const std::string& path, std::size_t n) {
    constexpr std::string_view kExtension = ".eml";
    if (!path.ends_with(kExtension)) return {};
    const std::size_t digitsEnd = path.size() - kExtension.size();
    std::size_t dash = digitsEnd;
    while (dash > 0 && path[dash - 1] >= '0' && path[dash - 1] <= '9') --dash;
    if (dash == digitsEnd || dash == 0 || path[dash - 1] != '-') return {};
    return path.substr(0, dash) + std::to_string(n) + std::string(kExtension);
}

std::string DeletionReportRow(const TTavMsg& m, const std::string& folder, std::size_t n) {
    // The report is HTML: a subject or sender must show as text, not as markup.
    const std::string subject = m.Subject.empty() ? "Unknown" : HtmlEscape(m.Subject);
    const std::string from = m.From.empty() ? "Unknown" : HtmlEscape(m.From);
    return "<TR><TD>" + HtmlEscape(m.AccountAddress) + "</TD>" + "<TD><a HREF=\"" +
           HtmlEscape(ExcerptBaseName(folder, m.Subject, n)) + ".eml\">" + subject + "</a>" +
           "</TD>" + "<TD>" + std::to_string(m.Percentage) + "%</TD><TD>" + from + "</TD><TR>";
}

StringList ListQuarantined(const std::string& folder) {
    namespace fs = std::filesystem;
    StringList files;
    std::error_code ec;
    // The error-code forms do not throw: an unreadable or missing folder ends the loop with what
    // was gathered so far, possibly nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!EqualsNoCase(p.extension().string(), ".eml")) continue;
        std::error_code tec;
        // A symbolic link is kept whatever it points to; other entries that are not regular files
        // are skipped.
        if (!it->is_regular_file(tec) && !it->is_symlink(tec)) continue;
        files.push_back(p.string());
    }
    // Sorted by the bytes of the full path, so letter case affects the order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace orvel
