#include <iostream>

#include "cli/commands.hpp"

namespace orvel::cli {

int RunAnalyze(const std::vector<std::string>&) {
    std::cerr << "orvel-check: 'analyze' is not available in this build\n";
    return 1;
}

}  // namespace orvel::cli
