/*
 * Reads rows from another program's SQLite file without changing it. ImmutableUri turns the path
 * into a read-only, lock-free URI, and ReadSqliteRows opens that URI directly unless HasPendingWal
 * finds a non-empty "-wal" file. In that case the database and its WAL are copied into a
 * PrivateCopyFolder, and the copy is opened read-write so SQLite can replay the WAL there. Each
 * result row is turned into strings and handed to the callback, and the first failure ends the
 * read with its text in the error.
 */
#include "contacts/read_only_sqlite.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace orvel {

std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        // Bytes below 0x20 and the three characters that end or start an escape in a URI are
        // written as %XX; every other byte, non-ASCII included, passes through, so "/a?b" becomes
        // "file:/a%3Fb?immutable=1".
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            char hex[4];
            // Four bytes hold the percent sign, two hex digits and the terminating zero.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

namespace {

namespace fs = std::filesystem;

// A private folder removed with everything in it when the object goes.
class PrivateCopyFolder {
  public:
    // mkdtemp fills in the XXXXXX in place; when it fails path_ stays empty, which the caller
    // checks before copying and the destructor uses to skip removal.
    PrivateCopyFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvel-book-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~PrivateCopyFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    PrivateCopyFolder(const PrivateCopyFolder&) = delete;
    PrivateCopyFolder& operator=(const PrivateCopyFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// Only a WAL file that exists and holds bytes counts: a missing file sets ec, and an empty one
// adds nothing to the main file.
bool HasPendingWal(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

}  // namespace

bool ReadSqliteRows(const std::string& path, const std::string& sql,
                    const std::function<void(const SqliteRow&)>& row, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string uri = ImmutableUri(path);
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    std::optional<PrivateCopyFolder> copyFolder;  // outlives the database below
    if (HasPendingWal(path)) {
        copyFolder.emplace();
        if (copyFolder->Path().empty()) return fail("no private folder for a copy");
        const std::string copy = copyFolder->Path() + "/book.sqlite";
        std::error_code ec;
        fs::copy_file(path, copy, ec);
        // The WAL is copied only when the main file was, and one error message covers either
        // failure.
        if (!ec) fs::copy_file(path + "-wal", copy + "-wal", ec);
        if (ec) return fail(ec.message());
        // The copy is ours: SQLite may take its WAL into it.
        uri = copy;
        flags = SQLITE_OPEN_READWRITE;
    }
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(uri.c_str(), &raw, flags, nullptr);
    // sqlite3_open_v2 may hand back a handle even when it fails, so the handle is owned before the
    // result is checked, and the error text comes from it when there is one.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (opened != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : "cannot open");

    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &rawStatement, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db.get()));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement,
                                                                         &sqlite3_finalize);
    // Every column is read as text, so numbers arrive in their text form and NULL (a null text
    // pointer) as an empty string; the byte count is asked after the text, so it measures that
    // text and keeps embedded zero bytes.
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
    // The loop stops at any result other than SQLITE_ROW; only SQLITE_DONE means every row was
    // handed over, and anything else is reported after the rows already passed to the callback.
    if (step != SQLITE_DONE) return fail(sqlite3_errmsg(db.get()));
    return true;
}

}  // namespace orvel
