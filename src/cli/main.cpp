// orvel-check: the command-line companion of Orvel Guard.
//
// It serves users without a desktop (cron, servers), scripted set-ups and our
// own tests. Every command calls the same core code as orvel itself.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.hpp"

namespace {

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"parse", "parse [--lines N] FILE...", orvel::cli::RunParse},
    {"store", "store get|set|list|delete|export|import ...", orvel::cli::RunStore},
    {"analyze", "analyze [--level high|medium|low] [--lines N] [--account ADDRESS] FILE...",
     orvel::cli::RunAnalyze},
    {"run", "run [--delete] [--yes] [--json] [--timeout SECONDS]", orvel::cli::RunCheck},
    {"account", "account list|add|set|remove|test ...", orvel::cli::RunAccount},
    {"sign-release", "sign-release [--files DIR] VERSIONFILE KEYFILE", orvel::cli::RunSignRelease},
};

int Usage(std::ostream& out, int code) {
    out << "usage: orvel-check COMMAND [ARGS]\n";
    for (const auto& c : kCommands) out << "  orvel-check " << c.usage << "\n";
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(std::cerr, 2);
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") return Usage(std::cout, 0);
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands)
        if (name == c.name) return c.run(args);
    std::cerr << "orvel-check: unknown command '" << name << "'\n";
    return Usage(std::cerr, 2);
}
