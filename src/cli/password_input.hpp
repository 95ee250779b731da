// Reading a password for orvel-check: from the terminal without echo, or
// from the first line of standard input when that is not a terminal (or
// when the caller insists on standard input). Never from the command line,
// where other users of the machine could read it in the process list.
#pragma once

#include <optional>
#include <string>

namespace orvel::cli {

// `question` is shown on the terminal (standard error) before reading from
// it. nullopt when nothing could be read (end of input, no terminal).
std::optional<std::string> ReadPassword(const std::string& question, bool fromStdin);

}  // namespace orvel::cli
