/*
 * Gathers POP3 accounts to import from three sources: the prefs.js of each mail-client profile,
 * the .source key files of a sources folder and, when a settings store is given, two account keys
 * in it. Each source becomes ImportedAccount rows with an origin, a security of "TLS", "STARTTLS"
 * or empty, a server field that carries a port only when it differs from the standard one, the
 * login user and the sending address. LoadAccounts joins the rows in the order profiles, .source
 * files, store. It builds the mailto entries before the store's rows are appended.
 */
#include "setup/account_import.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "contacts/mail_client_profiles.hpp"
#include "platform/paths.hpp"
#include "platform/safe_file.hpp"
#include "store/settings_store.hpp"

namespace orvel::setup {

namespace {

namespace fs = std::filesystem;

constexpr int kPop3Port = 110;
constexpr int kPop3sPort = 995;

// Accepts only a whole decimal number from 1 to 65535 after trimming. " 995 " gives 995, while
// "995x", "0" or "70000" give nothing, which callers turn into 0, meaning no port.
std::optional<int> ParsePort(std::string_view text) {
    text = TrimView(text);
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port <= 0 || port > 65535)
        return std::nullopt;
    return port;
}

// Encodes a code point below 0x10000 as one to three UTF-8 bytes; 0xE9 gives C3 A9. Callers pass
// at most four hex digits, so larger values do not arrive.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The value of a prefs.js line `user_pref("name", value);`: a JavaScript
// string with its escapes undone, or a number or word as written.
std::string PrefValue(std::string_view v) {
    v = TrimView(v);
    // A value that does not start with a quote, such as true or 42, is returned trimmed, just as
    // written.
    if (v.empty() || v.front() != '"') return std::string(v);
    std::string out;
    // Reading stops at the first unescaped quote. Without a closing quote, the rest of the value
    // is taken.
    for (std::size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
        // A backslash that is the last character is kept literally.
        if (v[i] != '\\' || i + 1 >= v.size()) {
            out += v[i];
            continue;
        }
        const char e = v[++i];
        if (e == 'n') {
            out += '\n';
        } else if (e == 'u' && i + 4 < v.size()) {
            unsigned code = 0;
            const auto r = std::from_chars(v.data() + i + 1, v.data() + i + 5, code, 16);
            if (r.ec == std::errc() && r.ptr == v.data() + i + 5) {
                AppendUtf8(out, code);
                i += 4;
            } else {
                out += e;
            }
        } else {
            out += e;
        }
    }
    return out;
}

// The preferences of one prefs.js, by name.
std::map<std::string, std::string> ReadPrefs(const std::string& path) {
    std::map<std::string, std::string> prefs;
    std::string text;
    if (!ReadWholeFile(path, text)) return prefs;
    for (const std::string& raw : SplitLines(text)) {
        std::string_view line = TrimView(raw);
        // Only user_pref lines count, so comments and other calls are skipped.
        if (!line.starts_with("user_pref(")) continue;
        line.remove_prefix(10);
        // The last ')' closes the call, so a ')' inside the value string is kept.
        const std::size_t close = line.rfind(')');
        if (close == std::string_view::npos) continue;
        line = TrimView(line.substr(0, close));
        // The name is a string without a comma in it; the value follows the first comma after it.
        const std::size_t nameEnd = line.find("\",");
        if (!line.starts_with('"') || nameEnd == std::string_view::npos) continue;
        // Example: "mail.server.server1.port", 995 stores "995" under mail.server.server1.port. A
        // later line with the same name overwrites the earlier one.
        prefs[std::string(line.substr(1, nameEnd - 1))] = PrefValue(line.substr(nameEnd + 2));
    }
    return prefs;
}

// Splits on commas, trims each part and drops the empty ones; "a, ,b," gives a and b.
StringList SplitCommas(std::string_view text) {
    StringList parts;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view part = TrimView(text.substr(0, comma));
        if (!part.empty()) parts.emplace_back(part);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return parts;
}

// Thunderbird's socketType: 3 is SSL/TLS from the start, 2 is STARTTLS
// always; 0 and 1 (plain, STARTTLS when offered) leave the choice to the
// default rule, which never sends a password in clear to another machine.
std::string ThunderbirdSecurity(std::string_view socketType) {
    if (socketType == "3") return "TLS";
    if (socketType == "2") return "STARTTLS";
    return {};
}

std::vector<ImportedAccount> ProfileAccounts(const std::string& profile) {
    auto prefs = ReadPrefs(profile + "/prefs.js");
    auto pref = [&](const std::string& name) -> std::string {
        const auto it = prefs.find(name);
        return it == prefs.end() ? std::string() : it->second;
    };
    // The account manager's order; accounts it does not name follow in name order.
    StringList accounts = SplitCommas(pref("mail.accountmanager.accounts"));
    // Example: a list naming account1, with server prefs for account1 and account2, gives account1
    // then account2. An id already listed is not added twice.
    for (const auto& [name, value] : prefs) {
        constexpr std::string_view prefix = "mail.account.";
        constexpr std::string_view suffix = ".server";
        if (name.starts_with(prefix) && name.ends_with(suffix)) {
            const std::string id =
                name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            if (std::find(accounts.begin(), accounts.end(), id) == accounts.end())
                accounts.push_back(id);
        }
    }
    std::vector<ImportedAccount> rows;
    for (const std::string& account : accounts) {
        const std::string server = pref("mail.account." + account + ".server");
        // An account with no server, or whose server type is not pop3 (case ignored), gives no
        // row.
        if (server.empty()) continue;
        const std::string base = "mail.server." + server + ".";
        if (!EqualsNoCase(pref(base + "type"), "pop3")) continue;
        ImportedAccount row;
        row.origin = kDesktopClientOrigin;
        row.security = ThunderbirdSecurity(pref(base + "socketType"));
        // An unreadable port counts as none. ServerField also drops a port that is standard for
        // the chosen security.
        row.server = ServerField(pref(base + "hostname"),
                                 ParsePort(pref(base + "port")).value_or(0), row.security);
        row.user = pref(base + "userName");
        // The first identity is the one the account sends with.
        const StringList identities = SplitCommas(pref("mail.account." + account + ".identities"));
        // Without identities, the address stays empty.
        if (!identities.empty())
            row.address = pref("mail.identity." + identities.front() + ".useremail");
        rows.push_back(std::move(row));
    }
    return rows;
}

// An Evolution .source file: [section] -> key -> value.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// Lines before any [section] go under the empty section name. Blank lines and # lines are skipped,
// and a key repeated in a section keeps its last value.
std::optional<KeyFile> ReadKeyFile(const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path, text)) return std::nullopt;
    KeyFile file;
    std::string section;
    for (const std::string& raw : SplitLines(text)) {
        const std::string_view line = TrimView(raw);
        if (line.empty() || line.starts_with('#')) continue;
        if (line.starts_with('[') && line.ends_with(']')) {
            section = std::string(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        file[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return file;
}

std::string KeyValue(const KeyFile& file, const std::string& section, const std::string& key) {
    const auto s = file.find(section);
    if (s == file.end()) return {};
    const auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

std::string EvolutionSecurity(std::string_view method) {
    if (method == "ssl-on-alternate-port") return "TLS";
    if (method == "starttls-on-standard-port") return "STARTTLS";
    return {};
}

}  // namespace

// Returns the host alone when the port is unset, the host is empty, or the port is standard for
// the security (995 with "TLS", 110 otherwise). Examples: host h with 995 and "TLS" gives h; h
// with 995 and "" gives h:995; a bare IPv6 host H with 1110 gives [H]:1110.
std::string ServerField(const std::string& host, int port, const std::string& security) {
    const int standard = security == "TLS" ? kPop3sPort : kPop3Port;
    if (port <= 0 || port == standard || host.empty()) return host;
    // An IPv6 address needs its brackets before a port can follow it.
    const bool bare6 = host.find(':') != std::string::npos && !host.starts_with('[');
    return (bare6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::vector<ImportedAccount> ThunderbirdAccounts(const StringList& folders) {
    std::vector<ImportedAccount> rows;
    // Profiles are read in the order MailClientProfiles gives them, and their rows are appended in
    // that order.
    for (const std::string& profile : MailClientProfiles(folders)) {
        auto found = ProfileAccounts(profile);
        rows.insert(rows.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
    }
    return rows;
}

std::vector<ImportedAccount> EvolutionAccounts(const std::string& sourcesFolder) {
    std::map<std::string, KeyFile> sources;  // by uid, in name order
    std::error_code ec;
    // A missing or unreadable folder stops the loop through ec and gives no rows. Files that are
    // not .source, or cannot be read, are skipped. Each file is keyed by its stem, its uid.
    for (fs::directory_iterator it(sourcesFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".source") continue;
        if (auto file = ReadKeyFile(it->path().string()))
            sources[it->path().stem().string()] = std::move(*file);
    }
    std::vector<ImportedAccount> rows;
    for (const auto& [uid, file] : sources) {
        // Only sources whose Mail Account backend is pop (case ignored) give rows. Identity
        // sources are only looked up, never listed.
        if (!EqualsNoCase(KeyValue(file, "Mail Account", "BackendName"), "pop")) continue;
        ImportedAccount row;
        row.origin = kDesktopClientOrigin;
        row.security = EvolutionSecurity(KeyValue(file, "Security", "Method"));
        row.server = ServerField(KeyValue(file, "Authentication", "Host"),
                                 ParsePort(KeyValue(file, "Authentication", "Port")).value_or(0),
                                 row.security);
        row.user = KeyValue(file, "Authentication", "User");
        // The identity is found among the same folder's sources by uid. A missing one leaves the
        // address empty.
        const auto identity = sources.find(KeyValue(file, "Mail Account", "IdentityUid"));
        if (identity != sources.end())
            row.address = KeyValue(identity->second, "Mail Identity", "Address");
        rows.push_back(std::move(row));
    }
    return rows;
}

bool StoreAccounts(store::SettingsStore& store, const char* keyPath,
                   std::vector<ImportedAccount>& out) {
    // An absent key means nothing to import and returns true. A subkey that cannot be opened, or
    // an unreadable address, server or user string, returns false at once, and the rows already
    // appended stay.
    const auto accounts = store.OpenKey(store::Root::CurrentUser, keyPath, false);
    if (!accounts) return true;
    for (const std::string& name : store.SubKeyNames(*accounts)) {
        const auto key = store.OpenSubKey(*accounts, name, false);
        if (!key) return false;
        // A subkey without an SMTP Server value is not a mail account and is skipped.
        if (!store.GetValue(*key, "SMTP Server")) continue;
        const auto address = store.ReadString(*key, "SMTP Email Address");
        const auto server = store.ReadString(*key, "POP3 Server");
        const auto user = store.ReadString(*key, "POP3 User Name");
        if (!address || !server || !user) return false;
        // A mail account without a POP3 server is an IMAP or HTTP one.
        if (server->empty()) continue;
        ImportedAccount row;
        row.origin = kWindowsAccountsOrigin;
        // Any nonzero secure-connection value means TLS; an absent value counts as 0.
        if (store.ReadInteger(*key, "POP3 Secure Connection").value_or(0) != 0)
            row.security = "TLS";
        row.server =
            ServerField(*server, store.ReadInteger(*key, "POP3 Port").value_or(0), row.security);
        row.address = *address;
        row.user = *user;
        out.push_back(std::move(row));
    }
    return true;
}

ImportPlaces ImportPlaces::ForUser() {
    ImportPlaces places;
    places.thunderbirdFolders = MailClientFolders();
    // An unset or empty XDG_CONFIG_HOME falls back to .config in the home folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    places.evolutionSources =
        (config && *config ? std::string(config) : HomeFolder() + "/.config") +
        "/evolution/sources";
    return places;
}

ImportResult LoadAccounts(const ImportPlaces& places, store::SettingsStore* store) {
    ImportResult result;
    result.rows = ThunderbirdAccounts(places.thunderbirdFolders);
    auto evolution = EvolutionAccounts(places.evolutionSources);
    result.rows.insert(result.rows.end(), evolution.begin(), evolution.end());
    // Only the profile and .source rows are seen here, since the store's rows come afterwards. Two
    // addresses that differ only in case give one entry in the first spelling, and an empty
    // address gives none.
    for (const ImportedAccount& row : result.rows) {
        std::string entry = "mailto:" + row.address;
        const bool known =
            std::any_of(result.mailtoEntries.begin(), result.mailtoEntries.end(),
                        [&](const std::string& e) { return EqualsNoCase(e, entry); });
        if (!row.address.empty() && !known) result.mailtoEntries.push_back(std::move(entry));
    }
    if (store) {
        // Both keys are read even when the first fails. Any failure sets failed, and the rows
        // found so far stay.
        for (const char* path : {kExpressAccountsKey, kOutlookAccountsKey})
            if (!StoreAccounts(*store, path, result.rows)) result.failed = true;
    }
    return result;
}

}  // namespace orvel::setup
