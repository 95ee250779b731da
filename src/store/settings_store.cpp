#include "store/settings_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/integer.hpp"
#include "common/text.hpp"
#include "platform/paths.hpp"

namespace orvel::store {

namespace {

constexpr int kKindString = 1;  // the registry's own numbers for REG_SZ and REG_DWORD
constexpr int kKindDword = 4;
constexpr int kSchemaVersion = 1;
// Long enough for another program's whole save to finish; the exit saves of
// all three programs take milliseconds.
constexpr int kBusyTimeoutMs = 15000;

std::int64_t RootId(Root root) { return root == Root::CurrentUser ? 1 : 2; }

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name BLOB NOT NULL,
    lname BLOB NOT NULL,
    UNIQUE(parent, lname));
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name BLOB NOT NULL,
    lname BLOB NOT NULL,
    kind INTEGER NOT NULL,
    data BLOB,
    UNIQUE(key, lname));
INSERT OR IGNORE INTO keys(id, parent, name, lname) VALUES
    (1, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),
    (2, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');
)sql";

// Makes the store's folder, private to the user when we are the ones creating it.
bool EnsureFolder(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(parent, ec)) return true;
    if (!parent.parent_path().empty()) fs::create_directories(parent.parent_path(), ec);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot create folder " + parent.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The file is created by us, 0600, before SQLite sees it: SQLite would make
// it with the umask's permissions, and the store holds account passwords.
// Returns 0, or the errno of the failed open.
int EnsureFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// A store whose file or folder we may not write is still worth reading: the
// settings can be looked at and a check can run, only nothing is saved.
// SQLite needs the folder too, for the journal of each write.
bool MayOnlyRead(const std::string& path, int open_error) {
    // With the rights this process has, not those of whoever started it.
    auto may = [](const std::string& p, int mode) {
        return ::faccessat(AT_FDCWD, p.empty() ? "." : p.c_str(), mode, AT_EACCESS) == 0;
    };
    if (open_error == EACCES || open_error == EPERM || open_error == EROFS) return may(path, R_OK);
    return open_error == 0 && !may(std::filesystem::path(path).parent_path().string(), W_OK);
}

}  // namespace

const char* RootName(Root root) {
    return root == Root::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::optional<Root> RootFromName(std::string_view name) {
    if (EqualsNoCase(name, "HKEY_CURRENT_USER") || EqualsNoCase(name, "HKCU"))
        return Root::CurrentUser;
    if (EqualsNoCase(name, "HKEY_LOCAL_MACHINE") || EqualsNoCase(name, "HKLM"))
        return Root::LocalMachine;
    return std::nullopt;
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// One prepared statement from the store's cache, handed back when it goes
// out of scope.
class SettingsStore::Statement {
  public:
    Statement(SettingsStore& store, const char* sql)
        : store_(store), stmt_(store.statements_.Acquire(sql)) {
        if (!stmt_) store.Fail("prepare");
    }
    ~Statement() { store_.statements_.Release(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, std::int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, std::string_view v) {
        // Bytes, not text: names and values may hold any byte, NUL included.
        if (stmt_)
            sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE, or an error code (recorded in the store).
    int Step() {
        if (!stmt_) return SQLITE_MISUSE;
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) store_.Fail("step");
        return rc;
    }
    bool Run() { return Step() == SQLITE_DONE; }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Bytes(int col) const {
        const void* p = sqlite3_column_blob(stmt_, col);
        const int n = sqlite3_column_bytes(stmt_, col);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string();
    }

  private:
    SettingsStore& store_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path, std::string* error) {
    if (!EnsureFolder(path, error)) return nullptr;
    const int open_error = EnsureFile(path);
    const bool read_only = MayOnlyRead(path, open_error);
    if (open_error != 0 && !read_only) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(open_error);
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int flags =
        (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore(db, path));
    store->read_only_ = read_only;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // A full sync per commit keeps the last save even across a power cut.
    // The rollback journal, not WAL: a WAL store cannot be read from a
    // folder we may not write, and reading a read-only WAL store leaves
    // read-only side files behind that stop every later save.
    std::int64_t version = -1;
    bool ready = store->Exec("PRAGMA foreign_keys=ON") && store->Exec("PRAGMA synchronous=FULL");
    if (ready) {
        Statement s(*store, "PRAGMA user_version");  // reads the file's header
        ready = s.Step() == SQLITE_ROW;
        if (ready) version = s.Int(0);
    }
    if (!ready) {
        if (error) *error = path + ": not a settings store (" + store->error_ + ")";
        return nullptr;
    }
    if (!read_only) store->LeaveWal();
    if (version > kSchemaVersion) {
        if (error) *error = path + ": made by a newer version of the program";
        return nullptr;
    }
    if (version < kSchemaVersion) {
        const bool made = store->BeginWrite() && store->Exec(kSchema) &&
                          store->Exec("PRAGMA user_version=1") && store->EndWrite(true);
        if (!made) {
            if (error) *error = path + ": cannot set up the store (" + store->error_ + ")";
            return nullptr;
        }
    }
    return store;
}

// Stores made by earlier versions were kept in WAL mode; they go back to the
// rollback journal at the first open that may write. Another program holding
// the store open keeps it in WAL for now, which only delays the change.
void SettingsStore::LeaveWal() {
    std::string mode;
    {
        Statement s(*this, "PRAGMA journal_mode");
        if (s.Step() == SQLITE_ROW) mode = LowerCase(s.Bytes(0));
    }
    if (mode == "wal") Exec("PRAGMA journal_mode=DELETE");
    error_.clear();
}

std::unique_ptr<SettingsStore> SettingsStore::OpenDefault(std::string* error) {
    return Open(StorePath(), error);
}

SettingsStore::SettingsStore(sqlite3* db, std::string path)
    : db_(db), statements_(db), path_(std::move(path)) {}

SettingsStore::~SettingsStore() {
    if (depth_ > 0 && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    statements_.FinalizeAll();
    sqlite3_close(db_);
}

bool SettingsStore::Fail(const std::string& what) {
    error_ = what + ": " + sqlite3_errmsg(db_);
    return false;
}

bool SettingsStore::Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error_ = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return false;
}

// The outermost write takes the write lock at once (BEGIN IMMEDIATE), so two
// programs saving at the same time queue up on the busy time-out instead of
// one of them failing half-way. Inner writes are savepoints.
bool SettingsStore::BeginWrite() {
    if (read_only_) {
        error_ = "the settings store " + path_ + " is read-only";
        return false;
    }
    EndReading();
    const std::string sql =
        depth_ == 0 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT w" + std::to_string(depth_);
    if (!Exec(sql.c_str())) return false;
    ++depth_;
    return true;
}

bool SettingsStore::EndWrite(bool commit) {
    if (depth_ == 0) return false;
    --depth_;
    // An I/O error may have made SQLite roll the whole transaction back already.
    if (sqlite3_get_autocommit(db_)) {
        if (error_.empty()) error_ = "transaction lost";
        return false;
    }
    if (depth_ == 0) {
        if (commit && Exec("COMMIT")) return true;
        Exec("ROLLBACK");
        return false;
    }
    const std::string name = "w" + std::to_string(depth_);
    if (commit) return Exec(("RELEASE " + name).c_str());
    Exec(("ROLLBACK TO " + name + "; RELEASE " + name).c_str());
    return false;
}

std::optional<std::int64_t> SettingsStore::FindChild(std::int64_t parent, std::string_view name) {
    Statement s(*this, "SELECT id FROM keys WHERE parent=? AND lname=?");
    s.Bind(1, parent).Bind(2, LowerCase(name));
    if (s.Step() == SQLITE_ROW) return s.Int(0);
    return std::nullopt;
}

std::optional<std::int64_t> SettingsStore::MakeChild(std::int64_t parent, std::string_view name) {
    Statement s(*this, "INSERT OR IGNORE INTO keys(parent, name, lname) VALUES(?,?,?)");
    s.Bind(1, parent).Bind(2, name).Bind(3, LowerCase(name));
    if (!s.Run()) return std::nullopt;
    return FindChild(parent, name);
}

bool SettingsStore::KeyAlive(std::int64_t id) {
    Statement s(*this, "SELECT 1 FROM keys WHERE id=?");
    s.Bind(1, id);
    return s.Step() == SQLITE_ROW;
}

std::optional<Key> SettingsStore::OpenSubKey(Key parent, std::string_view path, bool create) {
    const std::vector<std::string> parts = SplitKeyPath(path);
    if (!KeyAlive(parent.id)) return std::nullopt;
    std::int64_t id = parent.id;
    std::size_t i = 0;
    for (; i < parts.size(); ++i) {
        const auto child = FindChild(id, parts[i]);
        if (!child) break;
        id = *child;
    }
    if (i == parts.size()) return Key{id};
    if (!create) return std::nullopt;
    if (!BeginWrite()) return std::nullopt;
    for (; i < parts.size(); ++i) {
        const auto child = MakeChild(id, parts[i]);
        if (!child) {
            EndWrite(false);
            return std::nullopt;
        }
        id = *child;
    }
    if (!EndWrite(true)) return std::nullopt;
    return Key{id};
}

std::optional<Key> SettingsStore::OpenKey(Root root, std::string_view path, bool create) {
    return OpenSubKey(Key{RootId(root)}, path, create);
}

bool SettingsStore::KeyExists(Root root, std::string_view path) {
    return OpenKey(root, path, false).has_value();
}

std::vector<std::string> SettingsStore::SubKeyNames(Key key) {
    std::vector<std::string> names;
    Statement s(*this, "SELECT name FROM keys WHERE parent=? ORDER BY id");
    s.Bind(1, key.id);
    while (s.Step() == SQLITE_ROW) names.push_back(s.Bytes(0));
    return names;
}

namespace {
Value RowToValue(std::string name, std::int64_t kind, std::string data) {
    Value v;
    v.name = std::move(name);
    if (kind == kKindDword) {
        v.kind = ValueKind::Dword;
        // Written by us as decimal text; anything else (a damaged file) reads as 0.
        v.dword = static_cast<std::uint32_t>(ParseInteger<std::int64_t>(data).value_or(0));
    } else {
        v.kind = ValueKind::String;
        v.text = std::move(data);
    }
    return v;
}
}  // namespace

std::vector<Value> SettingsStore::Values(Key key) {
    std::vector<Value> values;
    Statement s(*this, "SELECT name, kind, data FROM vals WHERE key=? ORDER BY rowid");
    s.Bind(1, key.id);
    while (s.Step() == SQLITE_ROW) values.push_back(RowToValue(s.Bytes(0), s.Int(1), s.Bytes(2)));
    return values;
}

std::optional<Value> SettingsStore::GetValue(Key key, std::string_view name) {
    Statement s(*this, "SELECT name, kind, data FROM vals WHERE key=? AND lname=?");
    s.Bind(1, key.id).Bind(2, LowerCase(name));
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return RowToValue(s.Bytes(0), s.Int(1), s.Bytes(2));
}

std::optional<std::int32_t> SettingsStore::ReadInteger(Key key, std::string_view name) {
    const auto v = GetValue(key, name);
    if (!v || v->kind != ValueKind::Dword) return std::nullopt;
    return static_cast<std::int32_t>(v->dword);
}

std::optional<bool> SettingsStore::ReadBool(Key key, std::string_view name) {
    const auto v = ReadInteger(key, name);
    if (!v) return std::nullopt;
    return *v != 0;
}

std::optional<std::string> SettingsStore::ReadString(Key key, std::string_view name) {
    auto v = GetValue(key, name);
    if (!v) return std::string();
    if (v->kind != ValueKind::String) return std::nullopt;
    return std::move(v->text);
}

bool SettingsStore::WriteValue(Key key, const Value& value) {
    if (!BeginWrite()) return false;
    // The number goes in as its decimal text so one BLOB column serves both kinds.
    const std::string data =
        value.kind == ValueKind::Dword ? std::to_string(value.dword) : value.text;
    Statement s(*this,
                "INSERT INTO vals(key, name, lname, kind, data) VALUES(?,?,?,?,?) "
                "ON CONFLICT(key, lname) DO UPDATE SET kind=excluded.kind, data=excluded.data");
    s.Bind(1, key.id)
        .Bind(2, value.name)
        .Bind(3, LowerCase(value.name))
        .Bind(4, value.kind == ValueKind::Dword ? kKindDword : kKindString)
        .Bind(5, data);
    const bool ok = s.Run();
    return EndWrite(ok) && ok;
}

bool SettingsStore::WriteString(Key key, std::string_view name, std::string_view text) {
    Value v;
    v.name = std::string(name);
    v.text = std::string(text);
    return WriteValue(key, v);
}

bool SettingsStore::WriteDword(Key key, std::string_view name, std::uint32_t number) {
    Value v;
    v.name = std::string(name);
    v.kind = ValueKind::Dword;
    v.dword = number;
    return WriteValue(key, v);
}

bool SettingsStore::WriteInteger(Key key, std::string_view name, std::int32_t number) {
    return WriteDword(key, name, static_cast<std::uint32_t>(number));
}

bool SettingsStore::WriteBool(Key key, std::string_view name, bool value) {
    return WriteDword(key, name, value ? 1u : 0u);
}

bool SettingsStore::DeleteValue(Key key, std::string_view name) {
    if (!BeginWrite()) return false;
    Statement s(*this, "DELETE FROM vals WHERE key=? AND lname=?");
    s.Bind(1, key.id).Bind(2, LowerCase(name));
    const bool ok = s.Run() && sqlite3_changes(db_) > 0;
    return EndWrite(ok) && ok;
}

bool SettingsStore::DeleteKey(Key key) {
    if (key.id == RootId(Root::CurrentUser) || key.id == RootId(Root::LocalMachine)) return false;
    if (!BeginWrite()) return false;
    Statement s(*this, "DELETE FROM keys WHERE id=?");
    s.Bind(1, key.id);
    const bool ok = s.Run() && sqlite3_changes(db_) > 0;
    return EndWrite(ok) && ok;
}

bool SettingsStore::DeleteKey(Root root, std::string_view path) {
    const auto key = OpenKey(root, path, false);
    return key && DeleteKey(*key);
}

SettingsStore::Reading::Reading(SettingsStore& store) : store_(store) {
    if (store_.depth_ == 0 && !store_.reading_ && store_.Exec("BEGIN"))
        began_ = store_.reading_ = true;
}

SettingsStore::Reading::~Reading() {
    if (began_) store_.EndReading();
}

void SettingsStore::EndReading() {
    if (!reading_) return;
    reading_ = false;
    if (!sqlite3_get_autocommit(db_) && !Exec("COMMIT")) Exec("ROLLBACK");
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store), ok_(store.BeginWrite()) {}

SettingsStore::Batch::~Batch() {
    if (ok_ && !done_) store_.EndWrite(false);
}

bool SettingsStore::Batch::Commit() {
    if (!ok_ || done_) return false;
    done_ = true;
    return store_.EndWrite(true);
}

}  // namespace orvel::store
