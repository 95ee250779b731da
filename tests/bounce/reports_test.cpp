// The reports as written: byte for byte against small golden files built at
// a fixed time in an English locale, the text of messages escaped, and the
// cases where no file may appear.
#include "bounce/reports.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "cycle/quarantine.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

// Contains spaces and ends in a slash, so report paths are this string with the file name
// appended.
constexpr char kFolder[] = "/home/user/My Quarantined Email/";

// Monday 5 January 2004, 14:30, with English names.
ReportSetup FixedSetup(std::string folder = kFolder) {
    ReportSetup s;
    s.quarantineFolder = std::move(folder);
    s.accountAddress = "me@home.example";
    // tm_year counts from 1900 and tm_mon from 0, so 104 and 0 give January 2004; in struct tm a
    // tm_wday of 1 is Monday.
    s.now.tm_year = 104;
    s.now.tm_mon = 0;
    s.now.tm_mday = 5;
    s.now.tm_wday = 1;
    s.now.tm_hour = 14;
    s.now.tm_min = 30;
    // The report takes its day and month names from this list and not from the locale, as the
    // "Monday" and "Jan" in the expected Date line show.
    s.names = {"Monday", "Mon", "January", "Jan"};
    return s;
}

std::string Golden(const std::string& name) {
    // ORVEL_SOURCE_DIR is a build-time macro, so golden files are read from the source tree
    // wherever the test runs.
    return test::ReadFile(std::string(ORVEL_SOURCE_DIR) + "/tests/bounce/golden/" + name);
}

TTavMsg Deleted(std::string subject, std::string from, int percentage) {
    TTavMsg m;
    m.AccountAddress = "me@home.example";
    m.Subject = std::move(subject);
    m.From = std::move(from);
    // Narrowed to the int16_t field; the values used here are between 80 and 100.
    m.Percentage = static_cast<int16_t>(percentage);
    return m;
}

TEST(ReportsTest, SubjectStampsAndFileNameOfTheBouncingReport) {
    const ReportSetup s = FixedSetup();
    // The stamp puts two spaces after the name, an upper-case month and a space between hour and
    // minute.
    EXPECT_EQ(ReportSubject(ReportKind::Bouncing, s),
              "Brennix' Orvel Bouncing Report  05 JAN 2004 14 30");
    EXPECT_EQ(ReportPath(ReportKind::Bouncing, s),
              std::string(kFolder) + "Brennix' Orvel Bouncing Report  05 JAN 2004 14 30.eml");
    const StringList lines =
        BuildReport(ReportKind::Bouncing, {"<TR><TD>a</TD><TD>b</TD><TD>c</TD></TR>"}, s);
    // at() throws if the report has fewer lines, which fails the test and does not read past the
    // end.
    EXPECT_EQ(lines.at(3), "Date: Monday, 05 Jan 2004 14:30");
    // The Message-id packs the same stamp with no spaces.
    EXPECT_EQ(lines.at(8), "Message-id: <orvelUIDL05JAN20041430>");
    EXPECT_EQ(lines.at(24), "you asked Brennix' Orvel to bounce ");
}

TEST(ReportsTest, ReportsMatchTheirGoldenFiles) {
    const ReportSetup s = FixedSetup();
    const StringList oneDeletion = {
        DeletionReportRow(Deleted("Cheap pills", "spam@example.com", 97), kFolder, 1)};
    const StringList threeDeletions = {
        DeletionReportRow(Deleted("Cheap pills", "spam@example.com", 97), kFolder, 1),
        DeletionReportRow(Deleted("", "", 80), kFolder, 2),
        DeletionReportRow(
            Deleted("Win a <b>prize</b> & more", "\"Lotto\" <lotto@example.org>", 100), kFolder,
            3)};
    // The bouncing and Log-Book rows are given as finished HTML, so those cases check only the
    // frame BuildReport puts around the rows.
    const StringList bounced = {
        "<TR><TD>me@home.example</TD><TD>spam@example.com</TD><TD>Bouncer "
        "sent off</TD></TR>"};
    const StringList logBook = {
        "<TR><TD>me@home.example</TD><TD>First subject</TD><TD>a@example.com</TD><TR>",
        "<TR><TD>me@home.example</TD><TD><a HREF=\"/home/user/My Quarantined Email/"
        "Second subject-2.eml\">Second subject</a></TD><TD>b@example.com</TD><TR>"};
    struct Case {
        ReportKind kind;
        // A reference, which is valid because the lists it names live through the loop.
        const StringList& rows;
        const char* golden;
    };
    const Case cases[] = {
        {ReportKind::Deletion, oneDeletion, "deletion_one_row.eml"},
        {ReportKind::Deletion, threeDeletions, "deletion_three_rows.eml"},
        {ReportKind::Bouncing, bounced, "bouncing_one_row.eml"},
        {ReportKind::LogBook, logBook, "logbook_two_rows.eml"},
    };
    // JoinLines ends every line with CRLF, and the comparison is byte for byte; the golden file's
    // name is printed on a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(JoinLines(BuildReport(c.kind, c.rows, s)), Golden(c.golden)) << c.golden;
}

TEST(ReportsTest, MessageTextCannotAddMarkup) {
    // The folder holds <, ", > and &, which must not escape the HREF attribute.
    const std::string folder = "/q/<x\"y>&/";
    const std::string row = DeletionReportRow(
        Deleted("<script>alert(1)</script>", "\"Evil\" <e@x.example>", 90), folder, 4);
    EXPECT_EQ(row.find("<script>"), std::string::npos);
    EXPECT_NE(row.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(row.find("&quot;Evil&quot; &lt;e@x.example&gt;"), std::string::npos);
    // The link's path stays one attribute value.
    EXPECT_NE(row.find("HREF=\"/q/&lt;x&quot;y&gt;&amp;/_script_alert(1)__script_-4.eml\""),
              std::string::npos);
    const std::string page =
        JoinLines(BuildReport(ReportKind::Deletion, {row}, FixedSetup(folder)));
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // The whole page built with this folder in the setup holds the raw folder text nowhere.
    EXPECT_EQ(page.find("<x\""), std::string::npos);
}

TEST(ReportsTest, WrittenWholeWithCrLfAndOpened) {
    test::IsolateEnvironment();
    // The path ends in a slash, as the later folder + "gone/" relies on.
    const std::string folder = test::FreshFolder("quarantine");
    const ReportSetup s = FixedSetup(folder);
    StringList opened;
    const FileOpener open = [&](const std::string& p) { opened.push_back(p); };
    const StringList rows = {"<TR><TD>a</TD></TR>"};

    // A report of the same minute is replaced.
    test::WriteFile(ReportPath(ReportKind::Deletion, s), "older report");
    // The setup's fixed minute gives the same path as the file written just before, so that file
    // must be replaced.
    const ReportOutcome done = WriteReport(ReportKind::Deletion, rows, s, open);
    EXPECT_FALSE(done.Failed()) << done.error;
    EXPECT_EQ(done.path, ReportPath(ReportKind::Deletion, s));
    // The file holds exactly the joined report lines, with nothing added.
    EXPECT_EQ(test::ReadFile(done.path), JoinLines(BuildReport(ReportKind::Deletion, rows, s)));
    EXPECT_EQ(opened, StringList{done.path});

    // No rows: no file, nothing opened.
    opened.clear();
    // An empty row list is not a failure, yet it gives no path, no file and no call to the opener.
    const ReportOutcome none = WriteReport(ReportKind::Bouncing, {}, s, open);
    EXPECT_FALSE(none.Failed());
    EXPECT_TRUE(none.path.empty());
    EXPECT_FALSE(std::filesystem::exists(ReportPath(ReportKind::Bouncing, s)));
    EXPECT_TRUE(opened.empty());

    // A full disk: the old report stays whole, no temporary, a message.
    const ByteWriter full = [](int, const char*, std::size_t) -> ssize_t {
        // Acts like a write(2) that fails with a full disk, on every call.
        errno = ENOSPC;
        return -1;
    };
    test::WriteFile(ReportPath(ReportKind::Bouncing, s), "kept");
    const ReportOutcome failed = WriteReport(ReportKind::Bouncing, rows, s, open, full);
    EXPECT_TRUE(failed.Failed());
    EXPECT_TRUE(failed.path.empty());
    EXPECT_TRUE(opened.empty());
    // The earlier content survives because the failed write does not touch the existing file.
    EXPECT_EQ(test::ReadFile(ReportPath(ReportKind::Bouncing, s)), "kept");
    int files = 0;
    // Only the Deletion report from above and the kept Bouncing report remain, so two regular
    // files means no temporary file was left behind.
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += !e.is_directory();
    EXPECT_EQ(files, 2);

    // No quarantine folder: nothing made, a message that names it.
    const ReportSetup missing = FixedSetup(folder + "gone/");
    const ReportOutcome lost = WriteReport(ReportKind::Deletion, rows, missing, open);
    EXPECT_TRUE(lost.Failed());
    EXPECT_NE(lost.error.find(folder + "gone/"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "gone"));
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace orvel
