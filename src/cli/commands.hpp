// The orvel-check commands; each lives in its own cmd_*.cpp file.
#pragma once

#include <string>
#include <vector>

namespace orvel::cli {

// Each returns the process exit code: 0 success, 1 failure, 2 usage error.
int RunParse(const std::vector<std::string>& args);
int RunStore(const std::vector<std::string>& args);
int RunAnalyze(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunAccount(const std::vector<std::string>& args);
int RunSignRelease(const std::vector<std::string>& args);

}  // namespace orvel::cli
