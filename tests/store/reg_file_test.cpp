/*
 * Tests how .reg text moves in and out of a SettingsStore through ImportReg, ExportReg and
 * ExportAllReg. Each test gets its own store from the RegTest fixture. The cases check that an
 * 8-bit regedit export imports and exports back to the same bytes, and that a UTF-16 version 5
 * file reads the same way. They also cover the hex value forms and deletions, strings holding any
 * byte, and malformed input: that is rejected as a whole, with the failing line number.
 */
#include "store/reg_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_env.hpp"

namespace orvel::store {
namespace {

// What regedit writes when these keys are exported on Windows (8-bit form).
const char* const kRegeditExport =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Settings]\r\n"
    "\"TimeBar\"=dword:00000003\r\n"
    "\"Log file size\"=\"250\"\r\n"
    "\"Left Position\"=dword:fffffff8\r\n"
    "\"Path\"=\"C:\\\\Program Files\\\\Orvel \\\"new\\\"\"\r\n"
    "\"Current Account\"=\"Standard Profile (can't be deleted)\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Accounts]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Accounts\\#1]\r\n"
    "\"Full Address\"=\"joe@example.org\"\r\n"
    "\"Checked\"=dword:00000001\r\n"
    "\"Email Called\"=\"-1\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Accounts\\Profiles]\r\n"
    "@=\"\"\r\n"
    "\"Standard Profile (can't be deleted)\"=\"1\"\r\n"
    "\r\n";

// Each test opens a store in a fresh folder, so no test sees another's keys.
class RegTest : public ::testing::Test {
  protected:
    std::unique_ptr<SettingsStore> store_ =
        SettingsStore::Open(test::FreshFolder("reg") + "store.sqlite");
    // The key is opened without create, so this helper is only usable after an import has made the
    // Settings key.
    Key Settings() {
        return *store_->OpenKey(Root::CurrentUser, "\\Software\\Brennix' OrvelGuard\\Settings",
                                false);
    }
};

// Builds a UTF-16LE file: the FF FE byte-order mark, then each code point as low byte and high
// byte. A two-byte UTF-8 lead (110xxxxx) is joined with the next byte; for example C3 A4 gives
// (0x03 << 6) | 0x24 = 0xE4, written as E4 00.
std::string ToUtf16Le(std::string_view ascii_or_utf8_latin) {
    // Enough for the fixtures: ASCII plus a few two-byte UTF-8 letters.
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < ascii_or_utf8_latin.size(); ++i) {
        unsigned cp = static_cast<unsigned char>(ascii_or_utf8_latin[i]);
        if ((cp & 0xE0) == 0xC0) {
            cp = ((cp & 0x1F) << 6) | (static_cast<unsigned char>(ascii_or_utf8_latin[++i]) & 0x3F);
        }
        out += static_cast<char>(cp & 0xFF);
        out += static_cast<char>(cp >> 8);
    }
    return out;
}

TEST_F(RegTest, RegeditExportImportsAndExportsBackTheSame) {
    const auto r = ImportReg(*store_, kRegeditExport);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    EXPECT_EQ(store_->ReadInteger(Settings(), "TimeBar"), 3);
    // dword:fffffff8 reads back as -8, so the 32 bits are taken as signed.
    EXPECT_EQ(store_->ReadInteger(Settings(), "Left Position"), -8);
    EXPECT_EQ(store_->ReadString(Settings(), "Path"), "C:\\Program Files\\Orvel \"new\"");
    // The export must match the regedit text byte for byte, including CRLF endings, blank lines,
    // doubled backslashes, escaped quotes and the @ default value.
    EXPECT_EQ(ExportReg(*store_, Root::CurrentUser, "\\Software\\Brennix' OrvelGuard"),
              kRegeditExport);
}

TEST_F(RegTest, Version5Utf16FileImportsLikeTheOldForm) {
    std::string v5 = kRegeditExport;
    // Replaces the 8 characters of "REGEDIT4" with the version 5 header, leaving the rest of the
    // text the same.
    v5.replace(0, 8, "Windows Registry Editor Version 5.00");
    v5 +=
        "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Bouncing]\r\n"
        "\"SMTP Host\"=\"smtp.b\xC3\xA4r.example\"\r\n\r\n";
    const auto r = ImportReg(*store_, ToUtf16Le(v5));
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    EXPECT_EQ(store_->ReadString(Settings(), "Current Account"),
              "Standard Profile (can't be deleted)");
    const auto bouncing =
        store_->OpenKey(Root::CurrentUser, "\\Software\\Brennix' OrvelGuard\\Bouncing", false);
    ASSERT_TRUE(bouncing);
    EXPECT_EQ(store_->ReadString(*bouncing, "SMTP Host"), "smtp.b\xC3\xA4r.example");
    // Both forms describe the same keys.
    std::string old_form = ExportAllReg(*store_);
    // Adding 12 skips "REGEDIT4" and its two CRLFs, so the search looks only at the key text and
    // not at whatever header the export writes.
    EXPECT_NE(old_form.find(kRegeditExport + 12), std::string::npos);
}

TEST_F(RegTest, HexFormsAndDeletions) {
    const char* file =
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_CURRENT_USER\\K]\n"
        "\"sz\"=hex(1):41,00,42,00,00,00\n"
        "\"expand\"=hex(2):25,00,\\\n"
        "  50,00,25,00,00,00\n"
        "\"num\"=hex(4):0a,00,00,00\n"
        "\"multi\"=hex(7):41,00,00,00,00,00\n"
        "\"bin\"=hex:01,02\n"
        "\"gone\"=\"x\"\n"
        "\"gone\"=-\n"
        "[HKEY_CURRENT_USER\\K\\Sub]\n"
        "\"v\"=\"1\"\n"
        "[-HKEY_CURRENT_USER\\K\\Sub]\n";
    const auto r = ImportReg(*store_, file);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    const Key k = *store_->OpenKey(Root::CurrentUser, "K", false);
    EXPECT_EQ(store_->ReadString(k, "sz"), "AB");
    EXPECT_EQ(store_->ReadString(k, "expand"), "%P%");
    EXPECT_EQ(store_->ReadInteger(k, "num"), 10);
    EXPECT_FALSE(store_->GetValue(k, "multi"));
    EXPECT_FALSE(store_->GetValue(k, "bin"));
    // "gone" is written and then removed by =- within the same file, so deletions apply in file
    // order.
    EXPECT_FALSE(store_->GetValue(k, "gone"));
    // The [-...] header deletes the key that the lines just above it created.
    EXPECT_FALSE(store_->KeyExists(Root::CurrentUser, "K\\Sub"));
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("line 7"), std::string::npos);
}

// All 256 byte values, including NUL, backslash and quote sequences, the largest dword, an empty
// subkey and a LocalMachine key must export and import into a second store to identical text.
TEST_F(RegTest, EveryByteOfAStringSurvivesTheRoundTrip) {
    const Key k = *store_->OpenKey(Root::CurrentUser, "\\Software\\Bytes", true);
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    ASSERT_TRUE(store_->WriteString(k, "all", all));
    ASSERT_TRUE(store_->WriteString(k, "quotes", "a\\\"b\\"));
    ASSERT_TRUE(store_->WriteDword(k, "max", 0xFFFFFFFF));
    ASSERT_TRUE(store_->OpenSubKey(k, "Empty key", true));
    ASSERT_TRUE(store_->OpenKey(Root::LocalMachine, "SOFTWARE\\Clients\\Mail\\Mutt", true));
    const std::string exported = ExportAllReg(*store_);

    auto other = SettingsStore::Open(test::FreshFolder("reg2") + "store.sqlite");
    const auto r = ImportReg(*other, exported);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    EXPECT_EQ(ExportAllReg(*other), exported);
    const Key k2 = *other->OpenKey(Root::CurrentUser, "\\Software\\Bytes", false);
    EXPECT_EQ(other->ReadString(k2, "all"), all);
}

// Each case must fail at the named line and leave the store's export unchanged. The valid lines
// before the bad one, such as TimeBar=9 in good, must therefore not be applied either.
TEST_F(RegTest, MalformedFileChangesNothingAndNamesTheLine) {
    ASSERT_TRUE(ImportReg(*store_, kRegeditExport).ok);
    const std::string before = ExportAllReg(*store_);
    // Each file starts with valid lines that would change the store.
    const std::string good =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Settings]\n"
        "\"TimeBar\"=dword:00000009\n";  // lines 1-4
    struct Case {
        std::string file;
        int line;
    };
    // Line numbers count from 1, blank lines included. The failures include an unknown header, a
    // root other than the two in use, a dword of nine hex digits, a hex(4) with only two bytes, a
    // continuation at end of file, deleting a whole root and a value before any key.
    const Case cases[] = {
        {"REGEDIT5\n[HKEY_CURRENT_USER\\X]\n", 1},
        {"\n\nnonsense\n", 3},
        {good + "[HKEY_CURRENT_USER\\X\n", 5},
        {good + "[HKEY_USERS\\X]\n", 5},
        {good + "\"a\"=\"unterminated\n", 5},
        {good + "\"a\"=\"bad \\n escape\"\n", 5},
        {good + "\"a\"=\"x\" trailing\n", 5},
        {good + "\"a\"=dword:123456789\n", 5},
        {good + "\"a\"=dword:12g4\n", 5},
        {good + "\"a\"=\n", 5},
        {good + "\"a\" \"b\"\n", 5},
        {good + "\"a\"=hex(1):41,zz\n", 5},
        {good + "\"a\"=hex(1):41,\n", 5},
        {good + "\"a\"=hex(4):01,02\n", 5},
        {good + "\"a\"=hex(1):41,\\\n", 5},
        {good + "\n; comment\nplain words\n", 7},
        {good + "[-HKEY_CURRENT_USER]\n", 5},
        {"REGEDIT4\n\"a\"=\"outside\"\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto r = ImportReg(*store_, c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line) << r.error;
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(ExportAllReg(*store_), before);
    }
}

TEST_F(RegTest, ExportOfAMissingKeyIsEmpty) {
    // A key that does not exist exports as an empty string, with no header line.
    EXPECT_EQ(ExportReg(*store_, Root::CurrentUser, "\\No\\Such"), "");
}

}  // namespace
}  // namespace orvel::store
