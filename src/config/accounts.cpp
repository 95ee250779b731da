#include "config/accounts.hpp"

#include <algorithm>

#include "common/integer.hpp"
#include "common/text.hpp"
#include "config/account_password.hpp"
#include "config/options.hpp"
#include "config/store_layout.hpp"

namespace orvel::config {

using store::Key;
using store::Root;
using store::SettingsStore;

std::optional<bool> ReadCallClientText(std::string_view text) {
    // Empty is what a slot gets when nobody chose: don't call.
    if (text.empty()) return false;
    if (EqualsNoCase(text, "True")) return true;
    if (EqualsNoCase(text, "False")) return false;
    const std::optional<std::int64_t> n =
        ParseInteger<std::int64_t>(text, {.minus = true, .plus = true});
    if (!n) return std::nullopt;
    return *n != 0;
}

bool Account::CallClient() const { return ReadCallClientText(email_called).value_or(false); }

AccountBook::AccountBook() : profile_box(kStandardProfile) {}

void AccountBook::Changed(AccountsPart part) const {
    observer_.Notify([&](AccountsObserver& o) { o.AccountsChanged(part); });
}

Account* AccountBook::FindAccount(int number) {
    for (Account& a : accounts)
        if (a.number == number) return &a;
    return nullptr;
}

const Account* AccountBook::FindAccount(int number) const {
    return const_cast<AccountBook*>(this)->FindAccount(number);
}

void AccountBook::FormIntoAccount(int tab) {
    Account* a = FindAccount(tab + 1);
    if (!a) return;  // a tab without an account stores nothing
    a->full_address = form.full_address;
    a->post_office = form.post_office;
    a->user = form.user;
    a->password = form.password;
    a->emailer = form.emailer;
    a->email_called = form.call_client ? "-1" : "0";
    a->security = form.security;
    Changed(AccountsPart::Table);
}

// After a save from the form the entries show only the address; choosing or
// creating a profile brings the "#" + number back.
void AccountBook::RelabelProfileChecks() {
    for (std::size_t i = 0; i < profile_checks.size() && i < accounts.size(); ++i)
        profile_checks[i].label = " [" + accounts[i].full_address + "]";
    Changed(AccountsPart::Profiles);
}

bool AccountBook::OfferToKeepEdits(Prompt& prompt) {
    if (!edited) return false;
    // Unattended, keeping is the answer that loses nothing.
    const bool keep = prompt.AskYesNo(kSaveEditedQuestion, {}, Answer::Yes);
    if (keep) {
        FormIntoAccount(shown_tab);
        RelabelProfileChecks();
    }
    edited = false;
    Changed(AccountsPart::Form);
    return keep;
}

void AccountBook::ShowAccount(int tab, Prompt& prompt) {
    OfferToKeepEdits(prompt);
    edited = false;
    shown_tab = tab;
    const Account* a = FindAccount(tab + 1);
    if (!a) {
        form = AccountForm{};
        Changed(AccountsPart::Form);
        return;
    }
    // A call-client text that cannot be read only means "don't call": the
    // account itself is whole and must still be checked.
    form.full_address = a->full_address;
    form.post_office = a->post_office;
    form.user = a->user;
    form.password = a->password;
    form.emailer = a->emailer;
    form.call_client = a->CallClient();
    form.security = a->security;
    Changed(AccountsPart::Form);
}

void AccountBook::EditForm(const AccountForm& changed) {
    if (changed == form) return;
    form = changed;
    edited = true;
    Changed(AccountsPart::Form);
}

void AccountBook::MarkEdited() {
    if (edited) return;
    edited = true;
    Changed(AccountsPart::Form);
}

bool AccountBook::SetAccount(const Account& account) {
    Account* slot = FindAccount(account.number);
    if (!slot) return false;
    *slot = account;
    Changed(AccountsPart::Table);
    return true;
}

bool AccountBook::FreeAccount(int number) {
    const Account* slot = FindAccount(number);
    if (!slot) return false;
    Account freed;
    freed.number = number;
    freed.email_called = "0";
    freed.password_location = slot->password_location;
    freed.in_vault = slot->in_vault;
    return SetAccount(freed);
}

void AccountBook::SaveShownAccount(int tab) {
    edited = false;
    FormIntoAccount(tab);
    RelabelProfileChecks();
}

namespace {

std::string SlotName(int number) { return "#" + std::to_string(number); }

// Reads one slot into `a`; false on a read failure that ends the load.
bool ReadSlot(SettingsStore& store, Key slot, Account& a, PasswordVault* vault) {
    const std::pair<const char*, std::string*> texts[] = {
        {"Full Address", &a.full_address},
        {"Post Office", &a.post_office},
        {"User", &a.user},
    };
    for (const auto& [name, field] : texts) {
        auto v = store.ReadString(slot, name);
        if (!v) return false;
        *field = std::move(*v);
    }
    if (!ReadAccountPassword(store, slot, a, vault)) return false;
    auto emailer = store.ReadString(slot, "Emailer");
    if (!emailer) return false;
    a.emailer = std::move(*emailer);
    // Absent in the slots of older programs and the wizard: the default
    // rule. One of another kind reads the same way, as the default rule
    // never lets a password out in clear to another machine.
    a.security = store.ReadString(slot, "Connection Security").value_or("");
    // A slot the wizard filled holds only address, server and user: a missing
    // "Email Called" is "don't call", a missing "Checked" is "not included",
    // and the accounts after it still load.
    if (!store.GetValue(slot, "Email Called")) {
        a.email_called = "0";
    } else {
        auto v = store.ReadString(slot, "Email Called");
        if (!v) return false;
        a.email_called = std::move(*v);
    }
    if (!store.GetValue(slot, "Checked")) {
        a.included = false;
        return true;
    }
    const auto checked = store.ReadBool(slot, "Checked");
    if (!checked) return false;
    a.included = *checked;
    return true;
}

// Steps 1 to 4 of the load; false at the first read failure.
bool ReadAccountsAndProfiles(SettingsStore& store, AccountBook& book) {
    const auto accounts = store.OpenKey(Root::CurrentUser, kAccountsKey, true);
    if (!accounts) return false;
    // One subkey is "Profiles"; the rest are the slots.
    const int count = static_cast<int>(store.SubKeyNames(*accounts).size()) - 1;
    const int n = std::clamp(count, 0, kAccountSlots);
    for (int i = 1; i <= n; ++i) {
        book.accounts.push_back(Account{});
        Account& a = book.accounts.back();
        a.number = i;
        const auto slot = store.OpenSubKey(*accounts, SlotName(i), true);
        if (!slot) continue;
        if (!ReadSlot(store, *slot, a, book.vault)) {
            a.included = false;
            book.unreadable_slot = i;
            return false;
        }
    }
    const auto profiles = store.OpenKey(Root::CurrentUser, kProfilesKey, true);
    if (!profiles) return false;
    std::vector<std::string> names;
    for (const auto& v : store.Values(*profiles))
        if (!v.name.empty()) names.push_back(v.name);
    const auto settings = store.OpenKey(Root::CurrentUser, kSettingsKey, true);
    if (!settings) return false;
    const auto current = store.ReadString(*settings, "Current Account");
    if (!current) return false;
    book.profiles = std::move(names);
    // Without a stored name the box keeps its initial text, so the first
    // profile saved gets a real name and not the key's nameless value.
    if (!current->empty()) book.profile_box = *current;
    return true;
}

}  // namespace

bool PrepareAccountSlots(SettingsStore& store) {
    SettingsStore::Batch batch(store);
    const auto accounts = store.OpenKey(Root::CurrentUser, kAccountsKey, true);
    if (!batch.Ok() || !accounts) return false;
    for (int i = 1; i <= kAccountSlots; ++i) {
        const auto slot = store.OpenSubKey(*accounts, SlotName(i), true);
        if (!slot) return false;
        for (const char* name : {"Full Address", "Post Office", "User", "Password", "Emailer"})
            if (!store.GetValue(*slot, name) && !store.WriteString(*slot, name, "")) return false;
        if (!store.GetValue(*slot, "Checked") && !store.WriteBool(*slot, "Checked", false))
            return false;
        if (!store.GetValue(*slot, "Email Called") &&
            !store.WriteString(*slot, "Email Called", "0"))
            return false;
    }
    if (!store.OpenSubKey(*accounts, "Profiles", true)) return false;
    return batch.Commit();
}

bool GetAccoundata(SettingsStore& store, AccountBook& book, Prompt& prompt) {
    // No installer fills the store on this system; the first start does it.
    PrepareAccountSlots(store);
    bool complete = false;
    {
        const SettingsStore::Reading reading(store);
        complete = ReadAccountsAndProfiles(store, book);
    }
    book.Changed(AccountsPart::Table);
    book.Changed(AccountsPart::Profiles);
    book.ShowAccount(0, prompt);
    book.ApplyProfileInForce(store);  // a failure here is of no consequence at start
    return complete;
}

namespace {

// Writes the accounts for which `chosen` is true, as one transaction.
template <typename Chosen>
bool SaveAccounts(SettingsStore& store, const AccountBook& book, Chosen chosen) {
    std::vector<std::pair<int, PasswordPlacement>> placed;
    bool ok = true;
    {
        SettingsStore::Batch batch(store);
        const auto accounts = store.OpenKey(Root::CurrentUser, kAccountsKey, true);
        if (!batch.Ok() || !accounts) return false;
        for (const Account& a : book.accounts) {
            if (!chosen(a)) continue;
            const auto slot = store.OpenSubKey(*accounts, SlotName(a.number), true);
            if (!slot) continue;
            PasswordPlacement p = PlacePassword(a, book.vault);
            ok = store.WriteString(*slot, "Full Address", a.full_address) &&
                 store.WriteString(*slot, "Post Office", a.post_office) &&
                 store.WriteString(*slot, "User", a.user) &&
                 store.WriteString(*slot, "Password", p.stored) &&
                 store.WriteString(*slot, "Emailer", a.emailer) &&
                 store.WriteBool(*slot, "Checked", a.included) &&
                 store.WriteString(*slot, "Email Called", a.email_called) &&
                 store.WriteString(*slot, "Connection Security", a.security) &&
                 store.WriteString(*slot, "Password Location", p.location);
            if (!ok) break;  // the slots written so far stay, as in a registry
            placed.emplace_back(a.number, std::move(p));
        }
        if (!batch.Commit()) return false;
    }
    // Only now that the store names the new places may the old ones go.
    for (const auto& [number, p] : placed) TidyVault(p, number, book.vault);
    return ok;
}

}  // namespace

bool SaveAccountdata(SettingsStore& store, const AccountBook& book) {
    return SaveAccounts(store, book, [](const Account&) { return true; });
}

bool SaveOneAccount(SettingsStore& store, const AccountBook& book, int number) {
    if (!book.FindAccount(number)) return false;
    return SaveAccounts(store, book, [number](const Account& a) { return a.number == number; });
}

}  // namespace orvel::config
