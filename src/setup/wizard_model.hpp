// The setup wizard's state and rules, without a window: its pages in their
// sequence, the buttons' rules, the fields of every page, and the save that
// "&Finish" starts.
//
// The wizard collects the key (primary) account, the imported accounts the
// user ticks, alphabet groups, topics, filter options, extra override-protect
// entries, the SMTP server and the delivery mode, and writes them in one go.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/sorted_list.hpp"
#include "common/text.hpp"
#include "setup/account_import.hpp"

namespace orvel {

class Prompt;

namespace store {
class SettingsStore;
}

namespace setup {

enum class WizardPage {
    Import,
    KeyAccount,
    MoreAccounts,
    Alphabets,
    Topics,
    FilterOptions,
    Philosophy,
    ProtectAnywhere,
    Overtect,
    Smtp,
    Delivery,
    Final,
};

// The help text shown above a page ("" for the two pages without one).
const char* PageHint(WizardPage page);

// The sample texts the fields show while they are empty. They are never
// values: a field left at its sample saves as empty.
inline constexpr const char* kSampleAddress = "john.smith@example.com";
inline constexpr const char* kSampleServer =
    "pop.example.com or maybe 123.123.123.123 (IP address)";
inline constexpr const char* kSampleSmtpServer =
    "smtp.example.com or maybe 123.123.123.123 (IP address)";
inline constexpr const char* kSampleUser = "My_email_account";
inline constexpr const char* kSamplePassword = "My_password, please fill in!";
inline constexpr const char* kSampleOvertectText =
    "To add a word/expression, input it here and press the button to my right...";

// The texts of the closing questions and messages.
inline constexpr const char* kSaveQuestion = "Save your personal settings?";
inline constexpr const char* kRunQuestion = "Run Brennix' Orvel Guard now?";
inline constexpr const char* kImportFailedMessage =
    "ORVELWIZ encountered errors retrieving your account\r"
    "data. You may have to set them up manually...";
inline constexpr const char* kSaveFailedMessage =
    "ORVELWIZ encountered errors saving your account\r"
    "data. You may have to set them up manually later...";
// The maker's page with a worked example of the analysis.
inline constexpr const char* kTipsPage = "https://www.orvelguard.example/tipsntricks.htm";

// The key-account page.
struct KeyAccount {
    std::string address;
    std::string server;
    std::string user;
    std::string password;
    std::string emailer;   // the client box text
    std::string security;  // carried from an imported row; "" is the default rule
};

class WizardModel {
  public:
    // `imported`: what the import found; `clients`: the names of the client
    // box, of which the first is chosen.
    WizardModel(ImportResult imported, StringList clients);

    // Navigation.
    const std::vector<WizardPage>& Sequence() const { return sequence_; }
    WizardPage Current() const { return sequence_[current_]; }
    std::size_t CurrentIndex() const { return current_; }
    bool PreviousEnabled() const { return current_ > 0; }
    bool NextEnabled() const { return current_ + 1 < sequence_.size(); }
    const char* Hint() const { return PageHint(Current()); }
    // 1 for the first picture, 2 on the general-philosophy page.
    int Picture() const { return Current() == WizardPage::Philosophy ? 2 : 1; }
    // "&Next >>": the next page, then the first ticked import row into the
    // key account and the POP server into the SMTP field (unless the user
    // typed there).
    void Next();
    // "<< &Previous": the page before, without the copies.
    void Previous();

    // The import list.
    const std::vector<ImportedAccount>& Rows() const { return rows_; }
    void SetTicked(std::size_t row, bool ticked);
    bool ImportFailed() const { return importFailed_; }

    // The key-account page.
    KeyAccount key;
    const StringList& Clients() const { return clients_; }

    // The SMTP page. SetSmtp is the user's typing: from then on the field
    // keeps what was typed, and an emptied field follows the POP server again.
    const std::string& Smtp() const { return smtp_; }
    void SetSmtp(std::string text);

    // The delivery page: true for "Incremental".
    bool incremental = true;

    // Check lists, in the item order of the options pages.
    std::vector<bool> alphabets;
    std::vector<bool> topics;
    std::vector<bool> filterOptions;

    // The wizard's override-protect list (sorted, no duplicates by A-Z case).
    const StringList& Overtect() const { return overtect_.Lines(); }
    // "+": false when the text is empty, a sample, or already listed.
    bool AddOvertect(std::string_view text);
    // The Delete key on an entry.
    void RemoveOvertect(std::size_t index);

    // "&Finish" (or any close): asks to save, saves, asks to run orvel and
    // calls `startOrvel` on Yes (a text it returns is a failure to tell).
    void Close(Prompt& prompt, store::SettingsStore* store, const std::string& programFolder,
               const std::function<std::string()>& startOrvel);

    // The save: the store in one transaction (the Bouncing values, slot "#1",
    // the other ticked accounts, Topics, "Alphabet Groups") and the
    // override-protect entries that orvel's list lacks into the merge file
    // "AddTect.orvel" of `programFolder`. False when anything failed: then
    // neither the store nor the folder has changed.
    bool Save(store::SettingsStore& store, const std::string& programFolder) const;

  private:
    std::vector<WizardPage> sequence_;
    std::size_t current_ = 0;
    std::vector<ImportedAccount> rows_;
    bool importFailed_ = false;
    StringList clients_;
    std::string smtp_;
    bool smtpTyped_ = false;
    SortedStringList overtect_;

    void CopyTickedRow();
};

}  // namespace setup
}  // namespace orvel
