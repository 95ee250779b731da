// The Windows .reg text form of the settings store, so settings can be
// scripted, backed up and carried over from a Windows installation.
//
// Export writes the "REGEDIT4" form (8-bit, CR LF). Import reads that form and
// "Windows Registry Editor Version 5.00", as UTF-16 with a byte-order mark or
// as 8-bit text. An import is one transaction: a file with a malformed line
// changes nothing and the error names that line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/settings_store.hpp"

namespace orvel::store {

struct RegImportResult {
    bool ok = false;
    int line = 0;                       // 1-based line of the error, 0 when not tied to a line
    std::string error;                  // empty on success
    std::vector<std::string> warnings;  // values of kinds the store does not hold, skipped
    int keys = 0;                       // sections applied
    int values = 0;                     // values written or deleted
};

RegImportResult ImportReg(SettingsStore& store, std::string_view file_bytes);

// The key at `path` below `root` with everything below it; the key itself is
// the first section. Empty text when the key does not exist.
std::string ExportReg(SettingsStore& store, Root root, std::string_view path);
// Both roots, everything.
std::string ExportAllReg(SettingsStore& store);

// A value as it appears on a .reg line after the "=" ("\"text\"", "dword:0000000a",
// or hex(1) bytes for strings holding line breaks or NUL bytes).
std::string RegValueData(const Value& value);
// "\"name\"" with its escapes, or "@" for the nameless default value.
std::string RegValueName(std::string_view name);

}  // namespace orvel::store
