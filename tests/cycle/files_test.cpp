// The deletion log, the excerpts and the quarantine: exact bytes, and no
// half-written file when the disk fills up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cycle/deletion_log.hpp"
#include "cycle/quarantine.hpp"
#include "fakes.hpp"
#include "platform/paths.hpp"
#include "platform/safe_file.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::FreshFolder;
using test::ReadFile;
using test::WriteFile;

// A disk that takes `budget` bytes and then reports it is full.
ByteWriter FullAfter(std::size_t budget) {
    // The remaining budget sits behind a shared_ptr, so every copy of the returned ByteWriter
    // draws down one shared count rather than a budget of its own.
    auto left = std::make_shared<std::size_t>(budget);
    return [left](int fd, const char* data, std::size_t n) -> ssize_t {
        // With nothing left, the call fails as a full disk does: -1 with errno ENOSPC. The code
        // under test must take this as failure and not retry.
        if (*left == 0) {
            errno = ENOSPC;
            return -1;
        }
        // The write is short when the budget is smaller than the request. With budget 5 and 13
        // bytes asked, 5 are written and 5 returned, and the caller's next call then hits the
        // empty budget.
        const std::size_t k = std::min(n, *left);
        *left -= k;
        return ::write(fd, data, k);
    };
}

// Counts every entry in the folder, folders included, so a temporary left beside the target file
// raises the count above 1.
std::size_t FilesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Each budget of 0, 1, 5 and 12 falls short of the 13 bytes, so each replacement must fail, keep
// the old bytes and leave no temporary. Only a budget of exactly 13 succeeds.
TEST(SafeFile, FullDiskLeavesTheOldFileWholeAndNoTemporary) {
    const std::string dir = FreshFolder("safe");
    const std::string path = dir + "DELETED.XLS";
    WriteFile(path, "old log\r\n");
    for (std::size_t budget : {0u, 1u, 5u, 12u}) {
        EXPECT_FALSE(WriteFileAtomically(path, std::string(13, 'x'), FullAfter(budget))) << budget;
        EXPECT_EQ(ReadFile(path), "old log\r\n") << budget;
        EXPECT_EQ(FilesIn(dir), 1u) << "temporary left behind at " << budget;
    }
    // With budget 13 the first call takes all 13 bytes, so the replacement completes and still
    // leaves one file.
    EXPECT_TRUE(WriteFileAtomically(path, std::string(13, 'x'), FullAfter(13)));
    EXPECT_EQ(ReadFile(path), std::string(13, 'x'));
    EXPECT_EQ(FilesIn(dir), 1u);
}

// Whole files of every size around the read sizes, and a file whose size
// the system does not know beforehand (those of /proc say 0).
TEST(SafeFile, ReadWholeFileReadsEveryByteWhateverTheSizeAnnounced) {
    const std::string dir = FreshFolder("readwhole");
    // 4095, 4096 and 4097 straddle a 4096-byte read, and 65537 needs many reads. A reader that
    // stops after one read, or repeats its last chunk, fails here. Size 0 checks the empty file.
    for (std::size_t size : {0, 1, 4095, 4096, 4097, 65537}) {
        std::string bytes(size, '\0');
        // The cycling letters make a shifted or repeated chunk show up as a mismatch.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
        const std::string path = dir + "f" + std::to_string(size);
        WriteFile(path, bytes);
        // Starts non-empty, so the comparison also shows that ReadWholeFile replaces the output
        // and does not append to it.
        std::string read = "old";
        ASSERT_TRUE(ReadWholeFile(path, read)) << size;
        EXPECT_EQ(read, bytes) << size;
    }
    // Files under /proc report st_size 0 yet yield bytes when read. The assertions pin that
    // premise, so a reader that trusts the announced size would return nothing.
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    std::string status;
    ASSERT_TRUE(ReadWholeFile("/proc/self/status", status));
    // rfind from position 0 succeeds only when the text starts with "Name:".
    EXPECT_EQ(status.rfind("Name:", 0), 0u);
    EXPECT_NE(status.find("\nPid:"), std::string::npos);
}

// Under umask 022 a new file would normally get 0644. The test expects 0600 for a file
// WriteFileAtomically creates, while a replaced file keeps the 0644 it already had.
TEST(SafeFile, NewFilesAreTheUsersAloneAndReplacedOnesKeepTheirMode) {
    const std::string dir = FreshFolder("modes");
    ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(dir + "new", "x"));
    EXPECT_EQ(fs::status(dir + "new").permissions(), fs::perms(0600));
    WriteFile(dir + "shared", "old");
    fs::permissions(dir + "shared", fs::perms(0644));
    ASSERT_TRUE(WriteFileAtomically(dir + "shared", "new"));
    EXPECT_EQ(fs::status(dir + "shared").permissions(), fs::perms(0644));
}

// Of the seven entries, only two qualify: the regular files whose name ends in ".tmp-" plus
// exactly six characters. notes.tmp-1 and a.tmp-abcdefg have the wrong length, the folder is not a
// file, and the locked file is in use.
TEST(SafeFile, StrayTemporariesGoButALiveOneAndOtherFilesStay) {
    const std::string dir = FreshFolder("stray");
    for (const char* f : {"DELETED.XLS.tmp-a1B2c3", "x.eml.tmp-QQQQQQ", "DELETED.XLS",
                          "notes.tmp-1", "a.tmp-abcdefg", "live.tmp-zzzzzz"})
        WriteFile(dir + f, "x");
    fs::create_directories(dir + "folder.tmp-abcdef");
    // A writer in another process holds its temporary locked while it works.
    const int live = ::open((dir + "live.tmp-zzzzzz").c_str(), O_RDONLY);
    // flock locks belong to an open file description, so this lock conflicts even with a second
    // open in the same process. It stands in for a writer running in another process.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    EXPECT_EQ(RemoveStrayTemporaries(dir), 2);
    ::close(live);
    StringList left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (StringList{"DELETED.XLS", "a.tmp-abcdefg", "folder.tmp-abcdef",
                                "live.tmp-zzzzzz", "notes.tmp-1"}));
}

// Only folders that MakeFolders creates get 0700; the existing "shared" keeps 0755. An existing
// target counts as success, and a path through a regular file fails.
TEST(Paths, FoldersMadeArePrivateAndExistingOnesKeepTheirMode) {
    const std::string dir = FreshFolder("made");
    ::umask(022);
    fs::create_directories(dir + "shared");
    fs::permissions(dir + "shared", fs::perms(0755));
    ASSERT_TRUE(MakeFolders(dir + "shared/orvel/My Quarantined Email/"));
    EXPECT_EQ(fs::status(dir + "shared").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(dir + "shared/orvel").permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(dir + "shared/orvel/My Quarantined Email").permissions(), fs::perms(0700));
    EXPECT_TRUE(MakeFolders(dir + "shared/orvel")) << "already there";
    WriteFile(dir + "file", "x");
    EXPECT_FALSE(MakeFolders(dir + "file/sub"));
}

// The header has no CR LF; the line ending is added on saving. Three recipients give "3" and an
// empty CC gives "1". 257000 bytes is about 250.98 KB and shows as 251. The date is copied as
// given, leading blank included.
TEST(DeletionLog, HeaderAndLineAreByteExact) {
    EXPECT_EQ(DeletionLogHeader(), "Account\tComment\tSubject\tFrom\t#\tCC\tSz/Kb\tDate\t");
    auto m = test::MakeMessage("Buy now", 257000, "spam@example.com");
    m->AccountAddress = "me@example.org";
    m->Reason = "<-Phony subj.";
    m->SendTo = "a@x, b@x, c@x";
    m->CC = "";
    EXPECT_EQ(DeletionLogLine(*m, " 5 Jan 2004"),
              "me@example.org\t<-Phony subj.\tBuy now\tspam@example.com\t3\t1\t251\t 5 Jan 2004");
}

// Each bad byte becomes one blank, so "\r\n" becomes two. The date argument is cleaned the same
// way. A default TTavMsg shows 1 in each of the three numeric fields.
TEST(DeletionLog, EveryFieldTurnsTabsLineEndsAndNulsToBlanks) {
    for (const std::string& bad : {std::string("\t"), std::string("\r"), std::string("\n"),
                                   std::string("\r\n"), std::string(1, '\0')}) {
        const std::string x = "a" + bad + "b";
        const std::string blanks = "a" + std::string(bad.size(), ' ') + "b";
        TTavMsg m;
        m.AccountAddress = x;
        m.Reason = x;
        m.Subject = x;
        m.From = x;
        EXPECT_EQ(DeletionLogLine(m, x),
                  blanks + "\t" + blanks + "\t" + blanks + "\t" + blanks + "\t1\t1\t1\t" + blanks);
    }
}

// Loading a missing file returns false. A lone LF and a lone CR each end a line, and the trailing
// tab of "h\t" survives. Save ends every line with CR LF, the last line included.
TEST(DeletionLog, LoadSaveRoundTripsWithCrLfAndReadsLoneLineEnds) {
    const std::string dir = FreshFolder("log");
    DeletionLog log;
    EXPECT_FALSE(log.Load(dir + "DELETED.XLS"));
    WriteFile(dir + "DELETED.XLS", "h\t\nline1\rline2\r\n");
    ASSERT_TRUE(log.Load(dir + "DELETED.XLS"));
    EXPECT_EQ(log.lines, (StringList{"h\t", "line1", "line2"}));
    ASSERT_TRUE(log.Save(dir + "DELETED.XLS"));
    EXPECT_EQ(ReadFile(dir + "DELETED.XLS"), "h\t\r\nline1\r\nline2\r\n");
}

TEST(Quarantine, SubjectToFileName) {
    struct Case {
        std::string subject, expected;
    } cases[] = {
        {"Re: 50% off - today only!", "Re_ 50_ off _ today only!"},
        {"a\tb\nc\rd\"e$f%g&h*i,j-k.l/m:n;o<p>q?r\\s^t|u\xA7v",
         "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_q_r_s_t_u_v"},
        {"Caf\xE9 #1 (new) @home", "Caf\xE9 #1 (new) @home"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SubjectToFileName(c.subject), c.expected) << c.subject;
    // The cap of 127 bytes applies after replacement. 130 x plus "..." gives 127 x. 126 x plus
    // ".." becomes 126 x and "__", and the cut keeps one underscore.
    const std::string longSubject(130, 'x');
    EXPECT_EQ(SubjectToFileName(longSubject + "..."), std::string(127, 'x'));
    EXPECT_EQ(SubjectToFileName(std::string(126, 'x') + ".."), std::string(126, 'x') + "_");
}

// In the first case the marker goes right after each uppercase <BODY>, on every line where it
// appears. In the second it goes before </BODY>. In the third, a lone lowercase <body> is not
// matched and the marker becomes a new last line.
TEST(Quarantine, AnalysisMarkerPlacement) {
    const std::string marker = "<[Brennix' Orvel Analysis: 87% - <-Test]>";
    struct Case {
        StringList raw, expected;
    } cases[] = {
        {{"Subject: x", "", "<HTML><BODY>hi", "<BODY>"},
         {"Subject: x", "", "<HTML><BODY>" + marker + "hi", "<BODY>" + marker}},
        {{"Subject: x", "", "<html><body>hi</BODY>"},
         {"Subject: x", "", "<html><body>hi" + marker + "</BODY>"}},
        {{"Subject: x", "", "plain <body> text"}, {"Subject: x", "", "plain <body> text", marker}},
    };
    for (const auto& c : cases) {
        TTavMsg m;
        m.RawMail = c.raw;
        m.Percentage = 87;
        m.Reason = "<-Test";
        InsertAnalysisMarker(m);
        EXPECT_EQ(m.RawMail, c.expected);
    }
}

// The excerpt is named after the mapped subject plus "-<n>.eml", and the full path is returned. If
// that name cannot be written, the excerpt goes to ERRATUM-<n>.eml.
TEST(Quarantine, ExcerptFallsBackToErratumThenGivesUp) {
    const std::string dir = FreshFolder("q");
    auto m = test::MakeMessage("Hello: world");
    EXPECT_EQ(WriteExcerpt(dir, *m, 7), dir + "Hello_ world-7.eml");
    EXPECT_EQ(ReadFile(dir + "Hello_ world-7.eml"), JoinLines(m->RawMail));

    // A name that cannot be written (a folder holds it) falls back to ERRATUM.
    fs::create_directories(dir + "Hello_ world-3.eml");
    EXPECT_EQ(WriteExcerpt(dir, *m, 3), dir + "ERRATUM-3.eml");
    EXPECT_EQ(ReadFile(dir + "ERRATUM-3.eml"), JoinLines(m->RawMail));

    // A writer that fails every write makes both the named file and the ERRATUM fallback fail. The
    // result is "", and no file of either name is left.
    EXPECT_EQ(WriteExcerpt(dir, *m, 8, FullAfter(0)), "");
    EXPECT_FALSE(fs::exists(dir + "Hello_ world-8.eml"));
    EXPECT_FALSE(fs::exists(dir + "ERRATUM-8.eml"));
}

// The link uses the file-name mapping, so < > / become underscores. The shown text and From are
// HTML-escaped, and the score gets a %. An empty message shows "Unknown" for subject and sender
// and links "-0.eml".
TEST(Quarantine, ReportRowLinksTheExcerptAndShowsTextNotMarkup) {
    auto m = test::MakeMessage("Cheap <b>pills</b>", 2000, "Bob <bob@spam.example>");
    m->AccountAddress = "me@example.org";
    m->Percentage = 91;
    EXPECT_EQ(DeletionReportRow(*m, "/q/", 4),
              "<TR><TD>me@example.org</TD><TD><a HREF=\"/q/Cheap _b_pills__b_-4.eml\">Cheap "
              "&lt;b&gt;pills&lt;/b&gt;</a></TD><TD>91%</TD><TD>Bob &lt;bob@spam.example&gt;"
              "</TD><TR>");
    TTavMsg empty;
    EXPECT_EQ(DeletionReportRow(empty, "/q/", 0),
              "<TR><TD></TD><TD><a HREF=\"/q/-0.eml\">Unknown</a></TD><TD>0%</TD><TD>Unknown"
              "</TD><TR>");
}

// The .eml extension matches in any case, while a folder named sub.eml and d.eml.bak do not. The
// order is by bytes, so "B.EML" comes before "a.eml". A missing folder gives an empty list.
TEST(Quarantine, ListsEmlFilesOnly) {
    const std::string dir = FreshFolder("list");
    for (const char* f : {"a.eml", "B.EML", "c.txt", "d.eml.bak"}) WriteFile(dir + f, "x");
    fs::create_directories(dir + "sub.eml");
    EXPECT_EQ(ListQuarantined(dir), (StringList{dir + "B.EML", dir + "a.eml"}));
    EXPECT_TRUE(ListQuarantined(dir + "missing/").empty());
}

}  // namespace
}  // namespace orvel
