// Address books made by the tests: Thunderbird profiles with the real
// schema of its address-book files, and vCard files.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_env.hpp"

namespace orvel::test {

// Thunderbird's address-book schema (abook.sqlite, history.sqlite).
inline constexpr const char* kMailClientBookSchema =
    "PRAGMA user_version = 3;"
    "CREATE TABLE properties (card TEXT, name TEXT, value TEXT);"
    "CREATE TABLE lists (uid TEXT PRIMARY KEY, name TEXT, nickName TEXT, description TEXT);"
    "CREATE TABLE list_cards (list TEXT, card TEXT, PRIMARY KEY(list, card));"
    "CREATE INDEX properties_card ON properties(card);"
    "CREATE INDEX properties_name ON properties(name);";

using Card = std::vector<std::pair<std::string, std::string>>;  // property name, value

inline void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(why);
    }
}

inline std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Writes an address-book file holding `cards`, card ids "c1", "c2"...
inline void WriteMailClientBook(const std::string& path, const std::vector<Card>& cards) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open " + path);
    Exec(db, kMailClientBookSchema);
    for (std::size_t i = 0; i < cards.size(); ++i)
        for (const auto& [name, value] : cards[i])
            Exec(db, "INSERT INTO properties VALUES ('c" + std::to_string(i + 1) + "', " +
                         Quoted(name) + ", " + Quoted(value) + ")");
    sqlite3_close(db);
}

// A Thunderbird folder with profiles.ini naming one relative profile
// "xyz.default"; returns the profile folder (ending with "/").
inline std::string MakeMailClientProfile(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    WriteFile(folder + "/profiles.ini",
              "[Install4F96D1932A9F858E]\nDefault=xyz.default\nLocked=1\n\n"
              "[Profile0]\nName=default\nIsRelative=1\nPath=xyz.default\nDefault=1\n\n"
              "[General]\nStartWithLastProfile=1\nVersion=2\n");
    const std::string profile = folder + "/xyz.default/";
    ::mkdir(profile.c_str(), 0700);
    return profile;
}

}  // namespace orvel::test
