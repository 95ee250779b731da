/*
 * Exercises SettingsStore, a tree of keys and named values kept in an SQLite file. Key paths and
 * value names are matched without regard to case, reads are strict about the kind stored, and keys
 * and values list in creation order. The StoreTest fixture gives every test a new file with an
 * open store, and Make opens or creates a key under CurrentUser. Some tests open a second raw
 * SQLite connection to the same file to damage rows or change the journal mode beneath the store.
 * The StoreFile tests cover file modes and the read-only fallback, and the StoreProcesses tests
 * fork children with Spawn and collect their results with ExitCode to check concurrent and
 * interrupted writes.
 */
#include "store/settings_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_permissions.hpp"
#include "support/temp_env.hpp"

namespace orvel::store {
namespace {

using test::FreshFolder;

// Records a non-fatal failure with the error text when Open fails, but still returns the pointer,
// which may be null, so callers that go on to use it assert on it first.
std::unique_ptr<SettingsStore> OpenAt(const std::string& path) {
    std::string error;
    auto s = SettingsStore::Open(path, &error);
    EXPECT_TRUE(s) << error;
    return s;
}

class StoreTest : public ::testing::Test {
  protected:
    // Members initialize in declaration order, so path_ is set before store_ opens it; swapping
    // these two fields would open an empty path.
    std::string path_ = FreshFolder("store") + "store.sqlite";
    std::unique_ptr<SettingsStore> store_ = OpenAt(path_);
    // The optional from OpenKey is dereferenced without a check, so this is only for paths the
    // store can create.
    Key Make(std::string_view p) { return *store_->OpenKey(Root::CurrentUser, p, true); }
};

TEST_F(StoreTest, StrictReadRule) {
    const Key k = Make("\\Software\\T");
    ASSERT_TRUE(store_->WriteString(k, "Text", "abc"));
    ASSERT_TRUE(store_->WriteInteger(k, "Number", -7));
    ASSERT_TRUE(store_->WriteDword(k, "Big", 0xFFFFFFFFu));
    ASSERT_TRUE(store_->WriteString(k, "Empty", ""));

    struct Case {
        const char* name;
        std::optional<std::int32_t> integer;
        std::optional<bool> boolean;
        std::optional<std::string> text;
    };
    // Each row gives what ReadInteger, ReadBool and ReadString return for one name, with nullopt
    // meaning the read fails; "Big", written as the DWORD 0xFFFFFFFF, reads as the signed -1, and
    // any non-zero number reads as true.
    const Case cases[] = {
        // A number stored as a number reads; as a string it cannot be read.
        {"Number", -7, true, std::nullopt},
        {"Big", -1, true, std::nullopt},
        {"Text", std::nullopt, std::nullopt, "abc"},
        {"Empty", std::nullopt, std::nullopt, ""},
        // Absent: numbers fail, a string reads as empty.
        {"Missing", std::nullopt, std::nullopt, ""},
        // Names are looked up without regard to case.
        {"NUMBER", -7, true, std::nullopt},
        {"text", std::nullopt, std::nullopt, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store_->ReadInteger(k, c.name), c.integer);
        EXPECT_EQ(store_->ReadBool(k, c.name), c.boolean);
        EXPECT_EQ(store_->ReadString(k, c.name), c.text);
    }
    // Checked apart from the table because there every number is non-zero: a stored 0 reads as
    // false, not as a failure.
    ASSERT_TRUE(store_->WriteInteger(k, "Zero", 0));
    EXPECT_EQ(store_->ReadBool(k, "Zero"), false);
}

TEST_F(StoreTest, NamesKeepTheirFirstCaseAndEnumerateInCreationOrder) {
    const Key k = Make("\\Software\\Brennix' OrvelGuard\\Accounts");
    for (const char* name : {"#2", "#10", "#1", "Profiles"})
        ASSERT_TRUE(store_->OpenSubKey(k, name, true));
    // Creation order, not sorted order, so "#10" stays between "#2" and "#1".
    EXPECT_EQ(store_->SubKeyNames(k), (std::vector<std::string>{"#2", "#10", "#1", "Profiles"}));

    // The same key reached by any spelling.
    const auto again =
        store_->OpenKey(Root::CurrentUser, "software\\BRENNIX' ORVELGUARD\\accounts", false);
    ASSERT_TRUE(again);
    // Keys are compared by id: the path without a leading backslash and in other case reaches the
    // same row.
    EXPECT_EQ(again->id, k.id);

    ASSERT_TRUE(store_->WriteString(k, "Zeta", "1"));
    ASSERT_TRUE(store_->WriteString(k, "Alpha", "2"));
    ASSERT_TRUE(store_->WriteInteger(k, "ZETA", 3));  // replaces, keeps name, changes kind
    // The rewrite through "ZETA" keeps the value's first spelling and its first place in the
    // listing, while its kind and data change.
    const auto values = store_->Values(k);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "Zeta");
    EXPECT_EQ(values[0].kind, ValueKind::Dword);
    EXPECT_EQ(values[0].dword, 3u);
    EXPECT_EQ(values[1].name, "Alpha");
}

// A number row holds the decimal text this program wrote; any other text
// (a damaged file) reads as 0, never as the number it happens to begin with.
TEST_F(StoreTest, DamagedNumberRowsReadAsZero) {
    const Key k = Make("\\Software\\Damaged");
    struct Case {
        const char* data;
        std::uint32_t dword;
    };
    // Only plain decimal text parses: "-1" wraps to 0xFFFFFFFF, while trailing letters, a leading
    // space, empty text and a number too large to parse all give 0.
    const Case cases[] = {
        {"42", 42u}, {"-1", 0xFFFFFFFFu},          {"12x", 0u}, {"x", 0u}, {"", 0u},
        {" 7", 0u},  {"99999999999999999999", 0u},
    };
    // A raw connection is needed because the store's own writes only ever store well-formed
    // numbers.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Rewriting N restores a valid row, so every case starts from the same state; the UPDATE
        // then changes the data of every value in key k, and N is the only one.
        ASSERT_TRUE(store_->WriteDword(k, "N", 5));
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE vals SET data=? WHERE key=?", -1, &st, nullptr),
                  SQLITE_OK);
        // Bound as a blob of strlen bytes, so the empty case stores a zero-length blob rather than
        // NULL.
        sqlite3_bind_blob(st, 1, c.data, static_cast<int>(std::strlen(c.data)), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, k.id);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        const auto v = store_->GetValue(k, "N");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->dword, c.dword);
    }
    sqlite3_close(db);
}

TEST_F(StoreTest, OpenWithoutCreateDoesNotMakeKeys) {
    // A failed open without create leaves no parent behind: "\\Software" still does not exist.
    EXPECT_FALSE(store_->OpenKey(Root::CurrentUser, "\\Software\\Nope", false));
    EXPECT_FALSE(store_->KeyExists(Root::CurrentUser, "\\Software"));
    Make("\\Software\\Yes");
    // The leading backslash is optional in key paths.
    EXPECT_TRUE(store_->KeyExists(Root::CurrentUser, "Software\\Yes"));
    // The two roots are separate trees.
    EXPECT_FALSE(store_->KeyExists(Root::LocalMachine, "Software\\Yes"));
}

TEST_F(StoreTest, BytesSurviveExactly) {
    const Key k = Make("\\B");
    std::string all;
    // Every byte value from 0 to 255, embedded NUL included, must come back unchanged.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    ASSERT_TRUE(store_->WriteString(k, "All", all));
    // The empty name is a value of its own and does not clash with the others.
    ASSERT_TRUE(store_->WriteString(k, "", "default"));
    EXPECT_EQ(store_->ReadString(k, "All"), all);
    EXPECT_EQ(store_->ReadString(k, ""), "default");
}

TEST_F(StoreTest, DeleteValueAndKeyWithItsSubtree) {
    const Key top = Make("\\Software\\X");
    const Key sub = Make("\\Software\\X\\Y\\Z");
    ASSERT_TRUE(store_->WriteString(sub, "v", "1"));
    ASSERT_TRUE(store_->WriteString(top, "w", "1"));
    // Deleting matches the name without regard to case; a second delete returns false because
    // nothing is left.
    EXPECT_TRUE(store_->DeleteValue(top, "W"));
    EXPECT_FALSE(store_->DeleteValue(top, "w"));  // already gone
    // Deleting a key removes every descendant but leaves its parent.
    EXPECT_TRUE(store_->DeleteKey(Root::CurrentUser, "\\Software\\X"));
    EXPECT_FALSE(store_->KeyExists(Root::CurrentUser, "\\Software\\X\\Y\\Z"));
    EXPECT_TRUE(store_->KeyExists(Root::CurrentUser, "\\Software"));
    // A handle on a deleted key writes nothing and creates nothing.
    EXPECT_FALSE(store_->WriteString(sub, "v", "2"));
    EXPECT_FALSE(store_->OpenSubKey(sub, "New", true));
    // Roots stay.
    EXPECT_FALSE(store_->DeleteKey(*store_->OpenKey(Root::CurrentUser, "", false)));
}

TEST_F(StoreTest, ValuesPersistAcrossOpens) {
    const Key k = Make("\\P");
    ASSERT_TRUE(store_->WriteInteger(k, "n", 42));
    // Closing the first store before reopening makes the read come from the file and not from
    // state kept in one object.
    store_.reset();
    auto again = OpenAt(path_);
    const auto key = again->OpenKey(Root::CurrentUser, "\\P", false);
    ASSERT_TRUE(key);
    EXPECT_EQ(again->ReadInteger(*key, "n"), 42);
}

TEST_F(StoreTest, BatchWithoutCommitLeavesNothing) {
    const Key k = Make("\\Batch");
    ASSERT_TRUE(store_->WriteInteger(k, "n", 1));
    {
        // Ok reports that the batch began; ending the scope without Commit undoes everything
        // written since then, created keys included.
        SettingsStore::Batch batch(*store_);
        ASSERT_TRUE(batch.Ok());
        ASSERT_TRUE(store_->WriteInteger(k, "n", 2));
        ASSERT_TRUE(store_->OpenSubKey(k, "Child", true));
        {
            // A batch nested in another undoes, when it ends uncommitted, only what was written
            // since it began, so the outer change of n survives.
            SettingsStore::Batch inner(*store_);
            ASSERT_TRUE(store_->WriteInteger(k, "m", 5));
            // inner ends without commit: only its own writes go
        }
        EXPECT_FALSE(store_->GetValue(k, "m"));
        EXPECT_EQ(store_->ReadInteger(k, "n"), 2);
    }
    // The outer batch ended uncommitted, so n is back to 1 and Child is gone.
    EXPECT_EQ(store_->ReadInteger(k, "n"), 1);
    EXPECT_FALSE(store_->OpenSubKey(k, "Child", false));

    // Commit keeps the writes made since the batch began.
    SettingsStore::Batch batch(*store_);
    ASSERT_TRUE(store_->WriteInteger(k, "n", 3));
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(store_->ReadInteger(k, "n"), 3);
}

// Reads grouped in one transaction see what is stored; a write within is
// saved at once (another program sees it before the reading ends), and the
// store takes writes from others once it has ended.
TEST_F(StoreTest, ReadingGroupsReadsAndNeverHoldsBackAWrite) {
    const Key k = Make("\\Reading");
    ASSERT_TRUE(store_->WriteInteger(k, "n", 1));
    // A second store on the same file sees only what has been saved there.
    auto other = OpenAt(path_);
    const Key seen = *other->OpenKey(Root::CurrentUser, "\\Reading", false);
    {
        SettingsStore::Reading reading(*store_);
        EXPECT_EQ(store_->ReadInteger(k, "n"), 1);
        // A write inside a Reading is saved at once, so the other store reads 2 while the Reading
        // is still open.
        EXPECT_TRUE(store_->WriteInteger(k, "n", 2));
        EXPECT_EQ(other->ReadInteger(seen, "n"), 2);
        EXPECT_EQ(store_->ReadInteger(k, "n"), 2);
        {
            // Readings nest without error.
            SettingsStore::Reading nested(*store_);
            EXPECT_EQ(store_->ReadInteger(k, "n"), 2);
        }
        // A Batch may begin and commit inside a Reading.
        SettingsStore::Batch batch(*store_);
        EXPECT_TRUE(store_->WriteInteger(k, "n", 3));
        EXPECT_TRUE(batch.Commit());
    }
    {
        SettingsStore::Reading reading(*store_);
        EXPECT_EQ(store_->ReadInteger(k, "n"), 3);
    }
    // Once no Reading is open, a write from the other store succeeds and this store sees it.
    EXPECT_TRUE(other->WriteInteger(seen, "n", 4));
    EXPECT_EQ(store_->ReadInteger(k, "n"), 4);
}

TEST(StoreFile, CreatedPrivateWithItsFolder) {
    const std::string folder = FreshFolder("perm") + "deep/orvel/";
    auto s = OpenAt(folder + "store.sqlite");
    ASSERT_TRUE(s);
    struct stat st {};
    // The store creates the missing folders "deep/orvel/", makes the file exactly 0600 and the
    // folder closed to group and others.
    ASSERT_EQ(::stat((folder + "store.sqlite").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(StoreFile, ForeignFileIsRefusedAndLeftAlone) {
    const std::string path = FreshFolder("junk") + "store.sqlite";
    // 3000 bytes of 'x' are not a database: Open must fail with a message and leave the bytes as
    // they were.
    const std::string junk(3000, 'x');
    test::WriteFile(path, junk);
    std::string error;
    EXPECT_FALSE(SettingsStore::Open(path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::ReadFile(path), junk);
}

// A store the user may read but not write (the file 0400, or its folder
// read-only) still opens: every read works, every write fails with a reason,
// and nothing is left behind that would stop a later save.
TEST(StoreFile, AReadOnlyStoreCanBeRead) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        fs::perms file, folder;
        bool wal;  // made by an earlier version, in WAL mode
    };
    const Case cases[] = {
        {"file 0400", fs::perms::owner_read, fs::perms::owner_all, false},
        {"folder 0500", fs::perms::owner_read | fs::perms::owner_write,
         fs::perms::owner_read | fs::perms::owner_exec, false},
        {"old WAL store, folder 0500", fs::perms::owner_read | fs::perms::owner_write,
         fs::perms::owner_read | fs::perms::owner_exec, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = FreshFolder("ro");
        const std::string path = folder + "store.sqlite";
        {
            auto s = OpenAt(path);
            const auto k = s->OpenKey(Root::CurrentUser, "\\Software\\X", true);
            ASSERT_TRUE(s->WriteString(*k, "Name", "value"));
            if (c.wal) {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                // Switches the file to WAL journal mode through a raw connection after the store
                // has closed.
                ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(db);
            }
        }
        // The returned store is dropped at once, so it closes before the modes are tightened.
        if (c.wal) OpenAt(path);  // the first open that may write leaves WAL
        fs::permissions(path, c.file);
        fs::permissions(folder, c.folder);
        // Lists the folder so the test can check that a read-only open leaves no journal or other
        // side files next to the store.
        const auto listing = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename());
            return names;
        };
        {
            const test::PermissionsApply asUser;
            std::string error;
            auto s = SettingsStore::Open(path, &error);
            ASSERT_TRUE(s) << error;
            EXPECT_TRUE(s->ReadOnly());
            // Opening an existing key with create set still works on a read-only store; only
            // making a new key fails.
            const auto k = s->OpenKey(Root::CurrentUser, "\\Software\\X", true);
            ASSERT_TRUE(k);
            EXPECT_EQ(s->ReadString(*k, "Name"), "value");
            EXPECT_FALSE(s->WriteString(*k, "Name", "other"));
            // LastError carries the reason for the failed write.
            EXPECT_NE(s->LastError().find("read-only"), std::string::npos) << s->LastError();
            EXPECT_FALSE(s->OpenKey(Root::CurrentUser, "\\Software\\New", true));
        }
        // After the read-only store closes, the folder holds only the database file.
        EXPECT_EQ(listing(), std::vector<std::string>{"store.sqlite"});
        // Writable again, the store takes writes as before.
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        const test::PermissionsApply asUser;
        auto s = OpenAt(path);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->ReadOnly());
        const auto k = s->OpenKey(Root::CurrentUser, "\\Software\\X", true);
        EXPECT_TRUE(s->WriteString(*k, "Name", "other"));
        EXPECT_EQ(s->ReadString(*k, "Name"), "other");
    }
}

// Without read access there is nothing to fall back to: a clear error.
TEST(StoreFile, AStoreThatCannotBeReadIsRefusedWithTheReason) {
    namespace fs = std::filesystem;
    const std::string path = FreshFolder("noread") + "store.sqlite";
    OpenAt(path);
    // With no permission bits even reading fails, and Open passes on the system's reason text.
    fs::permissions(path, fs::perms::none);
    const test::PermissionsApply asUser;
    std::string error;
    EXPECT_FALSE(SettingsStore::Open(path, &error));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}

TEST(StoreFile, DefaultPathComesFromTheEnvironment) {
    auto s = SettingsStore::OpenDefault();
    ASSERT_TRUE(s);
    // OpenDefault takes its path from ORVEL_STORE, which the test environment sets.
    EXPECT_EQ(s->Path(), std::string(std::getenv("ORVEL_STORE")));
}

// Runs `body` in a child process; returns its pid.
template <typename F>
pid_t Spawn(F body) {
    // The child runs body and leaves through _exit, so the parent's atexit handlers and buffered
    // output are not run twice; an exception makes the exit code 1. The parent gets the pid at
    // once.
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return pid;
}

int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 when the child did not exit normally, for instance when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StoreProcesses, TwoWritersAtOnceLoseNothing) {
    const std::string path = FreshFolder("two") + "store.sqlite";
    // The file and its schema exist before the children start, so they only race on writes.
    OpenAt(path);  // schema in place before the race
    constexpr int kValues = 150;
    auto writer = [&](const std::string& prefix) {
        // prefix is captured by value because the parameter of writer is gone by the time the
        // child runs; path lives on in the test's frame.
        return [&, prefix]() {
            auto s = SettingsStore::Open(path);
            // Distinct exit codes, 2 for a failed open and 3 for a failed key open or write, show
            // the parent which step failed.
            if (!s) return 2;
            for (int i = 0; i < kValues; ++i) {
                // Each round opens (maybe creates) a shared key and writes in it.
                const auto k =
                    s->OpenKey(Root::CurrentUser, "\\Shared\\K" + std::to_string(i % 7), true);
                if (!k || !s->WriteInteger(*k, prefix + std::to_string(i), i)) return 3;
            }
            return 0;
        };
    };
    const pid_t a = Spawn(writer("a"));
    const pid_t b = Spawn(writer("b"));
    ASSERT_EQ(ExitCode(a), 0);
    ASSERT_EQ(ExitCode(b), 0);

    auto s = OpenAt(path);
    const auto shared = s->OpenKey(Root::CurrentUser, "\\Shared", false);
    ASSERT_TRUE(shared);
    EXPECT_EQ(s->SubKeyNames(*shared).size(), 7u);
    for (int i = 0; i < kValues; ++i) {
        const auto k = s->OpenKey(Root::CurrentUser, "\\Shared\\K" + std::to_string(i % 7), false);
        ASSERT_TRUE(k);
        EXPECT_EQ(s->ReadInteger(*k, "a" + std::to_string(i)), i);
        EXPECT_EQ(s->ReadInteger(*k, "b" + std::to_string(i)), i);
    }
}

TEST(StoreProcesses, KilledInTheMiddleOfASaveLeavesOldOrNewValues) {
    const std::string path = FreshFolder("kill") + "store.sqlite";
    constexpr int kValues = 200;
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    // The child commits round after round forever; each round writes all 200 values with the round
    // number in one batch.
    const pid_t child = Spawn([&]() {
        close(pipefd[0]);
        auto s = SettingsStore::Open(path);
        if (!s) return 2;
        const auto k = s->OpenKey(Root::CurrentUser, "\\Software\\Save", true);
        for (int round = 1;; ++round) {
            SettingsStore::Batch batch(*s);
            for (int i = 0; i < kValues; ++i) s->WriteInteger(*k, "v" + std::to_string(i), round);
            if (!batch.Commit()) return 3;
            // Sent after round 3 has committed; the parent reads it, waits 20 ms so later rounds
            // are under way, then kills the child.
            if (round == 3) (void)!write(pipefd[1], "x", 1);  // saves are under way
        }
    });
    close(pipefd[1]);
    char c = 0;
    ASSERT_EQ(read(pipefd[0], &c, 1), 1);
    usleep(20000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipefd[0]);
    // Killed by the signal, not exited early with code 2 or 3.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto s = OpenAt(path);
    const auto k = s->OpenKey(Root::CurrentUser, "\\Software\\Save", false);
    ASSERT_TRUE(k);
    const auto first = s->ReadInteger(*k, "v0");
    ASSERT_TRUE(first);
    // At least round 3 was committed, and every value must equal v0: one whole round, never a mix
    // of two.
    EXPECT_GE(*first, 3);
    for (int i = 0; i < kValues; ++i)
        ASSERT_EQ(s->ReadInteger(*k, "v" + std::to_string(i)), first) << "value " << i;
}

}  // namespace
}  // namespace orvel::store
