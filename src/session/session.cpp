/*
 * Builds a session's parts in the constructor, loads stored state in StartUp, builds the check
 * cycle in StartCycle and saves in Exit. The template book, analysis bridge, POP3 client, its port
 * and the account port are made over members declared before them, so those already exist. The
 * Bouncing Center reaches back into the session through lambdas capturing this. StartUp must run
 * before StartCycle, because the cycle is built over the loaded options, lists and accounts. Exit
 * touches cycle_ and bounce_ only when StartCycle has set them.
 */
#include "session/session.hpp"

#include <chrono>
#include <exception>

#include "config/autostart.hpp"
#include "config/exit_sequence.hpp"
#include "config/keyring.hpp"
#include "config/options_io.hpp"
#include "cycle/account_book_port.hpp"
#include "cycle/analysis_bridge.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/deletion_recovery.hpp"
#include "cycle/tav_pop_port.hpp"
#include "cycle/template_book.hpp"
#include "platform/mail_copies.hpp"
#include "platform/paths.hpp"

namespace orvel {

SessionPaths SessionPaths::User() {
    return {GetAppPath(), QuarantineFolder(), StorePath(), MailCopyFolder()};
}

Session::Session(SessionKind kind, SessionServices services, SessionPaths paths)
    : kind_(kind),
      services_(services),
      paths_(std::move(paths)),
      templates_(std::make_unique<TemplateBook>(paths_.appPath, options_)),
      analysis_(std::make_unique<AnalysisBridge>(options_, lists_, templates_.get())),
      client_(std::make_unique<TTavPOP>(&services_.pump, &services_.prompt)),
      pop_(std::make_unique<TavPopPort>(*client_)),
      accountsPort_(std::make_unique<AccountBookPort>(accounts_, services_.prompt)) {
    // The third port is left null. The lambdas read queueBouncer_, accounts_ and cycle_ only when
    // called, so a queue set later by SetBouncerQueue or a cycle built later is used. With no
    // queue set, queueing answers false.
    BouncingCenter::Ports ports{
        options_,
        *templates_,
        nullptr,
        [this](std::optional<Bouncer> b) { return queueBouncer_ && queueBouncer_(std::move(b)); },
        [this] { return accounts_.form.full_address; },
        [this] {
            // Does nothing until StartCycle has built a cycle.
            if (cycle_) cycle_->tlbtnClearMQEClick();
        },
        [this] { return std::chrono::system_clock::to_time_t(services_.clock.Now()); },
    };
    bouncingCenter_ =
        std::make_unique<BouncingCenter>(paths_.appPath, paths_.quarantineFolder, ports);
}

Session::~Session() = default;

TemplatesPort& Session::templates() { return *templates_; }

AnalysisBridge& Session::analysis() { return *analysis_; }

PopPort& Session::pop() { return *pop_; }

void Session::Getemailclientlist() {
    // Reads store_, so it belongs after StartUp. When the store could not be opened, a null store
    // is passed on.
    emailClients_.Build(store_.get(), FindMailtoApplications(ApplicationFolders()),
                        services_.prompt);
}

void Session::StartEmailClient() {
    emailClients_.StartChosen(accounts_.form.emailer, ProgramFilesFolder(store_.get()),
                              services_.prompt);
}

void Session::StartEmailClient(std::size_t index) {
    emailClients_.Start(index, ProgramFilesFolder(store_.get()), services_.prompt);
}

void Session::LoadAddressBooks() {
    const config::CheckList& ticks = options_.address_books;
    // Ticks 0 and 1 of the address-book check list choose which books load. The loaded addresses
    // then replace the verdict's address-book list.
    addressBooks_.LoadOutlook(ticks.Ticked(0), ticks.Ticked(1),
                              AddressBookPlaces::ForUser(store_.get()));
    analysis_->addressBook = addressBooks_.Addresses();
}

StartUpReport Session::StartUp(StartUpParts parts) {
    StartUpReport report;
    Prompt& prompt = services_.prompt;
    const bool desktop = kind_ == SessionKind::Desktop;

    // The autostart entry acts once, as a run-once entry does: the exit
    // writes it again while "Start with Windows" is ticked.
    if (desktop) config::RemoveAutostartEntry();
    // The mail client had the whole run to read the copies it was handed.
    if (desktop && !paths_.mailCopyFolder.empty()) RemoveMailCopies(paths_.mailCopyFolder);

    // Before anything reads the deletion log or the quarantine.
    report.settled = SettleInterruptedDeletions(paths_.appPath, paths_.quarantineFolder);

    // Only the desktop kind consumes the merge files; orvel-check leaves them in place.
    lists_.LoadAtStart(paths_.appPath, prompt, desktop ? MergeFiles::Consume : MergeFiles::Keep);
    lists_.CompleteAllLists();
    report.listProblems = lists_.LoadProblems();

    // A failed open leaves store_ null and puts the reason in report.storeError. The settings, the
    // bouncing settings and the stored accounts are then skipped, and options_ keeps its initial
    // values.
    store_ = store::SettingsStore::Open(paths_.storePath, &report.storeError);
    report.storeOpened = store_ != nullptr;
    if (store_) {
        if (desktop)
            config::LoadTopics(*store_, options_, prompt);
        else
            config::LoadTopicsForCommandLine(*store_, options_, prompt);
        config::GetBouncingdata(*store_, options_);
    }
    // After the bouncing settings, whose template names it keeps. Only orvel
    // tells a missing template list: orvel-check bounces with what it finds.
    if (desktop)
        templates_->LoadTemplates(prompt);
    else
        templates_->LoadTemplates();
    // Comes after the settings, since the option that decides it is read from the store.
    if (options_.settings.load_contacts_on_start) LoadAddressBooks();

    if (parts.accounts) {
        // Passwords that orvel or `orvel-check account` put into the keyring.
        keyring_ = config::OpenDesktopKeyring(&report.keyringError);
        // The account book gets a raw pointer to the keyring, or null when none answered. keyring_
        // therefore has to outlive the book's use of it.
        accounts_.vault = keyring_.get();
        if (store_) config::GetAccoundata(*store_, accounts_, prompt);
        const int count = static_cast<int>(accounts_.accounts.size());
        // Example: with three accounts, index 2 becomes the shown account. With none, nothing is
        // shown.
        if (desktop && options_.settings.start_immediately && count > 0)
            accounts_.ShowAccount(count - 1, prompt);
    }
    // The "List Center" counters show the counts from here on.
    lists_.UpdateListNbs();
    return report;
}

CheckCycle& Session::StartCycle(CycleViews views, BouncePort& bounce) {
    // Any earlier cycle is destroyed before the new one is made, so a second StartCycle replaces
    // the first.
    cycle_.reset();
    bounce_ = &bounce;
    cycle_ = std::make_unique<CheckCycle>(
        CheckCycle::Ports{options_, *accountsPort_, *analysis_, *pop_, *templates_, bounce,
                          services_.prompt, views, services_.clock, services_.pump},
        CycleFolders{paths_.appPath, paths_.quarantineFolder, {}});
    cycle_->CreateAllMsgLists();
    bouncingCenter_->BindStatus(&views.status);
    return *cycle_;
}

void Session::StartUpActions() {
    // Does nothing before StartCycle.
    if (!cycle_) return;
    cycle_->QuarantineCountCheck();
    cycle_->StartTimerAtStartUp();
}

ReportSetup Session::ReportSetupNow() const {
    // With no accounts, the report's account is an empty string.
    const std::string account =
        accounts_.accounts.empty() ? std::string() : accounts_.accounts.front().full_address;
    return ReportSetup::At(paths_.quarantineFolder, account,
                           std::chrono::system_clock::to_time_t(services_.clock.Now()));
}

bool Session::WriteExitReport(ReportKind kind, const StringList& rows, ExitReport& report) {
    const ReportOutcome outcome = WriteReport(kind, rows, ReportSetupNow(), openFile_);
    // Only a failure's error is kept; a success adds nothing to the report.
    if (outcome.Failed()) report.reportErrors.push_back(outcome.error);
    return !outcome.Failed();
}

ExitReport Session::Exit() {
    ExitReport report;
    // Tested before the kind, so orvel-check also defers while a run is under way.
    if (cycle_ && (cycle_->busy() || cycle_->deleting())) {
        cycle_->ShowDelivery();
        report.deferred = true;
        return report;
    }
    // orvel-check returns an empty report here, which Saved() counts as saved.
    if (kind_ != SessionKind::Desktop) return report;
    // An account typed in and not saved yet is the user's to keep or drop.
    accounts_.OfferToKeepEdits(services_.prompt);
    if (store_) {
        config::ExitHooks hooks;
        // The rows are handed over (and released) whether or not the report is due.
        hooks.write_deletion_report = [this, &report] {
            // Without a cycle the hook hands over an empty row list, and the bouncing hook does
            // the same without a bounce port.
            return WriteExitReport(ReportKind::Deletion,
                                   cycle_ ? cycle_->TakeDeletionReportRows() : StringList{},
                                   report);
        };
        hooks.write_bouncing_report = [this, &report] {
            return WriteExitReport(ReportKind::Bouncing,
                                   bounce_ ? bounce_->TakeReportRows() : StringList{}, report);
        };
        hooks.save_personal_lists = [this] { return lists_.SaveAtExit(paths_.appPath); };
        config::SaveAllAndEverything(*store_, options_, accounts_, hooks, &report.failedSteps);
    } else {
        // Without a store nothing is saved and one failed step is reported. The bounce queue below
        // is still sent.
        report.failedSteps.push_back("settings store");
    }
    // Runs whether or not the saving steps succeeded.
    if (bounce_) {
        // The messages are still held here: they are released with the cycle.
        try {
            bounce_->DispatchBouncers();
            // A failed send closes the connection. An exception from dispatching or sending also
            // closes it and becomes a failed step instead of leaving the exit.
            if (!bounce_->SendQueue()) bounce_->CloseConnection();
        } catch (const std::exception&) {
            bounce_->CloseConnection();
            report.failedSteps.push_back("bounce queue");
        }
    }
    return report;
}

}  // namespace orvel
