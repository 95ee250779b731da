#include "contacts/program_start.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/paths.hpp"

extern char** environ;

namespace orvel {

std::string StartProgram(const LaunchCommand& command) {
    if (command.program.empty()) return "no program given";
    std::vector<std::string> words{command.program};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // A session of its own, so the client outlives this program and its
    // terminal; a waiter collects its exit so it never lingers as a zombie.
    // (posix_spawnp reports a program that cannot be executed itself.)
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return command.program + ": " + std::strerror(error);
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

std::string StartSiblingProgram(const std::string& name) {
    return StartProgram({ExecutableFolder() + name, {}});
}

}  // namespace orvel
