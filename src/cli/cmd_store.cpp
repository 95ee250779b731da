// orvel-check store: reads and writes the settings store from the command line.
//
//   store get KEY NAME [string|dword]   print a value (with a kind: the strict read)
//   store set KEY NAME string|dword VALUE
//   store list KEY                      subkeys ("Name\") and values (.reg lines)
//   store delete KEY [NAME]             a value, or the key with everything below it
//   store export [KEY]                  .reg text (REGEDIT4) on standard output
//   store import FILE                   .reg file ("-" for standard input), all or nothing
//
// KEY is "HKEY_CURRENT_USER\Software\..." (or HKCU, HKEY_LOCAL_MACHINE, HKLM);
// a path without a root is below HKEY_CURRENT_USER. NAME "@" is the key's
// nameless default value.
#include <cstdint>
#include <iostream>
#include <iterator>

#include "cli/commands.hpp"
#include "common/integer.hpp"
#include "platform/safe_file.hpp"
#include "store/reg_file.hpp"
#include "store/settings_store.hpp"

namespace orvel::cli {

namespace {

using store::Root;
using store::SettingsStore;

constexpr const char* kUsage =
    "usage: orvel-check store get KEY NAME [string|dword]\n"
    "       orvel-check store set KEY NAME string|dword VALUE\n"
    "       orvel-check store list KEY\n"
    "       orvel-check store delete KEY [NAME]\n"
    "       orvel-check store export [KEY]\n"
    "       orvel-check store import FILE|-\n";

// A usage error names what was wrong before the usage lines.
int Usage(const std::string& why = {}) {
    // With an empty reason only the usage lines are printed. A usage error always exits with 2,
    // unlike Error, which exits with 1.
    if (!why.empty()) std::cerr << "orvel-check store: " << why << "\n";
    std::cerr << kUsage;
    return 2;
}

// a[0] is the subcommand itself, because the handlers receive the whole argument list including
// the verb.
int WrongCount(const std::vector<std::string>& a) {
    return Usage("wrong number of arguments for '" + a[0] + "'");
}

int UnknownKind(const std::string& kind) {
    return Usage("unknown kind '" + kind + "' (string or dword)");
}

int Error(const std::string& text) {
    std::cerr << "orvel-check store: " << text << "\n";
    return 1;
}

// Holds the root, the path below it, and a display form rebuilt from the path's parts.
struct KeyPath {
    Root root = Root::CurrentUser;
    std::string path;
    std::string shown;  // as the user should see it in messages
};

// Checks the text before the first backslash as a root name. If it is one, the rest is kept from
// that backslash on; otherwise the whole argument is a path below the current user. For
// "Software\Orvel", "Software" is no root, so the path is "Software\Orvel" under CurrentUser. A
// bare "HKCU" gives an empty path, meaning the root itself.
KeyPath ParseKey(const std::string& arg) {
    KeyPath k;
    const std::size_t slash = arg.find('\\');
    const auto root = store::RootFromName(std::string_view(arg).substr(0, slash));
    if (root) {
        k.root = *root;
        k.path = slash == std::string::npos ? std::string() : arg.substr(slash);
    } else {
        k.path = arg;
    }
    k.shown = store::RootName(k.root);
    for (const auto& part : store::SplitKeyPath(k.path)) k.shown += "\\" + part;
    return k;
}

// "@" names the nameless default value, which the store addresses by an empty name.
std::string ValueName(const std::string& arg) { return arg == "@" ? std::string() : arg; }

// A dword from decimal (signed or unsigned 32-bit) or 0x hex.
std::optional<std::uint32_t> ParseDword(const std::string& text) {
    // Accepts INT32_MIN through UINT32_MAX, so both signed and unsigned spellings fit. Negative
    // numbers wrap when cast: "-1" becomes 0xFFFFFFFF. "0x10" gives 16, and "4294967296" is
    // rejected.
    const std::optional<std::int64_t> n =
        ParseInteger<std::int64_t>(text, {.minus = true, .hex_prefix = true});
    if (!n || *n < INT32_MIN || *n > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

// Any opening error is printed here, so callers only need to return 1.
std::unique_ptr<SettingsStore> OpenStore() {
    std::string error;
    auto s = SettingsStore::OpenDefault(&error);
    if (!s) std::cerr << "orvel-check store: " << error << "\n";
    return s;
}

// Arguments are the verb, key, name and an optional kind, giving a size of 3 or 4. The key is
// opened without creating it, so a missing key is reported and never made.
int Get(SettingsStore& s, const std::vector<std::string>& a) {
    if (a.size() < 3 || a.size() > 4) return WrongCount(a);
    const KeyPath k = ParseKey(a[1]);
    const std::string name = ValueName(a[2]);
    const auto key = s.OpenKey(k.root, k.path, false);
    if (!key) return Error("no key " + k.shown);
    if (a.size() == 4) {
        // With a kind, the program's own strict read: what orvel would get.
        if (a[3] == "dword") {
            const auto n = s.ReadInteger(*key, name);
            if (!n) return Error("\"" + a[2] + "\" cannot be read as a number in " + k.shown);
            std::cout << *n << "\n";
            return 0;
        }
        if (a[3] == "string") {
            const auto t = s.ReadString(*key, name);
            if (!t) return Error("\"" + a[2] + "\" cannot be read as a string in " + k.shown);
            std::cout << *t << "\n";
            return 0;
        }
        return UnknownKind(a[3]);
    }
    // Without a kind the stored value is printed as it is. A dword is shown as signed 32-bit, so
    // 0xFFFFFFFF prints as -1.
    const auto v = s.GetValue(*key, name);
    if (!v) return Error("no value \"" + a[2] + "\" in " + k.shown);
    if (v->kind == store::ValueKind::Dword)
        std::cout << static_cast<std::int32_t>(v->dword) << "\n";
    else
        std::cout << v->text << "\n";
    return 0;
}

// The value is parsed before the key is opened with creation allowed, so a bad kind or number
// never leaves a new empty key behind.
int Set(SettingsStore& s, const std::vector<std::string>& a) {
    if (a.size() != 5) return WrongCount(a);
    const KeyPath k = ParseKey(a[1]);
    store::Value v;
    v.name = ValueName(a[2]);
    if (a[3] == "string") {
        v.text = a[4];
    } else if (a[3] == "dword") {
        const auto n = ParseDword(a[4]);
        if (!n) return Error("not a 32-bit number: " + a[4]);
        v.kind = store::ValueKind::Dword;
        v.dword = *n;
    } else {
        return UnknownKind(a[3]);
    }
    const auto key = s.OpenKey(k.root, k.path, true);
    if (!key || !s.WriteValue(*key, v)) return Error("cannot write: " + s.LastError());
    return 0;
}

int List(SettingsStore& s, const std::vector<std::string>& a) {
    if (a.size() != 2) return WrongCount(a);
    const KeyPath k = ParseKey(a[1]);
    const auto key = s.OpenKey(k.root, k.path, false);
    if (!key) return Error("no key " + k.shown);
    // Subkeys come first, each ending in a backslash, then each value as a .reg-style name=data
    // line.
    for (const auto& sub : s.SubKeyNames(*key)) std::cout << sub << "\\\n";
    for (const auto& v : s.Values(*key))
        std::cout << store::RegValueName(v.name) << "=" << store::RegValueData(v) << "\n";
    return 0;
}

int Delete(SettingsStore& s, const std::vector<std::string>& a) {
    if (a.size() < 2 || a.size() > 3) return WrongCount(a);
    const KeyPath k = ParseKey(a[1]);
    const auto key = s.OpenKey(k.root, k.path, false);
    if (!key) return Error("no key " + k.shown);
    if (a.size() == 3) {
        // Checking that the value exists first gives a plain "no value" error instead of a failed
        // deletion.
        if (!s.GetValue(*key, ValueName(a[2])))
            return Error("no value \"" + a[2] + "\" in " + k.shown);
        if (!s.DeleteValue(*key, ValueName(a[2]))) return Error("cannot delete: " + s.LastError());
        return 0;
    }
    // A path with no parts is the root itself, which is refused before any deletion is tried.
    if (store::SplitKeyPath(k.path).empty()) return Error("a root cannot be deleted");
    if (!s.DeleteKey(*key)) return Error("cannot delete " + k.shown + ": " + s.LastError());
    return 0;
}

int Export(SettingsStore& s, const std::vector<std::string>& a) {
    if (a.size() > 2) return WrongCount(a);
    std::string text;
    if (a.size() == 2) {
        const KeyPath k = ParseKey(a[1]);
        text = store::ExportReg(s, k.root, k.path);
        // ExportReg returns empty text when the key does not exist, and that is reported as a
        // missing key.
        if (text.empty()) return Error("no key " + k.shown);
    } else {
        text = store::ExportAllReg(s);
    }
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    // The exit status comes from the stream state after flushing, so a failed write to standard
    // output gives 1.
    return std::cout ? 0 : 1;
}

int Import(SettingsStore& s, const std::vector<std::string>& a) {
    if (a.size() != 2) return WrongCount(a);
    std::string bytes;
    if (a[1] == "-") {
        // Reads standard input to its end as raw bytes.
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        FileError error;
        if (!ReadWholeFile(a[1], bytes, &error))
            return Error("cannot read " + a[1] + ": " + error.Text());
    }
    const auto r = store::ImportReg(s, bytes);
    // Warnings are printed even when the import then fails. On failure nothing is imported, and
    // r.line of 0 means the error has no line to point to.
    for (const auto& w : r.warnings) std::cerr << "orvel-check store: " << w << "\n";
    if (!r.ok) {
        const std::string where = r.line ? a[1] + ":" + std::to_string(r.line) + ": " : a[1] + ": ";
        return Error(where + r.error + " (nothing imported)");
    }
    // The summary goes to standard error, leaving standard output empty for import.
    std::cerr << "imported " << r.keys << " key(s), " << r.values << " value(s)\n";
    return 0;
}

}  // namespace

// The subcommand is resolved before the store is opened, so an unknown verb is a usage error that
// never touches the store. Each handler receives the full argument list with the verb at index 0.
int RunStore(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("no subcommand given");
    const std::string& verb = args[0];
    int (*run)(SettingsStore&, const std::vector<std::string>&) = nullptr;
    if (verb == "get")
        run = Get;
    else if (verb == "set")
        run = Set;
    else if (verb == "list")
        run = List;
    else if (verb == "delete")
        run = Delete;
    else if (verb == "export")
        run = Export;
    else if (verb == "import")
        run = Import;
    else
        return Usage("unknown subcommand '" + verb + "'");
    auto s = OpenStore();
    if (!s) return 1;
    return run(*s, args);
}

}  // namespace orvel::cli
