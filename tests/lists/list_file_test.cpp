/*
 * Checks how orvel's personal list files are parsed, read, written and found on disk. The parser
 * treats CR, LF and CR LF each as one break and stops at a NUL. Writing ends every entry with CR
 * LF, keeps the old file's permissions and leaves no extra file behind, even when the disk fills.
 * Reading that fails leaves the caller's list as it was. The file name is matched without regard
 * to case, and the exact name is preferred.
 */
#include "lists/list_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "support/temp_env.hpp"

namespace orvel {
namespace {
namespace fs = std::filesystem;
using test::FreshFolder;
using test::ReadFile;
using test::WriteFile;

// Directories count too, so a stray folder would also show up as a leftover.
std::size_t FilesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

// LF followed by CR counts as two breaks, while a final break adds no empty entry. Everything from
// a NUL on is dropped, so text starting with NUL gives no entries.
TEST(ListFile, ParsesBreaksEmptyLinesAndNul) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        StringList entries;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
        {"a\r\r\nb", {"a", "", "b"}},
        {" sex \r\n\t$ \r\n", {" sex ", "\t$ "}},  // blanks are part of entries
        {"\xe9t\xe9\r\n", {"\xe9t\xe9"}},
        {"a\r\nb\0c\r\nd"s, {"a", "b"}},  // a NUL ends the text
        {"\0a\r\n"s, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseListText(c.text), c.entries) << c.text;
}

TEST(ListFile, FileWithoutFinalBreakReadsLikeOneWithIt) {
    const std::string folder = FreshFolder();
    WriteFile(folder + "with", "one\r\ntwo words\r\n");
    WriteFile(folder + "without", "one\r\ntwo words");
    StringList with, without;
    ASSERT_TRUE(ReadListFile(folder + "with", with));
    ASSERT_TRUE(ReadListFile(folder + "without", without));
    EXPECT_EQ(with, (StringList{"one", "two words"}));
    EXPECT_EQ(with, without);
}

// Even an empty last entry gets its own CR LF, so {""} is written as "\r\n" and reads back as one
// empty entry. back starts non-empty to show that reading replaces the list rather than appending
// to it.
TEST(ListFile, WritesEveryEntryWithCrLfAndReadsItBack) {
    const std::string folder = FreshFolder();
    const StringList cases[] = {
        {},
        {""},
        {"a", ""},
        {"", "", "x"},
        {" sex ", "$", "[TAI]", "@example.com", "caf\xe9", "\xff\x80"},
    };
    for (const auto& entries : cases) {
        const std::string path = folder + "Forbidden.orvel";
        ASSERT_TRUE(WriteListFile(path, entries));
        std::string expected;
        for (const auto& e : entries) expected += e + "\r\n";
        EXPECT_EQ(ReadFile(path), expected);
        StringList back{"left over"};
        ASSERT_TRUE(ReadListFile(path, back));
        EXPECT_EQ(back, entries);
    }
    EXPECT_EQ(FilesIn(folder), 1u) << "no temporary file may stay behind";
}

TEST(ListFile, MissingOrUnreadableFileFailsAndLeavesTheTargetAlone) {
    const std::string folder = FreshFolder();
    fs::create_directory(folder + "adir.orvel");
    // A directory carrying a list file's name fails like a missing file.
    for (const std::string& path : {folder + "absent.orvel", folder + "adir.orvel"}) {
        StringList out{"keep"};
        EXPECT_FALSE(ReadListFile(path, out)) << path;
        EXPECT_EQ(out, StringList{"keep"});
    }
}

TEST(ListFile, ReplacingKeepsThePermissionsOfTheOldList) {
    const std::string path = FreshFolder() + "Protected.orvel";
    WriteFile(path, "old\r\n");
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(WriteListFile(path, {"new"}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(path), "new\r\n");
}

TEST(ListFile, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(WriteListFile(FreshFolder() + "no/such/folder/Overbid.orvel", {"x"}));
}

// A full disk, made real with the file size limit: the write breaks off after
// a few bytes. The old list must survive whole and no temporary file remain.
TEST(ListFile, FullDiskLeavesTheOldListWhole) {
    const std::string folder = FreshFolder();
    const std::string path = folder + "Overtect.orvel";
    const std::string old = "first\r\nsecond\r\n";
    WriteFile(path, old);
    // 200 entries of 50 characters plus CR LF make 10400 bytes, far past the 64-byte limit set
    // below.
    const StringList big(200, std::string(50, 'w'));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, passing the size limit makes the write fail with an error instead of
    // ending the process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = WriteListFile(path, big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FilesIn(folder), 1u);
}

// An exact name wins. Otherwise the byte-wise smallest name matching without regard to case wins,
// and "OVERTECT.ORVEL" sorts before "overtect.orvel". With no match the given name is returned,
// and a longer name such as one ending in .bak never matches.
TEST(ListFile, ResolvesWindowsNamesWithoutRegardToCase) {
    struct Case {
        std::vector<std::string> present;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "Overtect.orvel"},
        {{"Overtect.orvel"}, "Overtect.orvel"},
        {{"overtect.orvel"}, "overtect.orvel"},
        {{"overtect.orvel", "Overtect.orvel"}, "Overtect.orvel"},  // exact name wins
        {{"overtect.orvel", "OVERTECT.ORVEL"}, "OVERTECT.ORVEL"},  // then the smallest
        {{"Overtect.orvel.bak"}, "Overtect.orvel"},
    };
    for (const auto& c : cases) {
        const std::string folder = FreshFolder();
        for (const auto& name : c.present) WriteFile(folder + name, "x\r\n");
        EXPECT_EQ(ResolveListFile(folder, "Overtect.orvel"), folder + c.expected);
    }
}

}  // namespace
}  // namespace orvel
