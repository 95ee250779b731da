// Reading another program's SQLite file while that program runs: opened as
// an immutable read-only database, so no lock is taken, no journal or WAL
// file is made, and the file is never changed.
//
// An immutable open sees only what the main file holds. A database in WAL
// mode keeps its latest changes in the "-wal" file beside it until a
// checkpoint, so when that file is there, the two are copied into a private
// folder and the copy is read (and removed) instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvel {

using SqliteRow = std::vector<std::string>;  // NULL columns read as empty

// Runs `sql` on the file at `path` and hands every row to `row`. Returns
// false (with `error` set) when the file cannot be opened or read as a
// database, or the statement fails.
bool ReadSqliteRows(const std::string& path, const std::string& sql,
                    const std::function<void(const SqliteRow&)>& row, std::string* error);

// `path` as an SQLite file URI with immutable=1 ("?", "#" and "%" escaped).
std::string ImmutableUri(const std::string& path);

}  // namespace orvel
