// The mail accounts (slots "#1" to "#25"), the account form that shows one
// of them, and the account profiles: named sets of accounts that take part
// in checks of "selected" accounts.
//
// The account table is read once at start (GetAccoundata) and written back
// at exit (SaveAccountdata); edits change only the table until then.
// Profiles are written to the store at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/observer_slot.hpp"
#include "config/password_vault.hpp"
#include "platform/prompt.hpp"
#include "store/settings_store.hpp"

namespace orvel::config {

struct Account {
    int number = 0;            // the slot, 1 to 25
    std::string full_address;  // "Full Address"
    std::string post_office;   // "Post Office": the POP3 server
    std::string user;          // "User"
    std::string password;      // plain here; in the store scrambled, or in the keyring
    std::string emailer;       // "Emailer": name of an e-mail client entry
    std::string email_called;  // "Email Called": "-1" (true) or "0" (false), as stored
    bool included = false;     // "Checked": takes part in checks of selected accounts
    // "Connection Security": "TLS", "STARTTLS", "None", or empty for the default rule.
    std::string security;

    // Where the password lives: "Password Location" is empty when "Password"
    // holds it (scrambled), kKeyringLocation when the keyring keeps it and
    // "Password" is empty.
    std::string password_location;
    // The store points at a keyring password that could not be read at load
    // (no keyring, locked, failing, or no entry): `password` is empty, and
    // saving keeps the reference so that the password is not lost.
    bool password_unreadable = false;
    // What the keyring gave at load; saving the account unchanged then
    // writes nothing to the keyring.
    std::optional<VaultEntry> in_vault;

    std::string Caption() const { return "#" + std::to_string(number); }
    // The call-client flag; false when the stored text cannot be read.
    bool CallClient() const;
    // The key of this account's password in a vault.
    VaultKey PasswordKey() const { return {number, full_address, post_office, user}; }
    // No address and no server: `account add` may take the slot.
    bool Free() const { return full_address.empty() && post_office.empty(); }
};

// Reads a call-client text: a non-zero number or "True" is true, a zero
// number, "False" or the empty text is false (the words in any letter case);
// any other text cannot be read.
std::optional<bool> ReadCallClientText(std::string_view text);

// The shared fields below the 25 account tabs.
struct AccountForm {
    std::string full_address;
    std::string post_office;
    std::string user;
    std::string password;
    std::string emailer;  // the e-mail client box text
    bool call_client = false;
    std::string security;  // the shown account's "Connection Security"

    bool operator==(const AccountForm&) const = default;
};

// One entry of the profile check list.
struct ProfileEntry {
    std::string label;
    bool ticked = false;
};

inline constexpr const char* kSaveEditedQuestion = "Save account as it has been edited?";
inline constexpr const char* kNewProfileCaption = "Orvel - New Profile";
inline constexpr const char* kNewProfilePrompt = "Please enter profile name";
inline constexpr const char* kProfileExistsMessage =
    "Profile already exists. Please choose a new name!";

// The connection security choices of the account form, in the order shown:
// the caption and the stored text.
struct SecurityChoice {
    const char* caption;
    const char* stored;
};
inline constexpr SecurityChoice kSecurityChoices[] = {
    {"Automatic", ""},
    {"TLS from the start (port 995)", "TLS"},
    {"STARTTLS", "STARTTLS"},
    {"None", "None"},
};
// Asked before "None" is chosen: it is the one choice that lets the password out in clear.
inline constexpr const char* kNoSecurityWarning =
    "Without encryption the password and every message travel as plain text, "
    "readable by anyone on the way to the server. Use no encryption for this account?";

// What of the account book changed.
enum class AccountsPart {
    Table,     // the accounts (their fields, their included flags)
    Form,      // the account form, or the tab it shows
    Profiles,  // the profile names, the profile box, the profile check list
};

// Told when the account book changes, so bound account pages refresh.
class AccountsObserver {
  public:
    virtual ~AccountsObserver() = default;
    virtual void AccountsChanged(AccountsPart part) = 0;
};

class AccountBook {
  public:
    AccountBook();

    void SetObserver(AccountsObserver* observer) { observer_.Set(observer); }
    // Tells the observer; the book's operations call it, and so does code
    // that edits the public fields directly.
    void Changed(AccountsPart part) const;

    // The account table: entry i is slot i + 1.
    std::vector<Account> accounts;
    // The slot whose read ended the load, 0 when every slot was read.
    int unreadable_slot = 0;

    // Where passwords are kept outside the store (the desktop's keyring);
    // null: in the store only. Set it before GetAccoundata; SaveAccountdata
    // uses it too. Not owned.
    PasswordVault* vault = nullptr;

    // Profiles: the stored names in store order; the first cannot be deleted.
    std::vector<std::string> profiles;
    std::string profile_box;       // text of the profile box
    std::string profile_in_force;  // empty until a profile has been applied
    std::vector<ProfileEntry> profile_checks;
    bool delete_profile_enabled = true;

    // The account form.
    AccountForm form;
    int shown_tab = 0;  // index of the tab last shown (tab i is "#" + (i + 1))
    bool edited = false;

    Account* FindAccount(int number);
    const Account* FindAccount(int number) const;
    // "Current Profile: " and the name of the profile in force.
    std::string ProfileCaption() const { return "Current Profile: " + profile_in_force; }

    // Shows the account of tab `tab` in the form, first offering to keep
    // edits of the account shown before.
    void ShowAccount(int tab, Prompt& prompt);
    // "Save Current Account Data Now!": the form into the account of `tab`.
    void SaveShownAccount(int tab);
    // The user changed the form: typed or pasted into a field, ticked the
    // box, chose a client or a connection security. The form takes
    // `changed` and is marked edited, whatever way the edit came; nothing
    // but a tab change, a save or a discarded question clears the mark, so
    // an account typed in is never dropped unasked. No mark when nothing
    // changed (a window refreshing its fields is no edit).
    void EditForm(const AccountForm& changed);
    // Marks the form edited without a change of its text.
    void MarkEdited();
    // When the form is edited, asks whether to keep the edits and, on Yes,
    // stores them into the account shown. The edited mark is cleared
    // either way. True when the edits were kept.
    bool OfferToKeepEdits(Prompt& prompt);

    // Includes the account of slot `number` in checks of selected accounts,
    // or leaves it out. Where the profile check list shows the account, this
    // is a tick of its entry (the profile is written to `store` at once).
    // False when the table has no such slot.
    bool SetIncluded(int number, bool included, store::SettingsStore* store);

    // Puts `account` into the slot of its number: a new account, or any of
    // its fields changed (its included flag among them). False when the
    // table has no such slot.
    bool SetAccount(const Account& account);
    // Empties the slot of `number` (the account is removed): its fields and
    // its included flag go; where its password was kept stays known, so the
    // save can tidy the keyring. False when the table has no such slot.
    bool FreeAccount(int number);

    // Applies the profile named by the profile box. False when the store
    // could not be read.
    bool ApplyProfileInForce(store::SettingsStore& store);
    // Chooses a profile from the profile menus and applies it.
    bool UseProfile(std::string_view name, store::SettingsStore& store);
    // Rebuilds the profile check list from a profile sequence and sets the
    // included flags of the accounts it covers.
    void InterpretProfileSeq(std::string_view sequence);
    // "New Profile". True when a profile was added (it is stored only when saved).
    bool NewProfile(Prompt& prompt);
    // "Save Profile": the check list as the profile named by the profile box.
    bool SaveProfile(store::SettingsStore& store);
    // A tick or untick of entry `index` of the profile check list: saved at once.
    bool TickProfileEntry(std::size_t index, bool ticked, store::SettingsStore& store);
    // "Delete Profile". False when the first profile is selected or the
    // store refused; the name leaves the list in the latter case too.
    bool DeleteProfile(store::SettingsStore& store);

  private:
    orvel::ObserverSlot<AccountsObserver> observer_;

    void FormIntoAccount(int tab);
    void RelabelProfileChecks();
    bool FirstProfileSelected() const;
};

// One item of a "Use Profile" menu.
struct ProfileMenuItem {
    std::string caption;   // the profile's name
    std::string shortcut;  // "Ctrl+F1" to "Ctrl+F9" for the first nine of "&File", else empty
    bool checked = false;  // the profile named by the profile box
};
enum class ProfileMenuPlace { FileMenu, TrayMenu };
// The items of "Use Profile..." ("&File") or "Use Profile" (tray menu), in
// profile list order.
std::vector<ProfileMenuItem> ProfileMenu(const AccountBook& book, ProfileMenuPlace place);

// Gives the store the content the programs expect before the first start:
// the 25 slot keys with their seven values, and the "Profiles" key. Only
// what is missing is added; nothing present is changed.
bool PrepareAccountSlots(store::SettingsStore& store);

// Loads the account table, the profile list and the profile in force. False
// when a value could not be read (the accounts read so far stay).
bool GetAccoundata(store::SettingsStore& store, AccountBook& book, Prompt& prompt);
// Writes every account of the table into its slot, as one transaction. With
// a vault, each password goes to the vault and the store keeps only the
// reference; a password the vault refuses stays scrambled in the store.
bool SaveAccountdata(store::SettingsStore& store, const AccountBook& book);
// The same for the one account of slot `number`; the other slots are not touched.
bool SaveOneAccount(store::SettingsStore& store, const AccountBook& book, int number);

}  // namespace orvel::config
