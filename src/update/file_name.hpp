// The names an update server may give its items: plain file names in the
// program folder, never a path out of it.
#pragma once

#include <string_view>

namespace orvel::update {

// True for a name without "/" or "\", not "." or "..", without "..", without
// control characters, at most 255 bytes: a file directly in the program
// folder.
bool IsPlainFileName(std::string_view name);

// True for this program's own executables, the only items ever started
// after an update: "orvel", "OrvelUp" and "OrvelWiz", by their exact names.
bool IsOwnExecutable(std::string_view name);

}  // namespace orvel::update
