/*
 * Builds and writes the three HTML reports, stored as .eml files in the quarantine folder.
 * ReportSetup::At fixes the local time and date names once, so the subject, file name, header date
 * and UIDL all come from the same moment. BuildReport fills the placeholder template line by line,
 * then AppendClosing adds the intro, table header, rows and footer for the kind. WriteReport
 * checks the rows and the folder, writes through WriteFileAtomically, and calls the opener only
 * after a successful write. Its outcome carries either the path or an error message.
 */
#include "bounce/reports.hpp"

#include <array>
#include <filesystem>

#include "bounce/bouncer.hpp"

namespace orvel {

namespace {

// The report's head: a mail header, then the page's style and heading. The
// "Received:" header goes on over the second line; "From:" over two lines.
constexpr std::array<const char*, 26> kTemplate = {
    "Received: from 127.0.0.1 by Myself",
    "\tid local$UIDL$; ",
    "$HeaderDate$",
    "Date: $HeaderDate$",
    "From: Your Brennix' Orvel Genie ",
    "<$Account$>",
    "Subject: $Subject$",
    "To: <$Account$>",
    "Message-id: <$UIDL$>",
    "MIME-version: 1.0",
    "Content-type: text/HTML",
    "",
    "<HTML><BODY><FONT FACE=\"Verdana\">",
    "<STYLE>",
    "BODY {font-family: Verdana; font-size: 9pt; text-decoration: none}",
    "TABLE {font-size: 9pt}",
    "TD {font-size: 9pt; font-family: Verdana}",
    "TH {font-size: 9pt; font-family: Verdana}",
    "A:LINK {text-decoration: none; color: #005AB5}",
    "A:VISITED {text-decoration: none; color: #0000FF}",
    "A:ACTIVE {text-decoration: none; color: #C0C0C0}",
    "H1 {font-size: 12pt}",
    "</STYLE>",
    "<H3>$Session$, ",
    "you asked Brennix' Orvel to delete ",
    "$NbMsg$ $Msg$:</H3>",
};

// Opens a header cell with white bold text; HeaderCells closes each cell with "</B></TD>".
constexpr char kWhiteCell[] = "<TD><font color=\"#FFFFFF\"><B>";
constexpr char kEncouraged[] =
    "You are encouraged to delete this Orvel report message after reading it, to avoid "
    "cluttering your quarantine folder with obsolete ";

// LogBook breaks out of the switch to the final return, which also serves any value outside the
// enum.
const char* Title(ReportKind kind) {
    switch (kind) {
        case ReportKind::Deletion:
            return "Brennix' Orvel Deletion Report ";
        case ReportKind::Bouncing:
            return "Brennix' Orvel Bouncing Report ";
        case ReportKind::LogBook:
            break;
    }
    return "Brennix' Orvel Log-Book ";
}

// The formatted time with a leading blank, in upper case. It ends every subject and, with its
// blanks removed, forms the UIDL.
std::string T1(const ReportSetup& s) {
    return UpperCase(FormatDate(" dd mmm yyyy hh nn", s.now, s.names));
}

// std::erase removes every blank from the string.
std::string WithoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

std::string HeaderCells(std::initializer_list<const char*> captions) {
    std::string cells;
    for (const char* caption : captions) cells += std::string(kWhiteCell) + caption + "</B></TD>";
    return cells;
}

// A link to the quarantine folder, as the deletion report and the Log-Book give it.
std::string FolderLink(const std::string& folder) {
    const std::string f = HtmlEscape(folder);
    return "<A HREF=\"" + f + "\">" + f + "</A>.";
}

// Where the excerpts are, with a link to the folder, before the table of
// the deletion report and of the Log-Book.
void AppendQuarantineIntro(const std::string& whichAre, const std::string& folder,
                           StringList& out) {
    // The deletion report and the Log-Book intros differ only in the leading phrase passed as
    // whichAre.
    out.push_back("<HR><FONT SIZE=2>" + whichAre + " stored in your Quarantine Folder...");
    out.push_back(FolderLink(folder));
    out.push_back(
        " Click on the links below to open the required email (at your own risk!) if you feel "
        "you need to...");
    out.push_back(std::string(kEncouraged) + "deletion summaries.<HR>");
}

// Each kind returns from its own case. The rows are inserted exactly as given, with no escaping
// here.
void AppendClosing(ReportKind kind, const StringList& rows, const std::string& folder,
                   const std::string& subject, StringList& out) {
    // The stamp repeats the escaped subject in small type at the foot of the page.
    const std::string stamp = "<BR><FONT SIZE=1>[" + HtmlEscape(subject) + "]";
    auto appendRows = [&] { out.insert(out.end(), rows.begin(), rows.end()); };
    switch (kind) {
        case ReportKind::Deletion:
            AppendQuarantineIntro("Messages are", folder, out);
            out.push_back("<TABLE><TR bgcolor=\"#FF0000\">" +
                          HeaderCells({"Account", "Subject", "Spam %", "From"}) +
                          "</TR><FONT color=\"black\">");
            appendRows();
            out.push_back("</TABLE><HR><BR>");
            out.push_back("<B>Master, I obey thee!</B></H5>");
            out.push_back(
                "<BR>You can turn off this automatic report. Press ALT-D on the Orvel main "
                "screen, then untick the corresponding checkbox.");
            out.push_back(stamp + "</BODY></HTML>");
            out.push_back("</BODY></HTML>");
            return;
        case ReportKind::Bouncing:
            out.push_back("<HR><FONT SIZE=2>These messages have been bounced...");
            out.push_back(std::string(kEncouraged) + "summaries.</H5><HR>");
            out.push_back("<TABLE><TR bgcolor=\"#0066FF\">" +
                          HeaderCells({"Account", "Sent to", "Send result"}) + "</TR>");
            appendRows();
            out.push_back("</TABLE><HR>");
            out.push_back("<FONT SIZE=2><BLINK>Master, I obey thee!</BLINK></H5>");
            out.push_back(
                "<BR>You can turn off this automatic report. Press ALT-B on the Orvel main "
                "screen, then untick the corresponding checkbox.");
            out.push_back(stamp + "</BODY></HTML>");
            return;
        case ReportKind::LogBook:
            AppendQuarantineIntro("The underlined messages are", folder, out);
            out.push_back("<TABLE><TR bgcolor=\"#FF0000\">" +
                          HeaderCells({"Account", "Subject", "From"}) + "</TR>");
            appendRows();
            out.push_back("");
            out.push_back("</TABLE><HR><BR>");
            out.push_back("<B>Master, I obey thee!</B></H5>" + stamp);
            out.push_back("</BODY></HTML>");
            return;
    }
}

}  // namespace

// The local time is taken once from `at`, and the date names come from DateNames::ForLocale for
// that same time.
ReportSetup ReportSetup::At(std::string quarantineFolder, std::string accountAddress,
                            std::time_t at) {
    ReportSetup s;
    s.quarantineFolder = std::move(quarantineFolder);
    s.accountAddress = std::move(accountAddress);
    localtime_r(&at, &s.now);
    s.names = DateNames::ForLocale(s.now);
    return s;
}

std::string ReportSubject(ReportKind kind, const ReportSetup& setup) {
    return Title(kind) + T1(setup);
}

// The folder is followed directly by the subject, so the folder text needs its own trailing
// separator. Two reports of one kind with equal T1 text get the same path.
std::string ReportPath(ReportKind kind, const ReportSetup& setup) {
    return setup.quarantineFolder + ReportSubject(kind, setup) + ".eml";
}

// Each placeholder is replaced case-insensitively, in the order of the values array.
StringList BuildReport(ReportKind kind, const StringList& rows, const ReportSetup& setup) {
    const std::string subject = ReportSubject(kind, setup);
    const std::string t1 = T1(setup);
    const std::string session =
        kind == ReportKind::LogBook ? "In this current report" : "In this session";
    // The account is the user's own, but it stands in headers: no line break
    // may start a header of its own.
    const std::string account = HeaderSafe(setup.accountAddress);
    const std::array<std::pair<const char*, std::string>, 6> values{{
        {"$Account$", account},
        {"$Date$", t1},
        {"$HeaderDate$", FormatDate("dddd, dd mmm yyyy hh:nn", setup.now, setup.names)},
        {"$UIDL$", "orvelUIDL" + WithoutBlanks(t1)},
        {"$Subject$", subject},
        {"$Session$", session},
    }};
    StringList lines;
    // The extra 12 lines cover the most fixed lines any closing adds, which is ten, for the
    // deletion report.
    lines.reserve(kTemplate.size() + rows.size() + 12);
    for (const char* templateLine : kTemplate) {
        std::string line = templateLine;
        for (const auto& [token, value] : values) line = ReplaceAllNoCase(line, token, value);
        // For the bouncing report, the heading's "to delete" becomes "to bounce".
        if (kind == ReportKind::Bouncing) line = ReplaceAllNoCase(line, "to delete", "to bounce");
        // "$Msg$" is singular below two rows: 0 or 1 gives "message", 2 gives "messages".
        // "$NbMsg$" becomes the row count.
        line = ReplaceAllNoCase(line, "$Msg$", rows.size() < 2 ? "message" : "messages");
        line = ReplaceAllNoCase(line, "$NbMsg$", std::to_string(rows.size()));
        lines.push_back(std::move(line));
    }
    AppendClosing(kind, rows, setup.quarantineFolder, subject, lines);
    return lines;
}

// An empty row list returns a default outcome without touching the disk or calling the opener.
ReportOutcome WriteReport(ReportKind kind, const StringList& rows, const ReportSetup& setup,
                          const FileOpener& open, const ByteWriter& writer) {
    ReportOutcome outcome;
    if (rows.empty()) return outcome;
    const std::string path = ReportPath(kind, setup);
    std::error_code ec;
    // The folder is checked first so that its absence gets its own message. The error_code keeps a
    // filesystem failure from throwing.
    if (!std::filesystem::is_directory(setup.quarantineFolder, ec)) {
        outcome.error = "The report \"" + ReportSubject(kind, setup) +
                        "\" cannot be written: the quarantine folder " + setup.quarantineFolder +
                        " does not exist.";
        return outcome;
    }
    // The whole report is joined into one text and written in one call. On failure the path stays
    // unset and the opener is never called.
    if (!WriteFileAtomically(path, JoinLines(BuildReport(kind, rows, setup)), writer)) {
        outcome.error = "The report " + path + " cannot be written (is the disk full?).";
        return outcome;
    }
    outcome.path = path;
    // With no opener bound, the report is still written and its path returned; it is just not
    // opened.
    if (open) open(path);
    return outcome;
}

}  // namespace orvel
