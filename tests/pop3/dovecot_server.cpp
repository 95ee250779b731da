/*
 * Serves the tests' side of the shared Dovecot fixture. Get reads, once per process, the KEY=VALUE
 * file that ORVEL_DOVECOT_ENV names and keeps the result in one static DovecotServer. AddUser,
 * Fill and AddFiles all go through Script, which spawns the dovecot script with the command, then
 * the server's folder, then the remaining arguments, and counts only exit status 0 as success.
 * CorpusMessagePath and CorpusMessageAsStored map a message index to a corpus file (ham, then
 * spam, each sorted in byte order), so tests can compare what the server returns with the file.
 * UniqueUserName gives names that differ per process and per call, so parallel tests can share the
 * server.
 */
#include "pop3/dovecot_server.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/temp_env.hpp"

extern char** environ;

namespace orvel::test {
namespace fs = std::filesystem;

namespace {

// Each line is split at its first '=', so a value may itself contain '='; lines without '=' are
// skipped, a repeated key keeps its last value, and an unreadable file gives an empty map.
std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    const std::string dir = CorpusDir();
    // With no corpus the list is empty, and CorpusMessagePath then returns an empty path.
    if (dir.empty()) return files;
    for (const char* part : {"ham", "spam"}) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir + "/" + part)) {
            std::string name = e.path().filename().string();
            // Names beginning with a dot, such as hidden files, are skipped.
            if (!name.empty() && name[0] != '.') names.push_back(e.path().string());
        }
        // Byte order, as the script's Python sort does.
        std::sort(names.begin(), names.end());
        files.insert(files.end(), names.begin(), names.end());
    }
    return files;
}

}  // namespace

const DovecotServer* DovecotServer::Get(std::string* why) {
    // The static is initialised once, so the first call's outcome, null included, holds for the
    // whole process; `why` is filled only during that first call, and later calls get null with no
    // reason.
    static const DovecotServer* server = [&]() -> const DovecotServer* {
        const char* env = std::getenv("ORVEL_DOVECOT_ENV");
        if (!env || !*env) {
            if (why) *why = "ORVEL_DOVECOT_ENV is not set (run through ctest)";
            return nullptr;
        }
        auto v = ReadEnvFile(env);
        // An empty or missing pid key, or a missing file, means no running server, so the result
        // is null.
        if (v["DOVECOT_PID"].empty()) {
            if (why) *why = std::string("no running Dovecot described in ") + env;
            return nullptr;
        }
        // Static, so the pointer handed out stays valid for the life of the process.
        static DovecotServer s;
        s.dir = v["DOVECOT_DIR"];
        s.host = v["DOVECOT_HOST"];
        s.plainHost = v["DOVECOT_PLAIN_HOST"];
        s.host6 = v["DOVECOT_HOST6"];
        s.wrongNameHost = v["DOVECOT_WRONG_NAME_HOST"];
        // atoi gives 0 for a missing or non-numeric port.
        s.plainPort = std::atoi(v["POP3_PORT"].c_str());
        s.stlsPort = std::atoi(v["STLS_PORT"].c_str());
        s.pop3sPort = std::atoi(v["POP3S_PORT"].c_str());
        s.caFile = v["CA_FILE"];
        s.log = v["DOVECOT_LOG"];
        return &s;
    }();
    return server;
}

bool DovecotServer::Script(const std::vector<std::string>& args) const {
    // ORVEL_CORPUS is set only if it is unset, so the spawned script fills mailboxes from the same
    // corpus the tests read; setenv changes the environment of the whole process.
    if (!std::getenv("ORVEL_CORPUS")) {
        const std::string corpus = CorpusDir();
        if (!corpus.empty()) setenv("ORVEL_CORPUS", corpus.c_str(), 1);
    }
    std::vector<std::string> all{ORVEL_DOVECOT_SCRIPT};
    // args.at(0) throws on an empty list. The command goes before the folder and the rest after
    // it: {"fill","joe","3","0"} runs the script with fill DIR joe 3 0.
    all.push_back(args.at(0));
    all.push_back(dir);
    all.insert(all.end(), args.begin() + 1, args.end());
    std::vector<char*> argv;
    // posix_spawn needs non-const char* entries, so data() points into the strings in `all`, which
    // must live until the spawn is done.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Arguments go straight to the script: no shell in between.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure counts as a failed run.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A run killed by a signal, or one that exits non-zero, returns false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool DovecotServer::AddUser(const std::string& name, const std::string& password, int count,
                            int first) const {
    return Script({"user", name, password, std::to_string(count), std::to_string(first)});
}

bool DovecotServer::Fill(const std::string& name, int count, int first) const {
    return Script({"fill", name, std::to_string(count), std::to_string(first)});
}

bool DovecotServer::AddFiles(const std::string& name, const std::vector<std::string>& files) const {
    std::vector<std::string> args{"add", name};
    args.insert(args.end(), files.begin(), files.end());
    return Script(args);
}

std::string CorpusMessagePath(int index) {
    static const std::vector<std::string> files = CorpusFiles();
    if (files.empty()) return {};
    // The index wraps around the list: with 100 files, index 103 gives file 3.
    return files[static_cast<std::size_t>(index) % files.size()];
}

std::string CorpusMessageAsStored(int index) {
    std::string data = ReadFile(CorpusMessagePath(index));
    // Only a leading "From " line is dropped, up to and including its '\n'; a file that is nothing
    // but that line becomes empty.
    if (data.rfind("From ", 0) == 0) {
        auto nl = data.find('\n');
        data = nl == std::string::npos ? std::string() : data.substr(nl + 1);
    }
    return data;
}

std::string UniqueUserName(const std::string& hint) {
    static std::atomic<int> counter{0};
    // The process id plus an atomic counter gives names like "login-4242-1", distinct across
    // parallel test processes and across threads.
    return hint + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace orvel::test
