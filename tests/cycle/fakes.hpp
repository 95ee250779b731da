// Small stand-ins for the cycle's neighbours: accounts, analysis, templates,
// a scripted POP3 server and desktop views that record what they were told.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cycle/check_cycle.hpp"
#include "cycle/null_views.hpp"
#include "platform/clock.hpp"
#include "platform/event_pump.hpp"
#include "platform/scripted_prompt.hpp"

namespace orvel::test {

// Builds a message the way the POP3 client does: raw lines, parsed.
// The subject "[NN] text" gives the fake analysis its score NN.
std::unique_ptr<TTavMsg> MakeMessage(const std::string& subject, int size = 2000,
                                     const std::string& from = "sender@example.org",
                                     const StringList& body = {"Hello."});

class FakeAccounts : public AccountsPort {
  public:
    struct Account {
        AccountFields fields;
        bool included = true;
    };
    std::vector<Account> accounts;
    int active = 0;
    std::string profile = "Standard Profile (can't be deleted)";
    bool callsClient = false;

    // Account i: address user<i+1>@example.org on `host`, password "pw".
    void AddAccount(const std::string& host, bool included = true);

    int Count() const override { return static_cast<int>(accounts.size()); }
    AccountFields Stored(int i) const override {
        return accounts.at(static_cast<std::size_t>(i)).fields;
    }
    bool Included(int i) const override {
        return accounts.at(static_cast<std::size_t>(i)).included;
    }
    int Active() const override { return active; }
    void Activate(int i) override { active = i; }
    AccountFields Shown() const override;
    std::string ProfileName() const override { return profile; }
    bool CallsEmailClient() const override { return callsClient; }
    std::string EmailClientName() const override { return "Mailer"; }
};

// Scores from the subject's "[NN]" prefix; the verdict rules of the real
// analysis are tested with it, not here.
class FakeAnalysis : public AnalysisPort {
  public:
    StringList protectedSenders;
    StringList newsletters;             // subjects that count as known newsletters
    std::vector<std::string> analysed;  // subjects in analysis order

    void Analyze(TTavMsg& m) override;
    VerdictResult Verdict(TTavMsg& m) override;
    bool IsKnownNewsletter(const std::string& text) const override;
    bool HasDangerousAttachment(const TTavMsg& m) const override;
    std::string ShortDate(const std::string& date) const override { return "[" + date + "]"; }
    int MarkerIndex(const TTavMsg& m) const override;
    void ProtectSender(const std::string& sender) override { protectedSenders.push_back(sender); }
};

class FixedTemplates : public TemplatesPort {
  public:
    struct Kind {
        StringList names;
        int selected = 0;
        std::string name;
        StringList text;
    };
    Kind kinds[4];  // by TemplateKind
    FixedTemplates();

    StringList Names(TemplateKind k) const override { return kinds[int(k)].names; }
    int Selected(TemplateKind k) const override { return kinds[int(k)].selected; }
    std::string CurrentName(TemplateKind k) const override { return kinds[int(k)].name; }
    StringList CurrentText(TemplateKind k) const override { return kinds[int(k)].text; }
    void Choose(TemplateKind k, const std::string& name, int index) override;
};

// A POP3 server and client in one: mailboxes by host, with the client's
// order of events (the message is added to the list after OnAfterRetrieve)
// and the server's (deletes happen at QUIT, none after a lost connection).
class FakePop : public PopPort {
  public:
    struct Message {
        std::string uidl;
        std::unique_ptr<TTavMsg> proto;  // what TOP returns
    };
    // How the next QUIT that follows accepted DELEs goes wrong.
    enum class QuitFault {
        None,
        Refused,           // -ERR, and the server removed nothing
        RefusedAfterSome,  // -ERR, after removing only the `quitRemoves` lowest numbers
        LostBeforeServer,  // the connection drops before the server reads QUIT
        LostAfterServer,   // the server removes them; its +OK never arrives
    };
    struct Mailbox {
        std::string user = "user";
        std::string password = "pw";
        std::vector<Message> messages;
        bool refuseConnect = false;
        int failDeleAt = 0;  // DELE of this number gets -ERR (ends the connection)
        QuitFault quitFault = QuitFault::None;
        int quitRemoves = 0;
        int failTopAt = 0;      // TOP of this number gets -ERR (ends the connection)
        bool failStat = false;  // STAT gets -ERR (ends the connection)
    };
    std::map<std::string, Mailbox> servers;
    // Called before each message is fetched (number): tests press buttons here.
    std::function<void(int)> beforeFetch;
    // Called as each delete begins (number), where the client pumps events.
    std::function<void(int)> beforeDelete;
    // Called as each connection begins (host), before the socket is open.
    std::function<void(const std::string&)> beforeConnect;
    // Called once the server has acted on a QUIT, before the client reads
    // its answer: a test can "kill" the program here.
    std::function<void()> afterQuit;
    std::vector<std::string> commands;  // "CONNECT host", "DELE 3", "QUIT" ...
    Prompt* prompt = nullptr;
    bool failed = false;

    Mailbox& Box(const std::string& host) { return servers[host]; }
    void Put(const std::string& host, const std::string& subject, int size = 2000,
             const std::string& from = "sender@example.org");
    StringList Uidls(const std::string& host) const;

    void SetServer(const std::string& host, const std::string& user, const std::string& password,
                   const std::string& security) override;
    bool Connect() override;
    bool Login() override;
    void ReadStat() override;
    int MsgCount() const override { return msgCount_; }
    bool Connected() const override { return connected_; }
    void RetrieveAllMessages(TTavMsgList& list, int lines) override;
    std::string Uidl(int number) override;
    bool DeleteMessage(int number, const std::string& uidl) override;
    // Like a client that pipelines: the answers are held back until this
    // many wait, the connection ends, or FinishDeletes (0: answered at once).
    std::size_t answerWindow = 0;
    void StartDelete(int number, const std::string& uidl) override;
    void FinishDeletes() override;
    void Abort() override { aborted_ = true; }
    bool Disconnect() override;
    // The program died: the server ends the session without QUIT and keeps
    // every message (RFC 1939: no UPDATE state).
    void DropSession();
    std::string ErrorText() const override { return errorText_; }
    void SetIncremental(bool on) override { incremental_ = on; }
    void AddKnownUIDL(const std::string& uidl) override { known_.Add(uidl); }
    void ClearKnownUIDLs() override { known_.Clear(); }
    StringList KnownUIDLs() const override { return known_.Lines(); }

    int lastLines = 0;

  private:
    std::string host_, user_, password_, security_;
    std::string errorText_;
    bool connected_ = false;
    bool aborted_ = false;
    bool incremental_ = false;
    int msgCount_ = 0;
    std::vector<int> pendingDeletes_;
    std::vector<std::pair<int, bool>> heldAnswers_;
    SortedStringList known_;

    void Error(int code, const std::string& text);
};

// Every view of the desktop in one recorder; what it does not record does
// nothing, as on the command line.
class RecordingViews : public NullViews {
  public:
    std::vector<std::pair<int, std::string>> progress;
    std::vector<std::string> events;
    std::vector<std::string> clipboard;
    std::vector<std::string> opened;
    std::string balloonTitle, balloonText, sectionHeader, statusPanel1;
    int trayImage = -1, sectionImage = -1;
    bool hidden = false, trayCycling = false, commandsEnabled = true;
    bool bouncingCenterShown = false;

    void ShowProgress(ProgressKind kind, const std::string& text) override {
        progress.emplace_back(static_cast<int>(kind), text);
    }
    void SetStatusPanel(int panel, const std::string& text) override {
        if (panel == 1) statusPanel1 = text;
    }
    void SetSectionHeader(const std::string& t) override { sectionHeader = t; }
    void SetSectionImage(int i) override { sectionImage = i; }
    void SetCommandsEnabled(bool on) override { commandsEnabled = on; }
    void ShowDeliveryMode(bool inc) override {
        events.push_back(inc ? "mode incremental" : "mode complete");
    }

    void SetTrayAnimation(bool on) override { trayCycling = on; }
    void SetTrayImage(int i) override { trayImage = i; }
    void ShowBalloon(const std::string& t, const std::string& x, int) override {
        balloonTitle = t;
        balloonText = x;
    }
    bool HiddenInTray() const override { return hidden; }
    void HideToTray() override {
        hidden = true;
        events.push_back("tray");
    }

    void ShowMainWindow(bool mc) override { events.push_back(mc ? "main+mc" : "main"); }
    void ShowOptionsPage() override { events.push_back("options page"); }
    void ShowFirstSettingsPage() override { events.push_back("settings page"); }
    void ShowInteractiveWindow() override { events.push_back("interactive"); }
    bool BouncingCenterShown() const override { return bouncingCenterShown; }

    void SetClipboard(const std::string& t) override { clipboard.push_back(t); }
    void OpenUrl(const std::string& u) override { opened.push_back(u); }
    void StartEmailClient() override { events.push_back("email client"); }
    void LoadBouncers() override {
        events.push_back("load bouncers");
        if (onLoadBouncers) onLoadBouncers();
    }
    // What the Bouncing Center does when it is told to reload.
    std::function<void()> onLoadBouncers;

    // Progress texts of a kind, without their leading blank.
    StringList Texts(int kind) const;
};

class CountingBounce : public BouncePort {
  public:
    int dispatched = 0, sent = 0;
    void DispatchBouncers() override { ++dispatched; }
    bool SendQueue() override {
        ++sent;
        return true;
    }
};

// Everything a CheckCycle needs, wired together, with folders in the test's
// temporary root.
struct CycleRig {
    config::Options options;
    FakeAccounts accounts;
    FakeAnalysis analysis;
    FakePop pop;
    FixedTemplates templates;
    CountingBounce bounce;
    ScriptedPrompt prompt;
    RecordingViews views;
    MockClock clock;
    CallbackEventPump pump{[this] {
        if (onPump) onPump();
    }};
    std::function<void()> onPump;
    // The program and quarantine folders the cycle was given, and how it
    // writes files (a test may swap this for one that fails).
    std::string appPath;
    std::string quarantineFolder;
    ByteWriter writer;
    std::unique_ptr<CheckCycle> cycle;

    // `accounts` mailboxes on hosts "pop1" ... with the given subjects.
    explicit CycleRig(const std::vector<StringList>& mailboxes = {});
    CheckCycle& operator*() { return *cycle; }
    CheckCycle* operator->() { return cycle.get(); }
};

// The deletion log's header line, and the line of a test message (its
// analysis gives the reason "<-Test"), each with its CR LF.
inline constexpr char kLogHeader[] = "Account\tComment\tSubject\tFrom\t#\tCC\tSz/Kb\tDate\t\r\n";
std::string LogLine(const std::string& account, const std::string& subject,
                    const std::string& from = "sender@example.org");

// The deletion log's bytes ("" when absent), the names in the quarantine
// folder (sorted), and the subjects a server still holds.
std::string LogOf(CycleRig& rig);
StringList Quarantined(CycleRig& rig);
StringList Subjects(const CycleRig& rig, const std::string& host);
// The deletion journals in the program folder.
StringList JournalsIn(CycleRig& rig);

}  // namespace orvel::test
