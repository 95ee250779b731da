// The settings store at the two moments it matters: the start-up load and
// the exit save of all options and 25 accounts, on a real file with a full
// sync per commit; and a .reg export/import of that store.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "config/accounts.hpp"
#include "config/exit_sequence.hpp"
#include "config/options_io.hpp"
#include "platform/scripted_prompt.hpp"
#include "store/reg_file.hpp"

namespace {

using namespace orvel;

std::string TempStore() {
    static std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "orvel-bench-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return t;
    }();
    static int n = 0;
    return dir + "/store" + std::to_string(++n) + ".sqlite";
}

// A store as a user's would look after a normal exit.
std::unique_ptr<store::SettingsStore> FilledStore() {
    auto s = store::SettingsStore::Open(TempStore());
    ScriptedPrompt prompt;
    config::Options options;
    config::AccountBook book;
    config::GetAccoundata(*s, book, prompt);
    for (auto& a : book.accounts) {
        a.full_address = "user" + std::to_string(a.number) + "@example.org";
        a.post_office = "pop.example.org";
        a.password = "password" + std::to_string(a.number);
    }
    options.settings.start_with_windows = false;
    config::SaveAllAndEverything(*s, options, book, {});
    return s;
}

void BM_ExitSave(benchmark::State& state) {
    auto s = FilledStore();
    ScriptedPrompt prompt;
    config::Options options;
    options.settings.start_with_windows = false;
    config::AccountBook book;
    config::GetAccoundata(*s, book, prompt);
    for (auto _ : state)
        benchmark::DoNotOptimize(config::SaveAllAndEverything(*s, options, book, {}));
}
BENCHMARK(BM_ExitSave)->Unit(benchmark::kMillisecond);

void BM_StartLoad(benchmark::State& state) {
    auto s = FilledStore();
    for (auto _ : state) {
        ScriptedPrompt prompt;
        config::Options options;
        config::AccountBook book;
        config::LoadTopics(*s, options, prompt);
        config::GetAccoundata(*s, book, prompt);
        config::GetBouncingdata(*s, options);
        benchmark::DoNotOptimize(book.accounts.size());
    }
}
BENCHMARK(BM_StartLoad)->Unit(benchmark::kMillisecond);

void BM_RegExportImport(benchmark::State& state) {
    auto s = FilledStore();
    auto target = store::SettingsStore::Open(TempStore());
    for (auto _ : state) {
        const std::string text = store::ExportAllReg(*s);
        benchmark::DoNotOptimize(store::ImportReg(*target, text).ok);
    }
}
BENCHMARK(BM_RegExportImport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Never the user's own autostart folder or store.
    const std::string home = (std::filesystem::temp_directory_path() / "orvel-bench-home").string();
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(TempStore()).parent_path(), ec);
    return 0;
}
