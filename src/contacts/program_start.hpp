// Starting a program with its arguments, detached from this process.
#pragma once

#include <string>

#include "contacts/command_line.hpp"

namespace orvel {

// Starts `command.program` (looked up in PATH when it holds no "/") with its
// arguments, without a shell, in a session of its own that this program
// never waits for. Returns empty when it started, else why it could not
// ("/usr/bin/nomail: No such file or directory").
std::string StartProgram(const LaunchCommand& command);

}  // namespace orvel

namespace orvel {

// Starts another program of Orvel Guard ("orvel", "OrvelWiz") from the
// folder of the running one, as StartProgram does.
std::string StartSiblingProgram(const std::string& name);

}  // namespace orvel
