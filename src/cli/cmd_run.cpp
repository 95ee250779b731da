// orvel-check run: one check over the accounts of the settings store, as
// orvel runs it on "Get Mail Now", then (with --delete) "Delete Spam".
//
//   run [--delete] [--yes] [--json]
//
// Options, accounts and the delivery method come from the settings store,
// the lists from the program folder. Progress texts go to standard error as
// they come; the two message-center lists then go to standard output, as a
// table or, with --json, one JSON object per entry and line. Questions are
// asked on the terminal, or answered Yes with --yes. The incremental
// reference is kept between runs in the program folder, so that incremental
// delivery works from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/json_text.hpp"
#include "config/accounts.hpp"
#include "config/keyring.hpp"
#include "config/options.hpp"
#include "config/options_io.hpp"
#include "cycle/account_book_port.hpp"
#include "cycle/analysis_bridge.hpp"
#include "cycle/check_cycle.hpp"
#include "platform/safe_file.hpp"
#include "cycle/stored_templates.hpp"
#include "cycle/tav_pop_port.hpp"
#include "lists/lists.hpp"
#include "platform/clock.hpp"
#include "platform/event_pump.hpp"
#include "platform/paths.hpp"
#include "pop3/tav_pop.hpp"
#include "store/settings_store.hpp"

namespace orvel::cli {

namespace {

constexpr const char* kUsage = "usage: orvel-check run [--delete] [--yes] [--json]\n";
// The incremental reference between runs: one UIDL per line.
constexpr const char* kReferenceFile = "incremental.ref";

// Message boxes use CR between lines; the terminal wants LF.
std::string TerminalText(std::string text) {
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

// Questions on the terminal (standard error and input); with --yes every
// question is answered Yes without reading anything.
class TerminalPrompt : public Prompt {
  public:
    explicit TerminalPrompt(bool yes) : yes_(yes) {}

    void Message(const std::string& text, const std::string&) override {
        std::cerr << TerminalText(text) << "\n";
    }
    bool AskYesNo(const std::string& text, const std::string&) override {
        return Ask(text, "[y/N]") == Answer::Yes;
    }
    Answer AskYesNoCancel(const std::string& text, const std::string&) override {
        return Ask(text, "[y/n/C]", Answer::Cancel);
    }
    std::optional<std::string> Input(const std::string&, const std::string&,
                                     const std::string&) override {
        return std::nullopt;
    }

  private:
    bool yes_;

    Answer Ask(const std::string& text, const char* choices, Answer otherwise = Answer::No) {
        std::cerr << TerminalText(text) << " " << choices << " ";
        if (yes_) {
            std::cerr << "y\n";
            return Answer::Yes;
        }
        std::string line;
        if (!std::getline(std::cin, line)) {
            std::cerr << "\n";
            return otherwise;
        }
        const std::string a = LowerCase(Trim(line));
        if (a == "y" || a == "yes") return Answer::Yes;
        if (a == "n" || a == "no") return Answer::No;
        return otherwise;
    }
};

// The desktop of a terminal: progress texts as lines, nothing opened.
class TerminalDesktop : public CycleDesktop {
  public:
    void ShowProgress(int, const std::string& text) override {
        // The same text often goes to two places at once; say it once.
        if (text == last_) return;
        last_ = text;
        std::cerr << TerminalText(text.substr(text.empty() ? 0 : 1)) << "\n";
    }
    bool HiddenInTray() const override { return true; }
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
};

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

}  // namespace

int RunCheck(const std::vector<std::string>& args) {
    Arguments a;
    for (const std::string& arg : args) {
        if (arg == "--delete")
            a.remove = true;
        else if (arg == "--yes")
            a.yes = true;
        else if (arg == "--json")
            a.json = true;
        else {
            std::cerr << "orvel-check run: unknown argument '" << arg << "'\n" << kUsage;
            return 2;
        }
    }

    TerminalPrompt prompt(a.yes);
    std::string storeError;
    auto store = store::SettingsStore::OpenDefault(&storeError);
    if (!store) {
        std::cerr << "orvel-check run: cannot open the settings store: " << storeError << "\n";
        return 1;
    }
    config::Options options;
    config::AccountBook book;
    // Passwords that orvel or `account` put into the desktop's keyring.
    const auto keyring = config::OpenDesktopKeyring();
    book.vault = keyring.get();
    config::LoadTopicsForCommandLine(*store, options, prompt);
    config::GetBouncingdata(*store, options);
    config::GetAccoundata(*store, book, prompt);

    const std::string appPath = GetAppPath();
    ListsModel lists;
    lists.LoadAtStart(appPath, prompt, MergeFiles::Keep);  // nothing here saves the lists
    lists.CompleteAllLists();

    NullEventPump pump;
    SystemClock clock;
    TTavPOP client(&pump, &prompt);
    TavPopPort pop(client);
    StoredTemplates templates(options);
    AnalysisBridge analysis(options, lists, &templates);
    AccountBookPort accounts(book, prompt);
    BouncePort bounce;
    TerminalDesktop desktop;
    CheckCycle cycle(
        {options, accounts, analysis, pop, templates, bounce, prompt, desktop, clock, pump});
    cycle.appPath = appPath;
    cycle.CreateAllMsgLists();

    const std::string reference = appPath + kReferenceFile;
    LoadReference(pop, reference);

    cycle.RetrieveMail();
    if (a.json) {
        PrintJson("Filtered Mail", cycle.center.lvin, cycle.center);
        PrintJson("Unauthorized Mail (Spam)", cycle.center.lvout, cycle.center);
    } else {
        PrintTable("Filtered Mail", cycle.center.lvin);
        PrintTable("Unauthorized Mail (Spam)", cycle.center.lvout);
    }
    std::cout.flush();

    // No account to visit (none ticked, or none configured) is a failure for scripts.
    const bool visited = !cycle.delivery.queue.Empty();
    if (a.remove && visited) cycle.btndeleteClick();

    if (!SaveReference(pop, reference)) {
        std::cerr << "orvel-check run: cannot write " << reference << "\n";
        return 1;
    }
    return visited ? 0 : 1;
}

}  // namespace orvel::cli
