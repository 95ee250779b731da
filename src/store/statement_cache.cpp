#include "store/statement_cache.hpp"

#include <sqlite3.h>

#include <algorithm>

namespace orvel::store {

sqlite3_stmt* StatementCache::Acquire(const char* sql) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.sql == sql; });
    if (found != entries_.end() && !found->inUse) {
        found->inUse = true;
        return found->stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first of a SQL text is kept; one nested inside it is used once.
    const unsigned flags = found == entries_.end() ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(db_, sql, -1, flags, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (found == entries_.end()) entries_.push_back({sql, stmt, true});
    return stmt;
}

void StatementCache::Release(sqlite3_stmt* stmt) {
    if (!stmt) return;
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.stmt == stmt; });
    if (found == entries_.end()) {
        sqlite3_finalize(stmt);
        return;
    }
    // The result code repeats the last step's error, which was reported then.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    found->inUse = false;
}

void StatementCache::FinalizeAll() {
    for (Entry& e : entries_) sqlite3_finalize(e.stmt);
    entries_.clear();
}

}  // namespace orvel::store
