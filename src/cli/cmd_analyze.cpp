// orvel-check analyze: how saved messages would be judged.
//
//   analyze [--level high|medium|low] [--lines N] [--account ADDRESS] FILE...
//
// The options come from the settings store and the lists from the program
// folder, as orvel has them after its start. Each file is cut as a POP3 TOP
// at the level would fetch it, analysed, searched by the level's body search
// and given the verdict score of the first message of a check; one JSON
// object per file is printed on its own line.

#include <algorithm>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>

#include "analysis/message_file.hpp"
#include "analysis/verdict.hpp"
#include "cli/commands.hpp"
#include "cli/json_line.hpp"
#include "common/integer.hpp"
#include "cycle/analysis_bridge.hpp"
#include "platform/safe_file.hpp"
#include "platform/scripted_prompt.hpp"
#include "session/session.hpp"

namespace orvel::cli {

namespace {

constexpr const char* kUsage =
    "usage: orvel-check analyze [--level high|medium|low] [--lines N] [--account ADDRESS] "
    "FILE...\n";

int Usage(const std::string& why) {
    if (!why.empty()) std::cerr << "orvel-check analyze: " << why << "\n";
    std::cerr << kUsage;
    return 2;
}

struct Arguments {
    std::optional<SurveillanceLevel> level;
    std::optional<std::size_t> lines;
    std::string account;
    std::vector<std::string> files;
};

// Returns an error text, or empty when the arguments are fine.
std::string ParseArguments(const std::vector<std::string>& args, Arguments& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--level") {
            if (!has_value) return "--level needs a value";
            const std::string& v = args[++i];
            if (v == "high")
                out.level = SurveillanceLevel::High;
            else if (v == "medium")
                out.level = SurveillanceLevel::Medium;
            else if (v == "low")
                out.level = SurveillanceLevel::Low;
            else
                return "unknown level '" + v + "'";
        } else if (a == "--lines") {
            if (!has_value) return "--lines needs a value";
            const std::string& v = args[++i];
            out.lines = ParseInteger<std::size_t>(v, {.minus = false});
            if (!out.lines) return "bad line count '" + v + "'";
        } else if (a == "--account") {
            if (!has_value) return "--account needs a value";
            out.account = args[++i];
        } else if (a == "--") {
            out.files.insert(out.files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option '" + a + "'";
        } else {
            out.files.push_back(a);
        }
    }
    if (out.files.empty()) return "no message file given";
    return {};
}

// What the message center would show and do for one message.
// The JSON object of one message, on one line.
std::string Describe(const std::string& file, const TTavMsg& m, int16_t analysis_percentage,
                     const std::string& analysis_reason, const VerdictResult& verdict) {
    std::string line;
    line.reserve(2048);  // most objects fit: the line is not regrown as it is written
    JsonLine j(line);
    j.Text("file", file);
    j.BeginObject("analysis")
        .Number("percentage", analysis_percentage)
        .Text("reason", analysis_reason)
        .EndObject();
    j.Number("percentage", m.Percentage);
    j.Text("reason", m.Reason);
    j.Text("comment", verdict.comment);
    j.Text("list", verdict.filtered ? "Filtered Mail" : "Unauthorized Mail (Spam)");
    j.Bool("delete", m.CheckforDeletion);
    j.Bool("bounce", m.Checkforbounce);
    j.Text("subject", m.Subject);
    j.Text("from", m.From);
    j.Text("sendto", m.SendTo);
    j.Text("cc", m.CC);
    j.Text("date_short", ShortDate(m.Date));
    j.TextList("bad_words", m.BadWords);
    j.TextList("links", m.HTMLlinks);
    j.TextList("unsubstrings", m.Unsubstrings);
    std::vector<std::string_view> names;
    for (const auto& a : m.Attachments) names.emplace_back(a.FileName);
    j.TextList("attachments", names);
    j.Unsigned("text_lines", m.Text.size());
    j.Bool("virus_alert", m.VirusAlert);
    j.BeginObject("counts")
        .Number("total_links", m.NbTotalLinks)
        .Number("legit_links", m.NbLegitlinks)
        .Number("pictures", m.NbPictures)
        .Number("CpteSex", m.CpteSex)
        .Number("CpteHealth", m.CpteHealth)
        .Number("CpteBargains", m.CpteBargains)
        .Number("CpteNet", m.CpteNet)
        .Number("CptePerso", m.CptePerso)
        .Number("cptejunk", m.cptejunk)
        .Number("CpteSpammers", m.CpteSpammers)
        .Number("CpteFinance", m.CpteFinance)
        .Number("Cptegeneral", m.Cptegeneral)
        .EndObject();
    j.End();
    return line;
}

void ReportShownTexts(const ScriptedPrompt& prompt) {
    for (const auto& shown : prompt.shown) {
        std::string text = shown.text;
        std::replace(text.begin(), text.end(), '\r', '\n');  // message boxes break lines with CR
        std::cerr << "orvel-check analyze: " << text << "\n";
    }
}

}  // namespace

int RunAnalyze(const std::vector<std::string>& args) {
    Arguments a;
    if (const std::string error = ParseArguments(args, a); !error.empty()) return Usage(error);

    // The settings and lists as orvel has them after its start; without a
    // store the options keep their initial values. The merge files stay for
    // orvel, since nothing here saves the lists.
    ScriptedPrompt prompt;
    NullEventPump pump;
    SystemClock clock;
    Session session(SessionKind::CommandLine, {prompt, pump, clock});
    const StartUpReport started = session.StartUp({.accounts = false});
    if (!started.storeOpened)
        std::cerr << "orvel-check analyze: settings store not available (" << started.storeError
                  << "); using the initial settings\n";
    for (const std::string& notice : started.settled)
        std::cerr << "orvel-check analyze: " << notice << "\n";
    for (const std::string& problem : started.listProblems)
        std::cerr << "orvel-check analyze: cannot read " << problem << "\n";
    for (const std::string& problem : session.addressBooks().Problems())
        std::cerr << "orvel-check analyze: cannot read the address book " << problem << "\n";
    ReportShownTexts(prompt);

    if (a.level) session.options().settings.surveillance_level = *a.level;
    const std::size_t body_lines =
        a.lines.value_or(TopLinesForLevel(session.options().settings.surveillance_level));
    AnalysisBridge& analysis = session.analysis();
    analysis.KeepSettingsForTheRun();

    std::ios::sync_with_stdio(false);
    int status = 0;
    for (const std::string& file : a.files) {
        std::string bytes;
        FileError error;
        if (!ReadWholeFile(file, bytes, &error)) {
            std::cerr << "orvel-check analyze: cannot read " << file << ": " << error.Text()
                      << "\n";
            status = 1;
            continue;
        }
        FetchedMessage fetched = FetchLikeTop(bytes, body_lines);
        TTavMsg m;
        m.AccountAddress = a.account;
        m.Size = static_cast<int32_t>(
            std::min<int64_t>(fetched.size, std::numeric_limits<int32_t>::max()));
        m.SetRawMail(std::move(fetched.lines));
        analysis.Analyze(m);
        const int16_t analysis_percentage = m.Percentage;
        const std::string analysis_reason = m.Reason;
        const VerdictResult verdict = analysis.Verdict(m);
        std::cout << Describe(file, m, analysis_percentage, analysis_reason, verdict) << '\n';
    }
    std::cout.flush();
    return status;
}

}  // namespace orvel::cli
