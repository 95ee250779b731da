#include <iostream>

#include "cli/commands.hpp"

namespace orvel::cli {

int RunStore(const std::vector<std::string>&) {
    std::cerr << "orvel-check: 'store' is not available in this build\n";
    return 1;
}

}  // namespace orvel::cli
