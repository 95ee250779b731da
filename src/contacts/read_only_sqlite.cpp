#include "contacts/read_only_sqlite.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace orvel {

std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

bool ReadSqliteRows(const std::string& path, const std::string& sql,
                    const std::function<void(const SqliteRow&)>& row, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(ImmutableUri(path).c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (opened != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : "cannot open");

    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &rawStatement, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db.get()));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement,
                                                                         &sqlite3_finalize);
    const int columns = sqlite3_column_count(statement.get());
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        SqliteRow values;
        for (int c = 0; c < columns; ++c) {
            const auto* text = sqlite3_column_text(statement.get(), c);
            const int size = sqlite3_column_bytes(statement.get(), c);
            values.emplace_back(text ? std::string(reinterpret_cast<const char*>(text),
                                                   static_cast<std::size_t>(size))
                                     : std::string());
        }
        row(values);
    }
    if (step != SQLITE_DONE) return fail(sqlite3_errmsg(db.get()));
    return true;
}

}  // namespace orvel
