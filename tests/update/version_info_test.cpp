// The version file's reading, its text forms and the names an item may have.
#include "update/version_info.hpp"

#include <gtest/gtest.h>

#include "update/file_name.hpp"
#include "update/update_settings.hpp"

namespace orvel::update {
namespace {

// DottedVersion puts a dot after the first and second digits and keeps the rest, e.g. "1502" gives
// "1.5.02"; SlashedDate splits after four and six digits and keeps the tail, e.g. "2003071799"
// gives "2003/07/1799".
TEST(TextForms, DottedVersionSlashedDateAndPipes) {
    const std::pair<const char*, const char*> dotted[] = {
        {"150", "1.5.0"}, {"15", "1.5"}, {"1502", "1.5.02"}, {"1", "1"}, {"", ""}};
    for (const auto& [in, out] : dotted) EXPECT_EQ(DottedVersion(in), out) << in;
    const std::pair<const char*, const char*> slashed[] = {{"20030717", "2003/07/17"},
                                                           {"0", "0"},
                                                           {"20031", "2003/1"},
                                                           {"2003071799", "2003/07/1799"}};
    for (const auto& [in, out] : slashed) EXPECT_EQ(SlashedDate(in), out) << in;
    // SlashedDate also accepts an integer.
    EXPECT_EQ(SlashedDate(20030717), "2003/07/17");
    // PipesToLines splits on '|', and text without one gives a single entry.
    EXPECT_EQ(PipesToLines("Lists|Dictionary"), (StringList{"Lists", "Dictionary"}));
    EXPECT_EQ(PipesToLines("One"), (StringList{"One"}));
}

// Section and key names match in any case while an item keeps the spelling from the Sections list,
// so "[LISTS]" becomes section "Lists"; CRLF line ends are read too.
TEST(VersionInfo, ReadsSectionsCaseBlindWithDefaults) {
    const auto info = ReadVersionInfo(
        "[currentversion]\r\nVERSION=150\r\nTime=20030717\r\nsections=Lists|Words\r\n"
        "[LISTS]\r\nname=spammers.orvel\r\ntime=20030801\r\nusertype=PRO\r\n"
        "SHA256=ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789\r\n"
        "[Words]\r\ntime=soon\r\nSHA256=123\r\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "150");
    EXPECT_EQ(info->time, 20030717);
    ASSERT_EQ(info->items.size(), 2u);
    EXPECT_EQ(info->items[0].section, "Lists");
    EXPECT_EQ(info->items[0].name, "spammers.orvel");
    EXPECT_EQ(info->items[0].time, 20030801);
    EXPECT_EQ(info->items[0].usertype, "PRO");
    // A 64-digit hex digest is stored lower-cased.
    EXPECT_EQ(info->items[0].sha256,
              "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
    // Missing keys take their defaults; a time that is no number reads 0; a
    // digest that is no SHA-256 is none.
    EXPECT_EQ(info->items[1].name, "None");
    EXPECT_EQ(info->items[1].time, 0);
    EXPECT_EQ(info->items[1].usertype, "ALL");
    EXPECT_EQ(info->items[1].sha256, "");
}

TEST(VersionInfo, EmptySectionsIsUnusableAndLimitsHold) {
    // An empty Sections list, or text with no version section at all, gives no info.
    EXPECT_FALSE(ReadVersionInfo("[CurrentVersion]\nversion=150\nSections=\n"));
    EXPECT_FALSE(ReadVersionInfo("<html>Not Found</html>"));
    // ReleaseNumber reads the version as an integer and gives 0 when there is none to read.
    EXPECT_EQ(ReleaseNumber("[CurrentVersion]\nversion=151\n"), 151);
    EXPECT_EQ(ReleaseNumber("garbage"), 0);
    std::string sections;
    // Joins 300 "a" entries with '|', 599 characters in all.
    for (int i = 0; i < 300; ++i) sections += (i ? "|" : "") + std::string("a");
    const auto info = ReadVersionInfo("[CurrentVersion]\nSections=" + sections + "\n");
    ASSERT_TRUE(info);
    // 255 characters of "a|a|..." name 128 items.
    EXPECT_EQ(info->items.size(), 128u);
}

TEST(FileNames, OnlyPlainNamesInTheProgramFolder) {
    for (const char* good : {"orvel", "spammers.orvel", "OrvelUp", "a b.txt", "x.ovt"})
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    // Refused: empty and dot-only names, any slash or backslash, "..", and control characters
    // including DEL.
    for (const char* bad : {"", ".", "..", "../orvel", "/etc/passwd", "sub/file", "a\\b", "x..y",
                            "bad\nname", "tab\tname", "del\x7f"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    // A 256-character name is too long.
    EXPECT_FALSE(IsPlainFileName(std::string(256, 'a')));
    // IsOwnExecutable matches exact, case-sensitive names, so "ORVEL" and "orvel.exe" fail.
    EXPECT_TRUE(IsOwnExecutable("orvel"));
    EXPECT_TRUE(IsOwnExecutable("OrvelWiz"));
    for (const char* other : {"orvel.exe", "ORVEL", "spammers.orvel", "sh", "xdg-open"})
        EXPECT_FALSE(IsOwnExecutable(other)) << other;
}

TEST(UpdateSettings, HostAndUrlsOfTheBaseAddress) {
    // Default settings hold a built-in base address; ServerHost gives only its host, and ServerUrl
    // appends a file name to the full base.
    UpdateSettings settings;
    EXPECT_EQ(ServerHost(settings), "updates.brennix.example");
    EXPECT_EQ(ServerUrl(settings, "orvelver.ini"),
              "https://updates.brennix.example/orvel/orvelver.ini");
    settings.server = "https://user@mirror.example.org:8443/pub/";
    // The host keeps its port but drops the user part.
    EXPECT_EQ(ServerHost(settings), "mirror.example.org:8443");
}

}  // namespace
}  // namespace orvel::update
