// orvel-check store, run as the user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_env.hpp"

extern char** environ;

namespace {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

Result Store(std::vector<std::string> args, const std::string& input = {}) {
    const std::string dir = orvel::test::FreshFolder("cli");
    orvel::test::WriteFile(dir + "in", input);
    args.insert(args.begin(), {ORVEL_CHECK_BIN, "store"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, (dir + "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (dir + "out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (dir + "err").c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t pid = 0;
    Result r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = orvel::test::ReadFile(dir + "out");
    r.err = orvel::test::ReadFile(dir + "err");
    return r;
}

const char* const kKey = "HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard";
const char* const kSettings = "\\Software\\Brennix' OrvelGuard\\Settings";

const char* const kReg =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Settings]\r\n"
    "\"TimeBar\"=dword:0000000a\r\n"
    "\"Log file size\"=\"250\"\r\n"
    "\"Message Center Lay-out\"=\"btn\\\"vrt\\\\\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Topics]\r\n"
    "\"Adult/Erotic\"=dword:00000001\r\n"
    "\r\n";

TEST(StoreCommand, ImportThenExportGivesTheSameKeysValuesAndKinds) {
    const std::string file = orvel::test::FreshFolder("reg") + "x.reg";
    orvel::test::WriteFile(file, kReg);
    const Result imp = Store({"import", file});
    ASSERT_EQ(imp.code, 0) << imp.err;
    const Result exp = Store({"export", kKey});
    ASSERT_EQ(exp.code, 0) << exp.err;
    EXPECT_EQ(exp.out, kReg);
    // Standard input works too, and the whole store exports.
    EXPECT_EQ(Store({"import", "-"}, kReg).code, 0);
    EXPECT_NE(Store({"export"}).out.find(kReg + 12), std::string::npos);
}

TEST(StoreCommand, GetSetListDelete) {
    Store({"delete", "HKCU\\Software"});  // the tests of this file share one store
    ASSERT_EQ(Store({"set", kSettings, "Orvel Width", "dword", "-8"}).code, 0);
    ASSERT_EQ(Store({"set", kSettings, "Current Account", "string", "Home"}).code, 0);
    ASSERT_EQ(Store({"set", kSettings, "Hex", "dword", "0x1F"}).code, 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
    };
    const Case cases[] = {
        {{"get", kSettings, "orvel width"}, 0, "-8\n"},
        {{"get", kSettings, "Hex", "dword"}, 0, "31\n"},
        {{"get", kSettings, "Current Account"}, 0, "Home\n"},
        // The strict reads: a text is no number, a number no text, an absent
        // text is empty and an absent number a failure.
        {{"get", kSettings, "Current Account", "dword"}, 1, ""},
        {{"get", kSettings, "Orvel Width", "string"}, 1, ""},
        {{"get", kSettings, "Nothing", "string"}, 0, "\n"},
        {{"get", kSettings, "Nothing", "dword"}, 1, ""},
        {{"get", kSettings, "Nothing"}, 1, ""},
        {{"get", "\\No\\Key", "x"}, 1, ""},
        {{"set", kSettings, "x", "dword", "4294967296"}, 1, ""},
        {{"set", kSettings, "x", "dword", "12abc"}, 1, ""},
        {{"set", kSettings, "x", "qword", "1"}, 2, ""},
        {{"list", "HKCU\\Software\\Brennix' OrvelGuard"}, 0, "Settings\\\n"},
        {{"frobnicate"}, 2, ""},
        {{}, 2, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Result r = Store(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(
        Store({"list", kSettings}).out,
        "\"Orvel Width\"=dword:fffffff8\n\"Current Account\"=\"Home\"\n\"Hex\"=dword:0000001f\n");
    EXPECT_EQ(Store({"delete", kSettings, "Hex"}).code, 0);
    EXPECT_EQ(Store({"delete", kSettings, "Hex"}).code, 1);
    EXPECT_EQ(Store({"delete", "HKCU\\Software"}).code, 0);
    EXPECT_EQ(Store({"get", kSettings, "Orvel Width"}).code, 1);
    EXPECT_EQ(Store({"delete", "HKCU"}).code, 1);
}

TEST(StoreCommand, MalformedImportChangesNothingAndNamesTheLine) {
    ASSERT_EQ(Store({"set", kSettings, "TimeBar", "dword", "3"}).code, 0);
    const std::string before = Store({"export"}).out;
    const std::string file = orvel::test::FreshFolder("bad") + "bad.reg";
    orvel::test::WriteFile(
        file,
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Settings]\n"
        "\"TimeBar\"=dword:00000009\n\"Broken\"=dword:xyz\n");
    const Result r = Store({"import", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(file + ":5:"), std::string::npos) << r.err;
    EXPECT_EQ(Store({"export"}).out, before);
}

}  // namespace
