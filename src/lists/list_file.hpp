// The list file format shared by every list of the program: plain bytes, one
// entry per line.
//
// Reading splits at CR, LF or CR LF; a break at the very end adds no entry,
// empty lines in between are entries, a NUL ends the text, and entries are
// kept verbatim (blanks included). Writing puts every entry followed by
// CR LF.
#pragma once

#include <string>
#include <string_view>

#include "common/text.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

// The entries of a list text (stops at the first NUL).
StringList ParseListText(std::string_view bytes);
// The text a list file holds for these entries: each entry + CR LF.
std::string ListText(const StringList& entries);

// Reads a list file. False (and `out` untouched) when the file is missing or
// cannot be read, with the reason in `error` when given.
bool ReadListFile(const std::string& path, StringList& out, FileError* error = nullptr);

// Writes a list file so that a crash or a full disk never leaves a half-written
// list: the entries go to a fresh temporary file in the same folder, which then
// replaces the old file in one rename. False when anything failed; the old
// file is then untouched and no temporary file is left behind.
bool WriteListFile(const std::string& path, const StringList& entries);

// The path of a list file in `folder` (which ends with "/"). Windows-born
// names are matched without regard to A-Z case ("overtect.orvel" written by
// the setup wizard is "Overtect.orvel"): when the folder holds exactly the
// name that file is used, else the (byte-wise smallest) file name that differs only in case,
// else folder + name.
std::string ResolveListFile(const std::string& folder, std::string_view name);

}  // namespace orvel
