// Parsing throughput over the mail corpus (ORVEL_CORPUS or the configured
// folder, with ham/ and spam/). Every message is read and split into lines
// once, up front; the timed part is SetRawMail alone, as the POP3 client
// calls it. Peak memory (VmHWM) is reported once at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mail/html_to_text.hpp"
#include "mail/tav_msg.hpp"
#include "mail/top_lines.hpp"

namespace {

namespace fs = std::filesystem;
using orvel::StringList;

struct Message {
    StringList lines;
    std::size_t bytes = 0;  // every line end counted as CR LF
};

std::size_t Bytes(const StringList& lines) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.size() + 2;
    return n;
}

const std::vector<Message>& Corpus() {
    static const std::vector<Message> messages = [] {
        std::vector<Message> out;
        std::string dir;
        if (const char* e = std::getenv("ORVEL_CORPUS"); e && *e) dir = e;
        if (dir.empty()) dir = ORVEL_CORPUS_DIR;
        for (const char* kind : {"ham", "spam"}) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(dir + "/" + kind, ec)) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream ss;
                ss << in.rdbuf();
                Message m;
                m.lines = orvel::SplitLines(ss.str());
                m.bytes = Bytes(m.lines);
                out.push_back(std::move(m));
            }
        }
        return out;
    }();
    return messages;
}

// range(0): body lines kept (TOP); a negative value keeps the whole message.
void BM_ParseCorpus(benchmark::State& state) {
    const auto& corpus = Corpus();
    if (corpus.empty()) {
        state.SkipWithError("no mail corpus");
        return;
    }
    std::vector<Message> input;
    input.reserve(corpus.size());
    for (const auto& m : corpus) {
        if (state.range(0) < 0) {
            input.push_back(m);
        } else {
            Message cut;
            cut.lines = orvel::TopOfMessage(m.lines, static_cast<std::size_t>(state.range(0)));
            cut.bytes = Bytes(cut.lines);
            input.push_back(std::move(cut));
        }
    }
    std::size_t bytes = 0;
    for (const auto& m : input) bytes += m.bytes;
    for (auto _ : state) {
        for (const auto& m : input) {
            orvel::TTavMsg msg;
            msg.SetRawMail(m.lines);
            benchmark::DoNotOptimize(msg.Text.size());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseCorpus)->Arg(-1)->Arg(128)->Arg(32)->Arg(4)->Unit(benchmark::kMillisecond);

// The HTML converter over every HTML attachment of the whole messages.
void BM_HtmlToText(benchmark::State& state) {
    std::vector<std::string> pages;
    for (const auto& m : Corpus()) {
        orvel::TTavMsg msg;
        msg.SetRawMail(m.lines);
        for (const auto& a : msg.Attachments)
            if (orvel::ContainsNoCase(a.FileName, ".htm")) pages.push_back(a.Body);
    }
    std::size_t bytes = 0;
    for (const auto& p : pages) bytes += p.size();
    for (auto _ : state)
        for (const auto& p : pages) benchmark::DoNotOptimize(orvel::ConvertHtmlToText(p));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pages.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_HtmlToText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("corpus: %zu messages; peak resident memory: %.1f MB\n", Corpus().size(),
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
