/*
 * Holds the setup wizard's state without a window and writes it out. The constructor builds the
 * page sequence, with the Import page only when the import found rows. It also ticks every check
 * list except the last filter option and seeds the override-protect list. Next moves forward,
 * copies the first ticked import row into the key account and lets the SMTP field follow the POP
 * server. Save gathers the accounts and the new override-protect entries, writes the store in one
 * batch and the entries to a merge file, and undoes the merge file if the commit fails. Close asks
 * to save, then asks to run orvel.
 */
#include "setup/wizard_model.hpp"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "config/accounts.hpp"
#include "config/check_list.hpp"
#include "config/options.hpp"
#include "config/store_layout.hpp"
#include "lists/list_file.hpp"
#include "lists/lists.hpp"
#include "platform/prompt.hpp"
#include "platform/safe_file.hpp"
#include "store/settings_store.hpp"

namespace orvel::setup {

namespace {

// The override-protect list a new user starts with: newsletters of computing
// and news publishers, which spam words would otherwise catch.
constexpr const char* kStartingNewsletters[] = {
    "Linux Weekly Digest", "Open Source Courier",    "The Kernel Letter",
    "Daily Tech Brief",    "World News Review",      "Morning Headlines",
    "Gadget Bulletin",     "newsletter.example.org", "techdigest.example.net",
};

// A field still holding its sample (the window may put it in as text) has no value.
std::string Value(const std::string& field, const char* sample) {
    // The comparison is exact, so a sample with different case or spacing counts as a real value.
    return field == sample ? std::string() : field;
}

// Builds one account slot from imported or typed texts. Fields not set here keep config::Account's
// defaults. Save adds the password, emailer and inclusion for the key account only.
config::Account MakeAccount(int number, std::string address, std::string server, std::string user,
                            std::string security) {
    config::Account a;
    a.number = number;
    a.full_address = std::move(address);
    a.post_office = std::move(server);
    a.user = std::move(user);
    a.security = std::move(security);
    a.email_called = std::string(1, '0');  // "don't call the client"
    return a;
}

}  // namespace

// One hint per page. The final return covers a value outside the enum, since the switch has no
// default.
const char* PageHint(WizardPage page) {
    switch (page) {
        case WizardPage::Import:
            return "The Wizard has detected several email accounts on this machine... Please tick "
                   "the ones you'd like Orvel to monitor. Then click on the Next button...";
        case WizardPage::KeyAccount:
            return "This wizard will help you get ready to use Brennix' Orvel Guard! Please fill "
                   "in the various fields that are necessary for the program to operate...";
        case WizardPage::MoreAccounts:
            return "Brennix' Orvel handles 25 email accounts, not simultaneously, but in "
                   "succession... Each account has its main preferences, such as favorite "
                   "emailer, if and when to invoke it!";
        case WizardPage::Alphabets:
            return "The email explicitly formatted in the alphabets you've ticked will be "
                   "automatically marked for deletion.";
        case WizardPage::Topics:
            return "Please check/uncheck your personal selection of topics and filters.";
        case WizardPage::FilterOptions:
            return "Please check/uncheck your personal options, including the interactive mode.";
        case WizardPage::Philosophy:
        case WizardPage::ProtectAnywhere:
            return "";
        case WizardPage::Overtect:
            return "Add or delete words and expression from this page. You can always add more "
                   "words from within Orvel, by pressing ALT-L";
        case WizardPage::Smtp:
            return "Brennix' Orvel can send spammers decoy messages pretending that your email "
                   "accounts don't exist. Therefore it needs your Send-Message data to dispatch "
                   "such messages...";
        case WizardPage::Delivery:
            return "Receive only the newer messages and sort through them once (INCREMENTAL), or "
                   "receive all the messages left on the server every time you connect "
                   "(COMPLETE).";
        case WizardPage::Final:
            return "Brennix' Orvel offers a variety of options. Use the menu bar, the shortcuts, "
                   "the buttons or the left bar to discover all of them...";
    }
    return "";
}

// Only rows are moved out of `imported`. Its failure flag and mailtoEntries are still read
// afterwards.
WizardModel::WizardModel(ImportResult imported, StringList clients)
    : rows_(std::move(imported.rows)),
      importFailed_(imported.failed),
      clients_(std::move(clients)) {
    // Each check list is sized from its item table, so index i matches item i when Save writes
    // them.
    alphabets.assign(std::size(config::kAlphabetGroupItems), true);
    topics.assign(std::size(config::kTopicItems), true);
    filterOptions.assign(std::size(config::kFilterOptionItems), true);
    // Suspicious mail is asked about, not marked for deletion, until the
    // user trusts the filter.
    filterOptions.back() = false;
    // The Import page leads only when the import found rows. Without it the wizard opens on the
    // key account, so index 0 names a different page in the two cases.
    if (!rows_.empty()) sequence_.push_back(WizardPage::Import);
    for (WizardPage p : {WizardPage::KeyAccount, WizardPage::MoreAccounts, WizardPage::Alphabets,
                         WizardPage::Topics, WizardPage::FilterOptions, WizardPage::Philosophy,
                         WizardPage::ProtectAnywhere, WizardPage::Overtect, WizardPage::Smtp,
                         WizardPage::Delivery, WizardPage::Final})
        sequence_.push_back(p);
    // The first client name becomes the default emailer; with no clients the field stays empty.
    if (!clients_.empty()) key.emailer = clients_.front();
    // Newsletters go in before the imported mailto entries. The sorted list drops any text already
    // present, case ignored.
    for (const char* name : kStartingNewsletters) overtect_.Add(name);
    for (const std::string& entry : imported.mailtoEntries) overtect_.Add(entry);
}

void WizardModel::Next() {
    // The copy and the SMTP update below run even on the last page, where the index does not move.
    if (NextEnabled()) ++current_;
    // While a row stays ticked, each Next sets the key account's address, server, user and
    // security back to that row's values.
    CopyTickedRow();
    // The SMTP field follows the POP server until the user types a non-empty text. Typing and then
    // clearing the field makes it follow again. Example: key.server "pop.a.net" gives smtp_
    // "pop.a.net" until SetSmtp("mail.a.net").
    if (!smtpTyped_ || smtp_.empty()) smtp_ = key.server;
}

void WizardModel::Previous() {
    // Only moves; nothing is copied.
    if (PreviousEnabled()) --current_;
}

void WizardModel::CopyTickedRow() {
    // Only the first ticked row in list order becomes the key account. Later ticked rows become
    // extra accounts in Save.
    const auto row =
        std::find_if(rows_.begin(), rows_.end(), [](const ImportedAccount& r) { return r.ticked; });
    // With no row ticked, the key page keeps what the user typed.
    if (row == rows_.end()) return;
    key.address = row->address;
    key.server = row->server;
    key.user = row->user;
    key.security = row->security;
}

void WizardModel::SetTicked(std::size_t row, bool ticked) {
    // A row index past the end is ignored.
    if (row < rows_.size()) rows_[row].ticked = ticked;
}

void WizardModel::SetSmtp(std::string text) {
    smtp_ = std::move(text);
    smtpTyped_ = true;
}

bool WizardModel::AddOvertect(std::string_view text) {
    // Rejects empty text and the sample. A negative result from Add (a text already listed) turns
    // into false.
    if (text.empty() || text == kSampleOvertectText) return false;
    return overtect_.Add(text) >= 0;
}

void WizardModel::RemoveOvertect(std::size_t index) {
    // An index past the end is ignored.
    if (index < overtect_.Count()) overtect_.Delete(index);
}

bool WizardModel::Save(store::SettingsStore& store, const std::string& programFolder) const {
    using store::Root;
    // The accounts: the key account in slot "#1", then each ticked row that
    // is not the key account again. A slot gets all its values, so nothing
    // of an account that held it before stays with the new one. A key page
    // left empty (a second run, to change the filters) keeps the account
    // slot "#1" holds instead of blanking it.
    config::AccountBook book;
    // Sample texts become empty values. Security has no sample and is carried as it is.
    config::Account first =
        MakeAccount(1, Value(key.address, kSampleAddress), Value(key.server, kSampleServer),
                    Value(key.user, kSampleUser), key.security);
    first.password = Value(key.password, kSamplePassword);
    first.emailer = key.emailer;
    first.included = true;
    const std::string keyAddress = first.full_address;
    // When first.Free() is true, the book gets no entry for slot #1, and imported rows still start
    // at number 2.
    if (!first.Free()) book.accounts.push_back(std::move(first));
    // n counts slots from the key account's 1, whether or not that account was pushed. Example:
    // with kAccountSlots at 3, two ticked rows get #2 and #3, and a third ends the loop.
    int n = 1;
    for (const ImportedAccount& row : rows_) {
        // A ticked row with the key's address would take a second slot for the same account. The
        // comparison is exact, case included.
        if (!row.ticked || row.address == keyAddress) continue;
        if (++n > config::kAccountSlots) break;
        book.accounts.push_back(MakeAccount(n, row.address, row.server, row.user, row.security));
    }

    // The override-protect entries orvel lacks, added to a merge file that
    // orvel takes in at its next start, so a running orvel's exit cannot
    // overwrite them.
    const std::string addTect = ResolveListFile(programFolder, kAddTectFile);
    StringList pending;
    // hadPending lets a failed commit either restore the old merge file or remove the new one.
    const bool hadPending = ReadListFile(addTect, pending);
    StringList known;
    // Whether this read succeeds is not checked; only what it leaves in `known` is used.
    ReadListFile(ResolveListFile(programFolder, PersonalListFileName(PersonalList::Overtect)),
                 known);
    // merged starts as the pending entries, so those are kept in their order and the wizard's new
    // ones are appended.
    StringList merged = pending;
    auto listed = [](const StringList& list, const std::string& e) {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::string& k) { return EqualsNoCase(k, e); });
    };
    // An entry goes in only when neither orvel's list nor merged already holds it, case ignored.
    for (const std::string& e : overtect_)
        if (!listed(known, e) && !listed(merged, e)) merged.push_back(e);

    // Every store write below belongs to this batch; returning before Commit discards them.
    store::SettingsStore::Batch batch(store);
    if (!batch.Ok()) return false;
    // The keys are opened with the create flag set, so a fresh store gets them.
    const auto bouncing = store.OpenKey(Root::CurrentUser, config::kBouncingKey, true);
    const auto topicsKey = store.OpenKey(Root::CurrentUser, config::kTopicsKey, true);
    const auto settings = store.OpenKey(Root::CurrentUser, config::kSettingsKey, true);
    // The chain stops at the first failed write. ok then stays false through the loops, which test
    // it before each write.
    bool ok = bouncing && topicsKey && settings &&
              store.WriteString(*bouncing, "SMTP Host", Value(smtp_, kSampleSmtpServer)) &&
              store.WriteBool(*bouncing, config::kDeliveryMethodValue, incremental) &&
              config::SaveAccountdata(store, book);
    // Topics and filter options share the Topics key, each item written as a bool under its item
    // text.
    for (std::size_t i = 0; ok && i < topics.size(); ++i)
        ok = store.WriteBool(*topicsKey, config::kTopicItems[i], topics[i]);
    for (std::size_t i = 0; ok && i < filterOptions.size(); ++i)
        ok = store.WriteBool(*topicsKey, config::kFilterOptionItems[i], filterOptions[i]);
    // Alphabet groups go in as one tick string, not one value per item.
    ok = ok && store.WriteString(*settings, "Alphabet Groups", config::MakeTickString(alphabets));
    if (!ok) return false;  // the batch rolls every write back
    // merged only grows from pending, so a size change means new entries. The file is written
    // after every store write succeeded but before Commit.
    const bool wroteMergeFile = merged.size() != pending.size();
    if (wroteMergeFile && !WriteListFile(addTect, merged)) return false;
    if (batch.Commit()) return true;
    // The store kept nothing, so the merge file goes back to what it was.
    if (wroteMergeFile) {
        std::error_code ec;
        // With an earlier file its old entries are written back; otherwise the new file is
        // removed.
        if (hadPending)
            WriteListFile(addTect, pending);
        else
            std::filesystem::remove(addTect, ec);
    }
    return false;
}

// The save question defaults to Yes. The run question is asked whether or not the save worked. A
// null store counts as a failed save.
void WizardModel::Close(Prompt& prompt, store::SettingsStore* store,
                        const std::string& programFolder,
                        const std::function<std::string()>& startOrvel) {
    if (prompt.AskYesNo(kSaveQuestion, {}, Answer::Yes)) {
        if (!store || !Save(*store, programFolder)) {
            std::string why = kSaveFailedMessage;
            // The store's own error text is added when there is one, after blank lines (\r\r).
            if (store && !store->LastError().empty()) why.append("\r\r").append(store->LastError());
            why.append("\r\rNothing was saved.");
            prompt.Message(why);
        }
    }
    if (prompt.AskYesNo(kRunQuestion)) {
        // Without a startOrvel callback, the answer Yes does nothing and shows no message.
        const std::string failure = startOrvel ? startOrvel() : std::string();
        if (!failure.empty()) prompt.Message(failure);
    }
}

}  // namespace orvel::setup
