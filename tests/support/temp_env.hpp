// Test isolation helpers.
#pragma once

#include <string>

namespace orvel::test {

// Points HOME, ORVEL_HOME, ORVEL_STORE and the XDG folders (the runtime
// folder too) at fresh folders
// under one temporary root, removed at exit.
void IsolateEnvironment();
// The temporary root made by IsolateEnvironment, ending with "/".
const std::string& TempRoot();
// A fresh, empty folder under the temporary root, ending with "/".
std::string FreshFolder(const std::string& hint = "dir");
// The mail corpus folder (with ham/ and spam/), or empty when absent.
std::string CorpusDir();
// Reads a whole file as bytes.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// What a shell command printed on standard output, and its exit status (-1
// when it did not exit normally or could not start).
struct CommandResult {
    int status = -1;
    std::string out;
};
CommandResult RunCommand(const std::string& command);

}  // namespace orvel::test
