#include "contacts/program_start.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace orvel {

std::string StartProgram(const LaunchCommand& command) {
    if (command.program.empty()) return "no program given";
    std::vector<std::string> words{command.program};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // A middle process starts the program and ends at once, so the program
    // is nobody's child here and never lingers as a zombie; its exit status
    // carries the start's error number back.
    const pid_t middle = fork();
    if (middle < 0) return command.program + ": " + std::strerror(errno);
    if (middle == 0) {
        setsid();
        pid_t child = 0;
        const int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
        _exit(error & 0xff);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR) return command.program + ": " + std::strerror(errno);
    }
    if (!WIFEXITED(status)) return command.program + ": could not be started";
    const int error = WEXITSTATUS(status);
    return error == 0 ? std::string() : command.program + ": " + std::strerror(error);
}

}  // namespace orvel
