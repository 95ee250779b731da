// What a private test server tells its tests: the KEY=VALUE lines of the env
// file named by an environment variable (set by the server's CTest
// fixture). Empty when the variable is unset or the file is missing.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace orvel::test {

inline std::map<std::string, std::string> ServerEnv(const char* variable) {
    std::map<std::string, std::string> env;
    const char* path = std::getenv(variable);
    if (!path) return env;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return env;
}

}  // namespace orvel::test
