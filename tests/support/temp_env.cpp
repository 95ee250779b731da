#include "support/temp_env.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvel::test {
namespace fs = std::filesystem;

namespace {
std::string g_root;

void RemoveRoot() {
    if (g_root.empty() || std::getenv("ORVEL_KEEP_TEST_FILES")) return;
    std::error_code ec;
    fs::remove_all(g_root, ec);
}
}  // namespace

void IsolateEnvironment() {
    if (!g_root.empty()) return;
    std::string tmpl = (fs::temp_directory_path() / "orvel-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    g_root = tmpl + "/";
    std::atexit(RemoveRoot);
    const std::string home = g_root + "home";
    fs::create_directories(home + "/Documents");
    fs::create_directories(g_root + "app");
    setenv("HOME", home.c_str(), 1);
    setenv("ORVEL_HOME", (g_root + "app").c_str(), 1);
    setenv("ORVEL_STORE", (g_root + "store.sqlite").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    // The user's runtime folder holds the program's temporary files.
    fs::create_directories(g_root + "runtime");
    fs::permissions(g_root + "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (g_root + "runtime").c_str(), 1);
}

const std::string& TempRoot() { return g_root; }

std::string FreshFolder(const std::string& hint) {
    static std::atomic<int> n{0};
    const std::string p = g_root + hint + "-" + std::to_string(++n) + "/";
    fs::create_directories(p);
    return p;
}

std::string CorpusDir() {
    if (const char* e = std::getenv("ORVEL_CORPUS"); e && *e) return e;
#ifdef ORVEL_CORPUS_DIR
    std::error_code ec;
    if (fs::is_directory(ORVEL_CORPUS_DIR "/ham", ec)) return ORVEL_CORPUS_DIR;
#endif
    return {};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, got);
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

}  // namespace orvel::test
