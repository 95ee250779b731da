// orvel-check store, run as the user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_env.hpp"

// Declared for copying the test's own environment into each command it starts.
extern char** environ;

namespace {

// code stays -1 when the command could not be started or did not exit normally; out and err hold
// its standard output and error.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// How a command is started: by default as the test runs, on the test's store.
struct Start {
    std::string store{};         // ORVEL_STORE for the command, when not empty
    bool ordinary_user = false;  // file modes apply even when the tests run as root
    // The subcommand placed right after the binary; the tests of run and analyze change it.
    std::string command = "store";
    std::string home{};  // ORVEL_HOME, the program folder, when not empty
};

// Starts the binary with the subcommand and args, gives it input on standard input and catches its
// output in files of a fresh folder, then waits for it to end.
Result Check(std::vector<std::string> args, const std::string& input = {}, const Start& how = {}) {
    const std::string dir = orvel::test::FreshFolder("cli");
    orvel::test::WriteFile(dir + "in", input);
    args.insert(args.begin(), {ORVEL_CHECK_BIN, how.command});
    // Under root the command is prefixed with setpriv dropping the capabilities that bypass file
    // modes, so permission cases behave as for a user; posix_spawnp then finds setpriv on PATH.
    if (how.ordinary_user && ::geteuid() == 0)
        args.insert(args.begin(),
                    {"setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_texts;
    // ORVEL_STORE and ORVEL_HOME are left out only when this call sets its own, so by default
    // every command uses the test run's store and home.
    for (char** e = environ; *e; ++e) {
        const std::string_view var = *e;
        if (!(var.starts_with("ORVEL_STORE=") && !how.store.empty()) &&
            !(var.starts_with("ORVEL_HOME=") && !how.home.empty()))
            env_texts.emplace_back(var);
    }
    if (!how.store.empty()) env_texts.push_back("ORVEL_STORE=" + how.store);
    if (!how.home.empty()) env_texts.push_back("ORVEL_HOME=" + how.home);
    std::vector<char*> envp;
    for (auto& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Applied in the child before exec: standard input, output and error go to files in a folder
    // made for this call, so no old content is left to truncate.
    posix_spawn_file_actions_addopen(&fa, 0, (dir + "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (dir + "out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (dir + "err").c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t pid = 0;
    Result r;
    // If the spawn fails, code stays -1.
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = orvel::test::ReadFile(dir + "out");
    r.err = orvel::test::ReadFile(dir + "err");
    return r;
}

// Runs the store subcommand as the test itself runs, on the shared store.
Result Store(std::vector<std::string> args, const std::string& input = {}) {
    return Check(std::move(args), input);
}

const char* const kKey = "HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard";
// A path with no root name; set, get and list treat it as lying under the current user, as the
// list of HKCU shows.
const char* const kSettings = "\\Software\\Brennix' OrvelGuard\\Settings";

// The exact text an export of kKey gives: CRLF line ends, a header line and a blank line, a
// section for each key including the empty parent, dwords as eight hex digits and strings with
// quote and backslash escaped.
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
    // Import then export reproduces the file byte for byte, in order and with its line ends.
    EXPECT_EQ(exp.out, kReg);
    // Standard input works too, and the whole store exports.
    EXPECT_EQ(Store({"import", "-"}, kReg).code, 0);
    // kReg + 12 skips the header line and the blank line after it, since the whole-store export
    // has its one header at the top and may hold other keys before these sections.
    EXPECT_NE(Store({"export"}).out.find(kReg + 12), std::string::npos);
}

// A command line and what it should give.
struct CommandCase {
    std::vector<std::string> args;
    int code;
    std::string out;
};

TEST(StoreCommand, GetSetListDelete) {
    Store({"delete", "HKCU\\Software"});  // the tests of this file share one store
    ASSERT_EQ(Store({"set", kSettings, "Orvel Width", "dword", "-8"}).code, 0);
    ASSERT_EQ(Store({"set", kSettings, "Current Account", "string", "Home"}).code, 0);
    ASSERT_EQ(Store({"set", kSettings, "Hex", "dword", "0x1F"}).code, 0);
    // Exit code 0 is success, 1 a failed read, write or bad value, and 2 a usage error. 0x1F is
    // read back as 31, and the dword -8 comes back from get as signed -8; 4294967296 is one past
    // the DWORD range and is refused.
    const CommandCase cases[] = {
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
        {{"set", kSettings, "x", "dword", "0x-1"}, 1, ""},  // a hexadecimal number has no sign
        {{"set", kSettings, "x", "qword", "1"}, 2, ""},
        {{"list", "HKCU\\Software\\Brennix' OrvelGuard"}, 0, "Settings\\\n"},
        {{"frobnicate"}, 2, ""},
        {{}, 2, ""},
    };
    for (const CommandCase& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Result r = Store(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // list prints in creation order with plain newlines and shows dwords unsigned, so -8 appears
    // as fffffff8.
    EXPECT_EQ(
        Store({"list", kSettings}).out,
        "\"Orvel Width\"=dword:fffffff8\n\"Current Account\"=\"Home\"\n\"Hex\"=dword:0000001f\n");
    EXPECT_EQ(Store({"delete", kSettings, "Hex"}).code, 0);
    EXPECT_EQ(Store({"delete", kSettings, "Hex"}).code, 1);
    EXPECT_EQ(Store({"delete", "HKCU\\Software"}).code, 0);
    EXPECT_EQ(Store({"get", kSettings, "Orvel Width"}).code, 1);
    // A root key cannot be deleted.
    EXPECT_EQ(Store({"delete", "HKCU"}).code, 1);
}

TEST(StoreCommand, MalformedImportChangesNothingAndNamesTheLine) {
    // TimeBar is 3 before the import; the file sets it to 9 on one line and then holds a bad
    // dword, so the export must still match the state from before, the import being applied all or
    // nothing.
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

namespace {

// Each usage error prints a one-line reason after the command's name, then the usage text, and
// exits with 2.
TEST(StoreCommand, UsageErrorsNameTheBadWord) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"lst", kSettings}, "unknown subcommand 'lst'"},
        {{}, "no subcommand given"},
        {{"set", kSettings, "x", "strng", "1"}, "unknown kind 'strng' (string or dword)"},
        {{"get", kSettings, "x", "qword"}, "unknown kind 'qword' (string or dword)"},
        {{"get", kSettings}, "wrong number of arguments for 'get'"},
        {{"export", "a", "b"}, "wrong number of arguments for 'export'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = Store(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("orvel-check store: " + c.says + "\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: orvel-check store get"), std::string::npos) << r.err;
    }
}

TEST(StoreCommand, ImportNamesWhyAFileCannotBeRead) {
    const std::string dir = orvel::test::FreshFolder("imp");
    // Opening a FIFO that no one writes would block, so the command has to reject it by its file
    // type without waiting.
    ASSERT_EQ(::mkfifo((dir + "fifo.reg").c_str(), 0600), 0);  // nobody writes: must not wait
    orvel::test::WriteFile(dir + "locked.reg", kReg);
    ::chmod((dir + "locked.reg").c_str(), 0);
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {dir + "missing.reg", "no such file"},
        {dir, "is a directory"},
        {dir + "fifo.reg", "not a regular file"},
        {dir + "locked.reg", "permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Result r = Check({"import", c.file}, {}, {.ordinary_user = true});
        EXPECT_EQ(r.code, 1);
        // All of standard error must be exactly this one line.
        EXPECT_EQ(r.err, "orvel-check store: cannot read " + c.file + ": " + c.reason + "\n");
    }
}

// A store the user may only read: get, list and export work, writes say why
// they fail, and a check can still load its settings from it.
TEST(StoreCommand, AReadOnlyStoreCanBeRead) {
    namespace fs = std::filesystem;
    const std::string folder = orvel::test::FreshFolder("rostore");
    const std::string path = folder + "store.sqlite";
    const std::string reg = folder + "x.reg";
    orvel::test::WriteFile(reg, kReg);
    ASSERT_EQ(Check({"import", reg}, {}, {.store = path}).code, 0);
    const std::string exported = Check({"export"}, {}, {.store = path}).out;
    // Two passes: first the file 0400 in a writable folder, then the file 0600 in a folder 0500;
    // the folder gets its full rights back at the end of each pass.
    for (const auto mode :
         {fs::perms::owner_read, fs::perms::owner_read | fs::perms::owner_write}) {
        // Mode 0400, then a read-only folder.
        fs::permissions(path, mode);
        if (mode != fs::perms::owner_read)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const Start ro{.store = path, .ordinary_user = true};
        const CommandCase cases[] = {
            {{"get", kSettings, "TimeBar"}, 0, "10\n"},
            {{"get", kSettings, "Log file size", "string"}, 0, "250\n"},
            {{"list", kSettings},
             0,
             "\"TimeBar\"=dword:0000000a\n\"Log file size\"=\"250\"\n"
             "\"Message Center Lay-out\"=\"btn\\\"vrt\\\\\"\n"},
            {{"export"}, 0, exported},
        };
        for (const CommandCase& c : cases) {
            SCOPED_TRACE(c.args[0]);
            const Result r = Check(c.args, {}, ro);
            EXPECT_EQ(r.code, c.code) << r.err;
            EXPECT_EQ(r.out, c.out);
            // Reads from a read-only store write nothing to standard error.
            EXPECT_EQ(r.err, "");
        }
        for (const auto& args :
             std::vector<std::vector<std::string>>{{"set", kSettings, "TimeBar", "dword", "3"},
                                                   {"delete", kSettings, "TimeBar"},
                                                   {"import", reg}}) {
            SCOPED_TRACE(args[0]);
            const Result r = Check(args, {}, ro);
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
        }
        // A check loads from it (and, with no account set up, ends there).
        const Result run = Check({}, {}, {.store = path, .ordinary_user = true, .command = "run"});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err.find("cannot open the settings store"), std::string::npos) << run.err;
        fs::permissions(folder, fs::perms::owner_all);
    }
    // With write rights back, the export matches the one taken before the passes, so the refused
    // writes changed nothing.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Check({"export"}, {}, {.store = path}).out, exported);
}

// The first-start notice: only while the store lacks settings, once, and in
// the command line's own words.
TEST(StoreCommand, RunAndAnalyzeTellOnceThatTheStoreHasNoSettings) {
    const std::string message = orvel::test::FreshFolder("msg") + "m.eml";
    orvel::test::WriteFile(message, "Subject: hello\r\n\r\nhi\r\n");
    // The installed lists: a program folder that lacks nothing.
    const std::string app = orvel::test::FreshFolder("app");
    // Every regular file of the source data folder is copied into a fresh folder given as
    // ORVEL_HOME.
    for (const auto& f : std::filesystem::directory_iterator(ORVEL_SOURCE_DIR "/data"))
        if (f.is_regular_file())
            std::filesystem::copy_file(f.path(), app + f.path().filename().string());
    for (const char* command : {"analyze", "run"}) {
        SCOPED_TRACE(command);
        const std::string store = orvel::test::FreshFolder("first") + "store.sqlite";
        const Start how{.store = store, .command = command, .home = app};
        // analyze gets the message file; run takes no arguments.
        const std::vector<std::string> args = command == std::string("analyze")
                                                  ? std::vector<std::string>{message}
                                                  : std::vector<std::string>{};
        // On a new store the notice counts every setting as missing, names the import and
        // account-add commands, and uses no CR line ends and no mention of a keyboard shortcut.
        const Result first = Check(args, {}, how);
        EXPECT_NE(first.err.find("held no value for 57 of the 57 settings"), std::string::npos)
            << first.err;
        EXPECT_NE(first.err.find("orvel-check store import FILE"), std::string::npos);
        EXPECT_NE(first.err.find("orvel-check account add"), std::string::npos);
        EXPECT_EQ(first.err.find("ALT+G"), std::string::npos);
        EXPECT_EQ(first.err.find('\r'), std::string::npos);
        // The notice comes only once: a second command on the same store writes nothing about
        // settings.
        const Result second = Check(args, {}, how);
        EXPECT_EQ(second.err.find("settings"), std::string::npos) << second.err;
    }
    // A store with every setting, imported from a full export, says nothing.
    const std::string full = orvel::test::FreshFolder("full") + "store.sqlite";
    // An analyze on a new store fills it with settings; its export, imported into another new
    // store, gives a store on which analyze writes nothing at all to standard error.
    Check({message}, {}, {.store = full, .command = "analyze", .home = app});
    const std::string exported = Check({"export"}, {}, {.store = full}).out;
    const std::string imported = orvel::test::FreshFolder("imported") + "store.sqlite";
    ASSERT_EQ(Check({"import", "-"}, exported, {.store = imported}).code, 0);
    const Result quiet =
        Check({message}, {}, {.store = imported, .command = "analyze", .home = app});
    EXPECT_EQ(quiet.err, "");
}

}  // namespace
