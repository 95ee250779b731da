// Prepared SQLite statements kept for the life of a connection.
//
// Preparing costs far more than running the small statements of the settings
// store, and a start reads a hundred values or more with the same few SQL
// texts. A statement handed back is reset and its bindings cleared, so it
// holds no lock and no bytes of the last read. A statement of the same SQL
// that is still in use (a read nested inside another) gets a fresh one of its
// own, finalized when handed back.
#pragma once

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvel::store {

class StatementCache {
  public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache() { FinalizeAll(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A statement ready for binding, or null when the SQL cannot be prepared
    // (the connection's error message says why).
    sqlite3_stmt* Acquire(const char* sql);
    // Takes back a statement Acquire gave; null is ignored.
    void Release(sqlite3_stmt* stmt);
    // Every cached statement; the connection cannot close while one is left.
    void FinalizeAll();

  private:
    struct Entry {
        std::string sql;
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    sqlite3* db_;
    std::vector<Entry> entries_;  // a handful of SQL texts: a scan beats hashing
};

}  // namespace orvel::store
