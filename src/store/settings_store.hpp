// The settings store: a per-user key-value tree standing in for the
// registry, kept in one SQLite file.
//
// Two roots (HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE) hold keys addressed by
// backslash paths; keys hold subkeys and values. Names keep the case they were
// created with and are looked up without regard to A-Z case. A value is a
// string (bytes) or a 32-bit number. Every write is a transaction, and several
// writes can be grouped in a Batch so that a crash leaves all of them or none.
// Several programs may use the file at once: a writer waits for another
// writer, and a reader for a writer's commit (busy time-out), instead of
// failing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/statement_cache.hpp"

struct sqlite3;

namespace orvel::store {

enum class Root { CurrentUser, LocalMachine };
enum class ValueKind { String, Dword };

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const char* RootName(Root root);
// Accepts the two long names and "HKCU"/"HKLM", letter case ignored.
std::optional<Root> RootFromName(std::string_view name);

struct Value {
    std::string name;  // empty for a key's nameless default value
    ValueKind kind = ValueKind::String;
    std::string text;         // the bytes of a string value
    std::uint32_t dword = 0;  // the number of a Dword value
};

// An open key. It stays usable until the key is deleted; writes through a
// handle of a deleted key fail.
struct Key {
    std::int64_t id = 0;
};

class SettingsStore {
  public:
    // Opens the store file, creating it (mode 0600) and its folder when absent.
    // A store that exists but whose file or folder may not be written opens
    // read-only: every read works, every write fails (LastError says why).
    // Returns null and sets `error` when the file cannot be opened or is not a store.
    static std::unique_ptr<SettingsStore> Open(const std::string& path,
                                               std::string* error = nullptr);
    // The user's own store (StorePath()).
    static std::unique_ptr<SettingsStore> OpenDefault(std::string* error = nullptr);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& LastError() const { return error_; }
    bool ReadOnly() const { return read_only_; }

    // Opens a key by its path below a root ("\Software\X\Y"; the leading
    // backslash is optional). With `create`, missing keys along the path are
    // made; without it a missing key gives nullopt.
    std::optional<Key> OpenKey(Root root, std::string_view path, bool create);
    // The same, below an open key.
    std::optional<Key> OpenSubKey(Key parent, std::string_view path, bool create);
    bool KeyExists(Root root, std::string_view path);

    // Subkey names in the order the subkeys were created.
    std::vector<std::string> SubKeyNames(Key key);
    // Values in the order they were first written.
    std::vector<Value> Values(Key key);
    std::optional<Value> GetValue(Key key, std::string_view name);

    // The strict reads. A number that is absent or stored as a string is a
    // failure (nullopt). A string that is absent reads as empty; a string
    // stored as a number is a failure.
    std::optional<std::int32_t> ReadInteger(Key key, std::string_view name);
    std::optional<bool> ReadBool(Key key, std::string_view name);  // any non-zero is true
    std::optional<std::string> ReadString(Key key, std::string_view name);

    // Writes replace a value of the same name (any case, any kind); the stored
    // name keeps the case it was first written with.
    bool WriteString(Key key, std::string_view name, std::string_view text);
    bool WriteDword(Key key, std::string_view name, std::uint32_t number);
    bool WriteInteger(Key key, std::string_view name, std::int32_t number);
    bool WriteBool(Key key, std::string_view name, bool value);  // 1 or 0
    bool WriteValue(Key key, const Value& value);

    // False when the value does not exist or cannot be deleted.
    bool DeleteValue(Key key, std::string_view name);
    // Deletes the key with everything below it. A root cannot be deleted.
    bool DeleteKey(Key key);
    bool DeleteKey(Root root, std::string_view path);

    // Groups writes into one transaction: they reach the file together at
    // Commit, or not at all when the batch ends without Commit (or the
    // process dies first). Batches nest; only the outermost one commits.
    class Batch {
      public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool Ok() const { return ok_; }  // the transaction could be started
        bool Commit();

      private:
        SettingsStore& store_;
        bool ok_ = false;
        bool done_ = false;
    };

    // Groups reads into one read transaction, so that a load of many values
    // locks and checks the file once instead of once per value. A write
    // within ends the grouping first and is saved at once, as always.
    class Reading {
      public:
        explicit Reading(SettingsStore& store);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

      private:
        SettingsStore& store_;
        bool began_ = false;
    };

  private:
    SettingsStore(sqlite3* db, std::string path);
    void EndReading();
    class Statement;
    friend class Statement;

    bool Exec(const char* sql);
    bool Fail(const std::string& what);
    bool BeginWrite();
    bool EndWrite(bool commit);
    std::optional<std::int64_t> FindChild(std::int64_t parent, std::string_view name);
    std::optional<std::int64_t> MakeChild(std::int64_t parent, std::string_view name);
    bool KeyAlive(std::int64_t id);
    void LeaveWal();

    sqlite3* db_;
    StatementCache statements_;
    std::string path_;
    std::string error_;
    int depth_ = 0;         // open write transactions (batches and single writes)
    bool reading_ = false;  // a Reading's transaction is open
    bool read_only_ = false;
};

// Splits a key path at backslashes, leaving out empty parts.
std::vector<std::string> SplitKeyPath(std::string_view path);

}  // namespace orvel::store
