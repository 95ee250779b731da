#include <iostream>

#include "cli/commands.hpp"

namespace orvel::cli {

int RunCheck(const std::vector<std::string>&) {
    std::cerr << "orvel-check: 'run' is not available in this build\n";
    return 1;
}

}  // namespace orvel::cli
