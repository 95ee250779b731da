// orvel-check run: one check over the accounts of the settings store, as
// orvel runs it on "Get Mail Now", then (with --delete) "Delete Spam".
//
//   run [--delete] [--yes] [--json] [--timeout SECONDS]
//
// Options, accounts and the delivery method come from the settings store,
// the lists from the program folder. Progress texts go to standard error as
// they come; the two message-center lists then go to standard output, as a
// table or, with --json, one JSON object per entry and line. Nothing is
// deleted without --delete, whatever the stored options say, and the lists
// are printed before anything is deleted. Questions are asked on the
// terminal (see terminal_prompt.hpp). The incremental reference is kept
// between runs in the program folder, so that incremental delivery works
// from the command line.
//
// Exit status: 0 when every queued account was checked (and, with --delete,
// reached again) and every file written; 1 otherwise, each account and file
// named on standard error with the reason; 2 for a usage error.
#include <iostream>
#include <string>
#include <vector>

#include "bounce/bounce_queue.hpp"
#include "cli/commands.hpp"
#include "cli/json_text.hpp"
#include "cli/terminal_prompt.hpp"
#include "common/integer.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/null_views.hpp"
#include "platform/clock.hpp"
#include "platform/event_pump.hpp"
#include "platform/safe_file.hpp"
#include "pop3/tav_pop.hpp"
#include "session/session.hpp"

namespace orvel::cli {

namespace {

constexpr const char* kUsage =
    "usage: orvel-check run [--delete] [--yes] [--json] [--timeout SECONDS]\n";
// The incremental reference between runs: one UIDL per line.
constexpr const char* kReferenceFile = "incremental.ref";

// The desktop of a terminal: progress texts as lines, nothing opened.
class TerminalDesktop : public NullViews {
  public:
    void ShowProgress(ProgressKind, const std::string& text) override {
        // The same text often goes to two places at once; say it once.
        if (text == last_) return;
        last_ = text;
        std::cerr << TerminalText(text.substr(text.empty() ? 0 : 1)) << "\n";
    }
    void OpenUrl(const std::string& url) override {
        std::cerr << "(not opened from the command line) " << url << "\n";
    }

  private:
    std::string last_;
};

struct Arguments {
    bool remove = false;
    bool yes = false;
    bool json = false;
    int timeoutSeconds = 0;  // 0: the POP3 client's own
};

// A whole number of seconds from 1 to one day.
bool ReadSeconds(const std::string& text, int& seconds) {
    const std::optional<int> n = ParseInteger<int>(text);
    if (!n || *n < 1 || *n > 86400) return false;
    seconds = *n;
    return true;
}

void LoadReference(PopPort& pop, const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return;
    for (const std::string& uidl : SplitLines(bytes))
        if (!uidl.empty()) pop.AddKnownUIDL(uidl);
}

bool SaveReference(const PopPort& pop, const std::string& path) {
    return WriteFileAtomically(path, JoinLines(pop.KnownUIDLs()));
}

const char* kColumns[] = {"Account", "Comment", "Subject", "From", "#", "CC", "Sz/Kb", "Date"};

void PrintTable(const char* title, const ListModel& list) {
    std::cout << title << " (" << list.Count() << ")\n";
    std::cout << "X";
    for (const char* c : kColumns) std::cout << "\t" << c;
    std::cout << "\n";
    for (const ListRow& row : list) {
        std::cout << row.caption << (row.checked ? " [x]" : " [ ]");
        for (const std::string& s : row.subItems) std::cout << "\t" << s;
        std::cout << "\n";
    }
}

void PrintJson(const char* title, const ListModel& list, const MessageCenter& center) {
    for (const ListRow& row : list) {
        OrderedJson o;
        o["list"] = title;
        o["caption"] = row.caption;
        o["checked"] = row.checked;
        o["image"] = row.image;
        for (std::size_t i = 0; i < 8; ++i) o[kColumns[i]] = JsonText(row.SubItem(i));
        o["attachments"] = JsonText(row.SubItem(8));
        OrderedJson words = OrderedJson::array();
        for (std::size_t i = 9; i < row.subItems.size(); ++i) words.push_back(row.subItems[i]);
        o["attachment_words"] = words;
        if (const TTavMsg* m = center.MessageOf(row)) {
            o["number"] = m->MsgNumber;
            o["uidl"] = JsonText(m->UIDL);
            o["reason"] = JsonText(m->Reason);
            o["percentage"] = m->Percentage;
            o["bounce"] = m->Checkforbounce;
        }
        std::cout << o.dump() << "\n";
    }
}

std::string Named(const AccountVisit& v) {
    return v.address.empty() ? "account #" + std::to_string(v.account + 1) : v.address;
}

// Says on standard error what went wrong since the check began; true when nothing did.
bool ReportOutcome(const CheckOutcome& outcome) {
    bool well = true;
    for (const AccountVisit& v : outcome.visits) {
        if (v.result == AccountVisit::Result::Checked) continue;
        std::cerr << "orvel-check run: " << Named(v) << ": " << v.reason << "\n";
        well = false;
    }
    for (const AccountVisit& v : outcome.deletionFailures) {
        std::cerr << "orvel-check run: " << Named(v) << ": " << v.reason << "\n";
        well = false;
    }
    for (const std::string& path : outcome.filesNotWritten) {
        std::cerr << "orvel-check run: could not write " << path << "\n";
        well = false;
    }
    return well;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args) {
    Arguments a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--delete") {
            a.remove = true;
        } else if (arg == "--yes") {
            a.yes = true;
        } else if (arg == "--json") {
            a.json = true;
        } else if (arg == "--timeout" && i + 1 < args.size() &&
                   ReadSeconds(args[i + 1], a.timeoutSeconds)) {
            ++i;
        } else {
            std::cerr << "orvel-check run: unknown or incomplete argument '" << arg << "'\n"
                      << kUsage;
            return 2;
        }
    }

    TerminalPrompt prompt(a.yes);
    NullEventPump pump;
    SystemClock clock;
    Session session(SessionKind::CommandLine, {prompt, pump, clock});
    const StartUpReport started = session.StartUp();
    // A deletion an earlier run left half done was settled before anything
    // read the log or the quarantine.
    for (const std::string& notice : started.settled)
        std::cerr << "orvel-check run: " << TerminalText(notice) << "\n";
    for (const std::string& problem : session.addressBooks().Problems())
        std::cerr << "orvel-check run: cannot read the address book " << TerminalText(problem)
                  << "\n";
    if (!started.storeOpened) {
        std::cerr << "orvel-check run: cannot open the settings store: " << started.storeError
                  << "\n";
        return 1;
    }
    const std::string appPath = session.paths().appPath;

    if (a.timeoutSeconds > 0) session.popClient().TimeOut = a.timeoutSeconds * 1000;
    // "Delete Spam" sends the bouncers of the marked messages; the delivery
    // window of the sending run is nobody's to see here.
    CheckCycle* running = nullptr;
    BounceSources sources;
    sources.messages = [&running] {
        return running ? GlobalMessages(running->center()) : std::vector<TTavMsg*>{};
    };
    sources.templates = &session.templates();
    DeliveryWindow bounceWindow;
    BounceQueue bounce(session.options(), {}, std::move(sources), bounceWindow, prompt, pump);
    TerminalDesktop desktop;
    CheckCycle& cycle = session.StartCycle(desktop.Views(), bounce);
    running = &cycle;
    // Only --delete deletes, and only once the lists have been printed.
    cycle.LeaveAutomaticDeletionToCaller(true);

    const std::string reference = appPath + kReferenceFile;
    PopPort& pop = session.pop();
    LoadReference(pop, reference);

    cycle.RetrieveMail();
    if (a.json) {
        PrintJson("Filtered Mail", cycle.center().lvin, cycle.center());
        PrintJson("Unauthorized Mail (Spam)", cycle.center().lvout, cycle.center());
    } else {
        PrintTable("Filtered Mail", cycle.center().lvin);
        PrintTable("Unauthorized Mail (Spam)", cycle.center().lvout);
    }
    std::cout.flush();

    // No account to visit (none ticked, or none configured) is a failure for scripts.
    const bool visited = !cycle.outcome().visits.empty();
    if (a.remove && visited) cycle.btndeleteClick();

    bool well = ReportOutcome(cycle.outcome());
    if (bounce.lastSentCount() > 0)
        std::cerr << "orvel-check run: bouncers sent: " << bounce.lastSentCount() << "\n";
    if (!bounce.lastError().empty()) well = false;  // the prompt has said why
    if (!SaveReference(pop, reference)) {
        std::cerr << "orvel-check run: could not write " << reference << "\n";
        well = false;
    }
    return visited && well ? 0 : 1;
}

}  // namespace orvel::cli
