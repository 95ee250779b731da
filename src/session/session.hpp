// One start and one end of the program: the stored state loaded in its
// order, the check cycle built over the real POP3 client, and the exit that
// saves everything. orvel, the commands of orvel-check and the tests all
// start here, so the order of the start (deletions settled before anything
// reads the log, lists before the settings that name them, accounts with
// their keyring) is written once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bounce/bouncing_center.hpp"
#include "bounce/reports.hpp"
#include "common/text.hpp"
#include "config/accounts.hpp"
#include "config/options.hpp"
#include "config/password_vault.hpp"
#include "contacts/address_books.hpp"
#include "contacts/email_clients.hpp"
#include "cycle/desktop_views.hpp"
#include "lists/lists.hpp"
#include "platform/clock.hpp"
#include "platform/event_pump.hpp"
#include "platform/prompt.hpp"
#include "store/settings_store.hpp"

namespace orvel {

class AccountBookPort;
class AnalysisBridge;
class BouncePort;
class CheckCycle;
class PopPort;
class TemplateBook;
class TavPopPort;
class TemplatesPort;
class TTavPOP;

enum class SessionKind {
    // orvel: the merge files are taken into the lists, which the exit saves;
    // settings the store lacks are told once and written by the exit.
    Desktop,
    // orvel-check: the exit saves nothing; the merge files stay for orvel;
    // settings the store lacks are written at once so the notice comes once.
    CommandLine,
};

// What the program's surroundings give a session.
struct SessionServices {
    Prompt& prompt;
    EventPump& pump;
    Clock& clock;
};

// Where a session's files are.
struct SessionPaths {
    std::string appPath;           // program folder, ends with "/"
    std::string quarantineFolder;  // ends with "/"
    std::string storePath;         // the settings store file
    std::string mailCopyFolder;    // copies for the mail client; empty: none kept

    // The user's own: GetAppPath(), QuarantineFolder(), StorePath(), MailCopyFolder().
    static SessionPaths User();
};

// What the start loads; a part left out keeps its initial state.
struct StartUpParts {
    bool accounts = true;  // the account slots, passwords from the keyring
};

// What the start found that the caller may have to say; the messages the
// start itself shows (settings missing, lists unreadable) went through the
// prompt already.
struct StartUpReport {
    bool storeOpened = false;
    std::string storeError;    // why the store could not be opened
    StringList settled;        // deletions an earlier run left half done, now settled
    StringList listProblems;   // "/path: reason", one per file that could not be read
    std::string keyringError;  // why no keyring answered (only when accounts were loaded)
};

// How the exit went.
struct ExitReport {
    // The exit was asked for while a check or deletion ran: the delivery
    // window was brought forward and nothing was saved or freed, since the
    // run's network exchange is still under way. The caller stops the run
    // (or lets it end) and exits again once it has returned.
    bool deferred = false;
    StringList failedSteps;   // "accounts", "settings", "personal lists"...
    StringList reportErrors;  // why a report could not be written, for the user
    bool Saved() const { return !deferred && failedSteps.empty(); }
};

class Session {
  public:
    Session(SessionKind kind, SessionServices services, SessionPaths paths = SessionPaths::User());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The start-up load, once, in this order: orvel removes its autostart
    // entry (its exit writes it again) and the mail-client copies of its
    // last run; the deletions an earlier run
    // left half done are settled; the lists are read (personal lists, merge
    // files, dictionaries) and the adult dictionary expanded; the settings
    // and the bouncing settings are read; the accounts are read with their
    // passwords; with "Retrieve message list immediately upon start" orvel
    // makes the last account the active one, so that a one-by-one check
    // begins with the first; the address books are loaded when the settings
    // say so (what cannot be read is left out).
    StartUpReport StartUp(StartUpParts parts = {});

    SessionKind kind() const { return kind_; }
    const SessionPaths& paths() const { return paths_; }
    SessionServices services() const { return services_; }
    // Null when the store could not be opened.
    store::SettingsStore* store() { return store_.get(); }
    config::Options& options() { return options_; }
    config::AccountBook& accounts() { return accounts_; }
    ListsModel& lists() { return lists_; }
    TemplatesPort& templates();
    // The templates' selectors and editors, for the templates pages.
    TemplateBook& templateBook() { return *templates_; }
    // The analysis and verdict over these options and lists.
    AnalysisBridge& analysis();

    // The address books as last loaded; the verdict consults their list.
    AddressBooks& addressBooks() { return addressBooks_; }
    // `LoadOutlook` over the ticked books at the user's places, handing the
    // address-book list to the verdict. The start calls it when "Load
    // private Address Book(s)  immediately upon start, " is ticked.
    void LoadAddressBooks();

    // The e-mail clients: built by Getemailclientlist (orvel, at start and
    // after a client was added), started by StartEmailClient (the account's
    // client: "Email Client", "Current emailer", after a deletion).
    EmailClientBook& emailClients() { return emailClients_; }
    void Getemailclientlist();
    void StartEmailClient();
    void StartEmailClient(std::size_t index);

    // The POP3 client the cycle uses (its time-out may be set before a check).
    TTavPOP& popClient() { return *client_; }
    // The cycle's port onto it (the incremental reference lives there).
    PopPort& pop();

    // The check cycle over the real POP3 client and the loaded state, built
    // after StartUp; `views` show it, `bounce` sends the bounce queue.
    // Both outlive the session's cycle.
    CheckCycle& StartCycle(CycleViews views, BouncePort& bounce);
    // Null before StartCycle.
    CheckCycle* cycle() { return cycle_.get(); }

    // orvel's start-up actions once its window runs: the quarantine count
    // check, then the check timer (the first check after one second with
    // "Retrieve message list immediately upon start").
    void StartUpActions();

    // The Bouncing Center over the deletion log and the quarantine folder;
    // its status texts go to the cycle's status view once StartCycle ran.
    BouncingCenter& bouncingCenter() { return *bouncingCenter_; }
    // Where "Rescue" and "Bounce" queue their bouncers (orvel: the bounce
    // queue); none set: nothing is queued.
    void SetBouncerQueue(std::function<bool(std::optional<Bouncer>)> queue) {
        queueBouncer_ = std::move(queue);
    }

    // How reports, excerpts and the quarantine folder are opened (orvel:
    // the desktop's program for each); none set: they are not opened.
    void SetFileOpener(FileOpener open) { openFile_ = std::move(open); }
    void OpenFile(const std::string& path) const {
        if (openFile_) openFile_(path);
    }
    // The settings of a report built now: the quarantine folder, the first
    // account's full address, the local time of the session's clock.
    ReportSetup ReportSetupNow() const;

    // The exit. While a check or deletion runs it only brings the delivery
    // window forward (deferred): nothing is saved from inside a run. Then,
    // for orvel only (orvel-check saves nothing): the deletion report and
    // the bouncing report when their options are ticked, the accounts, the
    // settings, the bouncing settings and the personal lists are saved,
    // each step whatever became of the ones before it, and the messages
    // marked for bouncing are queued and sent.
    ExitReport Exit();

  private:
    // Writes one report at exit; false (and the reason kept) when it could not.
    bool WriteExitReport(ReportKind kind, const StringList& rows, ExitReport& report);

    SessionKind kind_;
    SessionServices services_;
    SessionPaths paths_;
    std::unique_ptr<store::SettingsStore> store_;
    std::unique_ptr<config::PasswordVault> keyring_;
    config::Options options_;
    config::AccountBook accounts_;
    ListsModel lists_;
    AddressBooks addressBooks_;
    EmailClientBook emailClients_;
    std::unique_ptr<TemplateBook> templates_;
    std::unique_ptr<AnalysisBridge> analysis_;
    std::unique_ptr<TTavPOP> client_;
    std::unique_ptr<TavPopPort> pop_;
    std::unique_ptr<AccountBookPort> accountsPort_;
    BouncePort* bounce_ = nullptr;
    FileOpener openFile_;
    std::function<bool(std::optional<Bouncer>)> queueBouncer_;
    std::unique_ptr<BouncingCenter> bouncingCenter_;
    // Last: the cycle holds references to everything above.
    std::unique_ptr<CheckCycle> cycle_;
};

}  // namespace orvel
