// Throughput of the whole analysis of one fetched message — parse, the
// analysis, the level's body search and the verdict score — over the mail
// corpus at each surveillance level, with every topic and filter option
// ticked (the most work). Prints messages per second, peak memory, and the
// share of ham and spam that lands in each list at level High.
//
//   orvel_bench_analysis CORPUS_DIR [--repeat N]
//
// The lists come from the program folder (ORVEL_HOME, else the folder of the
// executable), as orvel loads them at start.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analyze.hpp"
#include "analysis/message_file.hpp"
#include "analysis/verdict.hpp"
#include "analysis_inputs/lists_adapter.hpp"
#include "config/options.hpp"
#include "lists/lists.hpp"
#include "platform/paths.hpp"
#include "platform/scripted_prompt.hpp"

namespace {

using namespace orvel;
using Clock = std::chrono::steady_clock;

struct Message {
    bool spam = false;
    std::string bytes;
};

std::vector<Message> LoadCorpus(const std::filesystem::path& dir) {
    std::vector<Message> out;
    for (const char* sub : {"ham", "spam"}) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir / sub))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            out.push_back({std::string(sub) == "spam", std::move(s).str()});
        }
    }
    return out;
}

// Processor time of this process: the machine is shared, so wall time would
// measure the neighbours too.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Tally {
    int filtered = 0, unauthorized = 0, deleted = 0, total = 0;
};

// One full pass; `tallies` (ham, spam) is filled when given.
void Pass(const std::vector<Message>& corpus, const AnalysisContext* ctx, SurveillanceLevel level,
          Tally* tallies) {
    const std::size_t lines = TopLinesForLevel(level);
    for (const auto& msg : corpus) {
        FetchedMessage fetched = FetchLikeTop(msg.bytes, lines);
        TTavMsg m;
        m.AccountAddress = "me@home.example";
        m.Size = static_cast<int32_t>(fetched.size);
        m.SetRawMail(std::move(fetched.lines));
        if (!ctx) continue;  // parsing only
        AnalyzeMessage(m, *ctx);
        RunBodySearch(m, *ctx, level);
        const VerdictOutcome v = ScoreVerdict(m, *ctx);
        if (tallies) {
            Tally& t = tallies[msg.spam ? 1 : 0];
            ++t.total;
            (v.filtered ? t.filtered : t.unauthorized) += 1;
            t.deleted += m.CheckforDeletion;
        }
    }
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: orvel_bench_analysis CORPUS_DIR [--repeat N]\n";
        return 2;
    }
    int repeat = 3;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));

    const auto corpus = LoadCorpus(argv[1]);
    std::size_t bytes = 0;
    for (const auto& m : corpus) bytes += m.bytes.size();
    const long rss_corpus = PeakRssKb();

    const auto t0 = Clock::now();
    ScriptedPrompt prompt;
    ListsModel lists;
    const bool loaded = lists.LoadAtStart(GetAppPath(), prompt);
    lists.CompleteAllLists();
    const ReferenceLists reference = ReferenceFromLists(lists);
    const double load_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::size_t entries = 0;
    for (Topic t : kTopics) entries += lists.Dictionary(t).size();

    AnalysisSettings settings;
    for (const char* t : config::kTopicItems) settings.ticked_topics.push_back(t);
    for (const char* o : config::kFilterOptionItems) settings.ticked_options.push_back(o);
    ForbiddenWordsCache forbidden_cache;
    const AnalysisContext ctx{settings, PersonalFromLists(lists), reference, &forbidden_cache};

    std::printf("corpus: %zu messages, %.1f MB; lists %s from %s\n", corpus.size(), bytes / 1e6,
                loaded ? "loaded" : "NOT fully loaded", GetAppPath().c_str());
    std::printf("dictionaries: %zu entries (Adult expanded: %zu); load and compile %.1f ms\n",
                entries, lists.Dictionary(Topic::Adult).size(), load_ms);
    std::printf("peak RSS with the corpus in memory: %ld KB\n\n", rss_corpus);
    std::printf("%-14s %10s %10s %14s\n", "level", "msgs/s", "us/msg", "peak RSS KB");
    std::printf("(processor time, best of %d passes)\n", repeat);

    Tally tallies[2];
    auto run = [&](const char* name, const AnalysisContext* c, SurveillanceLevel level) {
        double best = 1e300;
        for (int r = 0; r < repeat; ++r) {
            const double start = CpuSeconds();
            Pass(corpus, c, level,
                 (c && level == SurveillanceLevel::High && r == 0) ? tallies : nullptr);
            best = std::min(best, CpuSeconds() - start);
        }
        std::printf("%-14s %10.0f %10.1f %14ld\n", name, corpus.size() / best,
                    1e6 * best / corpus.size(), PeakRssKb());
    };
    run("High", &ctx, SurveillanceLevel::High);
    run("Medium", &ctx, SurveillanceLevel::Medium);
    run("Low", &ctx, SurveillanceLevel::Low);
    // What the record's own parsing costs of that (TOP cut of level High).
    run("parse only", nullptr, SurveillanceLevel::High);

    std::printf("\nlevel High, every topic and filter option ticked:\n");
    for (int s = 0; s < 2; ++s) {
        const Tally& t = tallies[s];
        std::printf(
            "  %-4s %5d: Filtered Mail %5.1f%%, Unauthorized Mail (Spam) %5.1f%%, "
            "marked for deletion %5.1f%%\n",
            s ? "spam" : "ham", t.total, Percent(t.filtered, t.total),
            Percent(t.unauthorized, t.total), Percent(t.deleted, t.total));
    }
    return 0;
}
