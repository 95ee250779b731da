// orvel-check account: the mail accounts from the command line.
//
//   account list                      the slots in use (never a password)
//   account add --address A --server S --user U [FIELDS]
//   account set N [--address A] [--server S] [--user U] [FIELDS] [--password]
//   account remove N                  empties slot N
//   account test N                    logs in, counts the messages, says
//                                     whether the connection is encrypted
//
// Accounts are read and written by the same functions orvel uses at start
// and exit, so the program sees them as if they had been typed in its form.
// Passwords go to the desktop's keyring where one answers, else scrambled
// into the store; they are read from the terminal without echo or from
// standard input, never from the command line.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/password_input.hpp"
#include "common/integer.hpp"
#include "common/text.hpp"
#include "config/accounts.hpp"
#include "config/check_list.hpp"
#include "config/keyring.hpp"
#include "config/store_layout.hpp"
#include "cycle/account_book_port.hpp"
#include "cycle/account_test.hpp"
#include "platform/scripted_prompt.hpp"
#include "pop3/pop3_text.hpp"
#include "pop3/pop_security.hpp"
#include "store/settings_store.hpp"

namespace orvel::cli {

namespace {

using config::Account;
using config::AccountBook;
using store::SettingsStore;

constexpr const char* kUsage =
    "usage: orvel-check account list\n"
    "       orvel-check account add --address ADDRESS --server SERVER --user USER [FIELDS]\n"
    "       orvel-check account set N [--address ADDRESS] [--server SERVER] [--user USER]\n"
    "                                 [FIELDS] [--password]\n"
    "       orvel-check account remove N\n"
    "       orvel-check account test N\n"
    "  SERVER  host, host:port or [IPv6 address]:port (port 995 is TLS from the start)\n"
    "  FIELDS  --security tls|starttls|none|auto  --client NAME  --call-client yes|no\n"
    "          --ticked | --unticked  --password-stdin\n"
    "  add always asks for the password; set asks with --password. It is read on the\n"
    "  terminal without echo, or from the first line of standard input when that is\n"
    "  not a terminal or with --password-stdin; never from the command line.\n";

int Usage(const std::string& problem) {
    std::cerr << "orvel-check account: " << problem << "\n" << kUsage;
    return 2;
}

int Fail(const std::string& text) {
    std::cerr << "orvel-check account: " << text << "\n";
    return 1;
}

// ---- The command line

// What `add` and `set` were told to change; unset fields stay as they are.
struct Changes {
    std::optional<std::string> address, server, user, client, security;
    std::optional<bool> ticked, callClient;
    bool askPassword = false;
    bool passwordStdin = false;
};

std::optional<std::string> SecurityText(const std::string& word) {
    if (EqualsNoCase(word, "auto")) return std::string();
    const auto s = ParsePopSecurity(word);
    if (!s || *s == PopSecurity::Auto) return std::nullopt;
    return PopSecurityName(*s);
}

// Why a server text cannot be used, or empty when it can.
std::string ServerProblem(const std::string& text) {
    if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos)
        return "a server is a host name or address without blanks";
    std::string portText;
    if (text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close == 1) return "an IPv6 address reads [ADDRESS]:PORT";
        const std::string rest = text.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return "an IPv6 address reads [ADDRESS]:PORT";
        if (!rest.empty())
            portText = rest.substr(1);
        else
            return {};
    } else {
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) return {};
        if (text.find(':', colon + 1) != std::string::npos)
            return "write an IPv6 address in brackets: [ADDRESS]:PORT";
        if (colon == 0) return "the server has no host name";
        portText = text.substr(colon + 1);
    }
    if (PortNumber(portText, 0) == 0 || portText != Trim(portText))
        return "the port is a number from 1 to 65535";
    return {};
}

std::optional<bool> YesNo(const std::string& word) {
    if (EqualsNoCase(word, "yes")) return true;
    if (EqualsNoCase(word, "no")) return false;
    return std::nullopt;
}

// Parses the options after the verb (and the slot number). Empty on success,
// else the usage problem, which names the word at fault.
std::string ParseChanges(const std::vector<std::string>& a, std::size_t from, Changes& c) {
    for (std::size_t i = from; i < a.size(); ++i) {
        const std::string& w = a[i];
        if (StartsWithNoCase(w, "--password=") || StartsWithNoCase(w, "--password-stdin="))
            return "a password is never taken from the command line: use --password or "
                   "--password-stdin and give it when asked";
        if (w == "--ticked" || w == "--unticked") {
            c.ticked = w == "--ticked";
            continue;
        }
        if (w == "--password") {
            c.askPassword = true;
            continue;
        }
        if (w == "--password-stdin") {
            c.askPassword = c.passwordStdin = true;
            continue;
        }
        std::optional<std::string>* field = nullptr;
        if (w == "--address")
            field = &c.address;
        else if (w == "--server")
            field = &c.server;
        else if (w == "--user")
            field = &c.user;
        else if (w == "--client")
            field = &c.client;
        else if (w == "--security")
            field = &c.security;
        else if (w != "--call-client") {
            // After --password the stray word may well be the password itself.
            if (i > from && (a[i - 1] == "--password" || a[i - 1] == "--password-stdin"))
                return "unexpected word after " + a[i - 1] +
                       " (a password is never taken from the command line; it is asked for)";
            return "unknown word '" + w + "'";
        }
        if (i + 1 >= a.size()) return w + " needs a value";
        const std::string& v = a[++i];
        if (w == "--call-client") {
            c.callClient = YesNo(v);
            if (!c.callClient) return "--call-client takes yes or no, not '" + v + "'";
            continue;
        }
        if (w == "--security") {
            const auto s = SecurityText(v);
            if (!s) return "--security takes tls, starttls, none or auto, not '" + v + "'";
            c.security = *s;
            continue;
        }
        if (w == "--server") {
            const std::string problem = ServerProblem(v);
            if (!problem.empty()) return "bad server '" + v + "': " + problem;
        }
        *field = v;
    }
    return {};
}

std::optional<int> SlotNumber(const std::string& word) {
    const std::optional<int> n = ParseInteger<int>(word);
    if (!n || *n < 1 || *n > config::kAccountSlots) return std::nullopt;
    return n;
}

// The account number after the verb; with `alone`, nothing may follow it.
// Empty on success, else the usage problem.
std::string SlotArgument(const std::vector<std::string>& a, bool alone, int& number) {
    if (a.size() < 2) return a[0] + " needs an account number";
    const auto n = SlotNumber(a[1]);
    if (!n) return "'" + a[1] + "' is not an account number from 1 to 25";
    if (alone && a.size() > 2) return "unexpected word '" + a[2] + "'";
    number = *n;
    return {};
}

// ---- Showing accounts

std::string Where(const Account& a) {
    if (a.password_location.empty()) return a.password.empty() ? "none" : "store";
    if (EqualsNoCase(a.password_location, config::kKeyringLocation)) return "keyring";
    return "unknown place (" + a.password_location + ")";
}

std::string SecurityShown(const std::string& stored) {
    const auto s = ParsePopSecurity(stored);
    if (!s) return "auto (unknown '" + stored + "')";
    return *s == PopSecurity::Auto ? "auto" : LowerCase(PopSecurityName(*s));
}

const char* kHeader = "#\tTicked\tAddress\tServer\tUser\tSecurity\tClient\tCall\tPassword\n";

void PrintRow(const Account& a) {
    const auto dash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    std::cout << a.number << "\t" << (a.included ? "yes" : "no") << "\t" << dash(a.full_address)
              << "\t" << dash(a.post_office) << "\t" << dash(a.user) << "\t"
              << SecurityShown(a.security) << "\t" << dash(a.emailer) << "\t"
              << (a.CallClient() ? "yes" : "no") << "\t" << Where(a) << "\n";
}

// ---- The store

struct Loaded {
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<config::PasswordVault> vault;
    std::string noVault;  // why there is no vault
    AccountBook book;
    ScriptedPrompt prompt;
};

// Opens the store and loads the accounts as orvel does at start; with
// `keyring`, passwords kept in the keyring are fetched too.
bool Load(Loaded& l, bool keyring) {
    std::string error;
    l.store = SettingsStore::OpenDefault(&error);
    if (!l.store) {
        Fail("cannot open the settings store: " + error);
        return false;
    }
    if (keyring) {
        l.vault = config::OpenDesktopKeyring(&l.noVault);
        l.book.vault = l.vault.get();
    }
    config::GetAccoundata(*l.store, l.book, l.prompt);
    return true;
}

// Writing over a slot that did not load whole would turn what could not be
// read into defaults, so nothing is written then.
bool Writable(const Loaded& l) {
    const int bad = l.book.unreadable_slot;
    if (bad == 0) return true;
    Fail("account #" + std::to_string(bad) +
         " in the store cannot be read (a value of the wrong kind), so nothing was "
         "changed. Look at it with: orvel-check store list 'HKCU" +
         std::string(config::kAccountsKey) + "\\#" + std::to_string(bad) + "'");
    return false;
}

// The profile in force decides at every start which accounts are ticked;
// a tick given here goes into it as well, or the next start would undo it.
bool KeepProfileInStep(Loaded& l, const Account& a) {
    AccountBook& b = l.book;
    if (b.profile_in_force.empty()) return true;
    std::vector<bool> ticks;
    const std::size_t n = std::max<std::size_t>(b.profile_checks.size(), a.number);
    for (std::size_t i = 0; i < n && i < b.accounts.size(); ++i)
        ticks.push_back(i < b.profile_checks.size() ? b.profile_checks[i].ticked
                                                    : b.accounts[i].included);
    ticks[static_cast<std::size_t>(a.number - 1)] = a.included;
    b.InterpretProfileSeq(config::MakeTickString(ticks));
    return b.SaveProfile(*l.store);
}

// Saves account `a` alone, then shows it as the store now holds it and,
// when a password was given, where it went.
int Save(Loaded& l, const Account& a, bool tickChanged, bool passwordGiven) {
    if (!config::SaveOneAccount(*l.store, l.book, a.number))
        return Fail("cannot write account #" + std::to_string(a.number) + ": " +
                    l.store->LastError());
    if (tickChanged && !KeepProfileInStep(l, a))
        std::cerr << "orvel-check account: the profile \"" << l.book.profile_in_force
                  << "\" could not be updated; its ticks win at the next start\n";
    Loaded back;
    if (!Load(back, false)) return 1;
    const Account* saved = back.book.FindAccount(a.number);
    if (!saved) return Fail("account #" + std::to_string(a.number) + " did not read back");
    if (passwordGiven)
        std::cerr << (saved->password_location.empty()
                          ? "password kept in the settings store, scrambled (" +
                                (l.vault ? l.vault->LastError() : l.noVault) + ")"
                          : "password kept in the desktop's keyring")
                  << "\n";
    if (saved->Free() && saved->user.empty()) {
        std::cout << "account #" << a.number << " is empty now\n";
        return 0;
    }
    std::cout << kHeader;
    PrintRow(*saved);
    return 0;
}

// ---- The verbs

int List(const std::vector<std::string>& a) {
    if (a.size() > 1) return Usage("unexpected word '" + a[1] + "'");
    Loaded l;
    // Listing never needs the passwords themselves, so the keyring stays shut.
    if (!Load(l, false)) return 1;
    bool any = false;
    for (const Account& acc : l.book.accounts) {
        if (acc.Free() && acc.user.empty()) continue;
        if (!any) std::cout << kHeader;
        any = true;
        PrintRow(acc);
    }
    if (!any)
        std::cerr << "no accounts yet; add one with: orvel-check account add --address ADDRESS "
                     "--server SERVER --user USER\n";
    if (l.book.unreadable_slot != 0)
        return Fail("account #" + std::to_string(l.book.unreadable_slot) +
                    " and those after it cannot be read from the store");
    return 0;
}

// Applies the changes to `acc`; false (after saying why) when the password
// could not be read or would be separated from its account.
bool Apply(const Changes& c, Account& acc, bool isNew) {
    const bool keyChanges = (c.address && *c.address != acc.full_address) ||
                            (c.server && *c.server != acc.post_office) ||
                            (c.user && *c.user != acc.user);
    if (c.address) acc.full_address = *c.address;
    if (c.server) acc.post_office = *c.server;
    if (c.user) acc.user = *c.user;
    if (c.client) acc.emailer = *c.client;
    if (c.security) acc.security = *c.security;
    if (c.ticked) acc.included = *c.ticked;
    if (c.callClient) acc.email_called = *c.callClient ? "-1" : "0";
    if (isNew || c.askPassword) {
        const auto pw = ReadPassword("Password for " + acc.user + " at " + acc.post_office + ": ",
                                     c.passwordStdin);
        if (!pw || pw->empty()) {
            Fail("no password given (type it when asked, or give it on standard input)");
            return false;
        }
        acc.password = *pw;
        acc.password_unreadable = false;
    } else if (keyChanges && acc.password_unreadable) {
        // The keyring finds a password only under the account's address,
        // server and user; with those changed it would be out of reach for good.
        Fail("the password of account #" + std::to_string(acc.number) +
             " is in the keyring, which cannot give it now; changing the address, server or "
             "user would lose it. Give the password again with --password, or retry where the "
             "keyring is unlocked");
        return false;
    }
    return true;
}

int Add(const std::vector<std::string>& a) {
    Changes c;
    if (const std::string p = ParseChanges(a, 1, c); !p.empty()) return Usage(p);
    if (!c.address || !c.server || !c.user)
        return Usage("add needs --address, --server and --user");
    if (c.address->empty() || c.user->empty()) return Usage("address and user cannot be empty");
    if (!c.ticked) c.ticked = true;  // an account just added is meant to be checked
    Loaded l;
    if (!Load(l, true) || !Writable(l)) return 1;
    Account* free = nullptr;
    for (Account& acc : l.book.accounts)
        if (acc.Free()) {
            free = &acc;
            break;
        }
    if (!free)
        return Fail("all " + std::to_string(config::kAccountSlots) +
                    " account slots are in use; remove one first");
    // Whatever an earlier account left in the slot goes; the number stays,
    // and so does where its password was kept, so its keyring entry is tidied away.
    l.book.FreeAccount(free->number);
    Account fresh = *free;
    if (!Apply(c, fresh, true)) return 1;
    l.book.SetAccount(fresh);
    return Save(l, fresh, true, true);
}

int Set(const std::vector<std::string>& a) {
    int n = 0;
    if (const std::string p = SlotArgument(a, false, n); !p.empty()) return Usage(p);
    Changes c;
    if (const std::string p = ParseChanges(a, 2, c); !p.empty()) return Usage(p);
    if (c.address && c.address->empty()) return Usage("the address cannot be empty");
    Loaded l;
    if (!Load(l, true) || !Writable(l)) return 1;
    const Account* acc = l.book.FindAccount(n);
    if (!acc) return Fail("there is no account #" + std::to_string(n));
    Account edited = *acc;
    if (!Apply(c, edited, false)) return 1;
    l.book.SetAccount(edited);
    return Save(l, edited, c.ticked.has_value(), c.askPassword);
}

int Remove(const std::vector<std::string>& a) {
    int n = 0;
    if (const std::string p = SlotArgument(a, true, n); !p.empty()) return Usage(p);
    Loaded l;
    if (!Load(l, true) || !Writable(l)) return 1;
    const Account* acc = l.book.FindAccount(n);
    if (!acc) return Fail("there is no account #" + std::to_string(n));
    const bool wasTicked = acc->included;
    l.book.FreeAccount(n);
    return Save(l, *l.book.FindAccount(n), wasTicked, false);
}

int Test(const std::vector<std::string>& a) {
    int n = 0;
    if (const std::string p = SlotArgument(a, true, n); !p.empty()) return Usage(p);
    Loaded l;
    if (!Load(l, true)) return 1;
    const AccountFields fields = AccountBookPort(l.book, l.prompt).Stored(n - 1);
    const Account* acc = l.book.FindAccount(n);
    if (acc && !acc->post_office.empty() && !acc->user.empty() && acc->password_unreadable)
        return Fail("the password of account #" + std::to_string(n) +
                    " is in the keyring, which cannot give it: " +
                    (l.vault ? l.vault->LastError() : l.noVault));
    const AccountTestResult r = TestAccount(fields, {.prompt = &l.prompt});
    const std::string report = AccountTestReport(n, fields, r);
    if (!r.Passed()) return Fail(report);
    std::cout << report << "\n";
    return 0;
}

}  // namespace

int RunAccount(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("which action: list, add, set, remove or test?");
    const std::string& verb = args[0];
    if (verb == "list") return List(args);
    if (verb == "add") return Add(args);
    if (verb == "set") return Set(args);
    if (verb == "remove") return Remove(args);
    if (verb == "test") return Test(args);
    return Usage("unknown action '" + verb + "'");
}

}  // namespace orvel::cli
