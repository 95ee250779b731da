/*
 * Finds the installed mailto: handlers by scanning the XDG application folders for .desktop files.
 * FindMailtoApplications walks the folders in order and derives each desktop file id from the
 * file's path relative to its folder, so an id seen once is skipped later. ReadMailtoApplication
 * reads only the [Desktop Entry] group and filters out entries that are hidden, are not
 * applications or lack the mailto MIME type. CommandLineFromExec resolves the value escapes, drops
 * field codes, and requotes the words so that SplitCommandLine reads back the same program and
 * arguments.
 */
#include "contacts/desktop_entries.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "contacts/command_line.hpp"
#include "platform/paths.hpp"
#include "platform/safe_file.hpp"

namespace orvel {

namespace {

namespace fs = std::filesystem;

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset, so XDG_DATA_HOME="" falls back to
    // ~/.local/share.
    return v && *v ? std::string(v) : fallback;
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The escapes of a desktop entry's string value.
std::string UnescapeValue(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end of the value has nothing to escape and is kept.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (const char c = v[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                // For example, `\"` stays `\"` here, so that SplitArguments later reads it inside
                // quotes as a literal quote.
                out += '\\';
                out += c;
                break;  // left for the Exec quoting rules
        }
    }
    return out;
}

bool IsFieldCode(char c) {
    return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos;
}

// An argument without its field codes; nullopt when it was nothing but one.
std::optional<std::string> WithoutFieldCodes(const std::string& argument) {
    // A word that is only a field code, such as `%u`, drops the whole argument. A code inside a
    // word is removed from it, so `--file=%f` becomes `--file=`.
    if (argument.size() == 2 && argument[0] == '%' && IsFieldCode(argument[1])) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        // A lone `%` at the end of a word is kept, so `50%` stays `50%`.
        if (argument[i] == '%' && i + 1 < argument.size()) {
            const char c = argument[++i];
            if (c == '%') out += '%';
            // Any other code stands for something a client start never passes.
            continue;
        }
        out += argument[i];
    }
    return out;
}

bool ListHas(std::string_view list, std::string_view item) {
    // MimeType is a semicolon-separated list. The semicolons become blanks before splitting, so
    // `text/html;x-scheme-handler/mailto;` matches, with letter case ignored.
    for (const std::string& part : SplitArguments([&] {
             std::string s(list);
             std::replace(s.begin(), s.end(), ';', ' ');
             return s;
         }()))
        if (EqualsNoCase(part, item)) return true;
    return false;
}

}  // namespace

StringList ApplicationFolders() {
    StringList folders;
    folders.push_back(WithSlash(EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share")) +
                      "applications/");
    std::string dirs = EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::size_t from = 0;
    // The `<=` lets the last segment after the final colon be processed. The `colon > from` test
    // skips empty segments, so `/a::/b` gives `/a/applications/` and `/b/applications/`.
    while (from <= dirs.size()) {
        std::size_t colon = dirs.find(':', from);
        if (colon == std::string::npos) colon = dirs.size();
        if (colon > from)
            folders.push_back(WithSlash(dirs.substr(from, colon - from)) + "applications/");
        from = colon + 1;
    }
    return folders;
}

std::string CommandLineFromExec(std::string_view exec) {
    StringList words = SplitArguments(UnescapeValue(exec));
    std::string line;
    for (const std::string& word : words) {
        const std::optional<std::string> kept = WithoutFieldCodes(word);
        if (!kept) continue;
        if (line.empty()) {
            // If the first kept word is empty (for example `""`), there is no program and the
            // whole result is empty.
            if (kept->empty()) return {};
            // The program is always quoted, even without blanks, so that SplitCommandLine takes
            // the program from between the first two quotes.
            line = "\"" + *kept + "\"";
        } else {
            line += " " + QuoteArgument(*kept);
        }
    }
    return line;
}

bool ReadMailtoApplication(std::string_view text, MailtoApplication& out) {
    bool inMainGroup = false;
    std::string type, name, exec, mime;
    bool hidden = false;
    for (const std::string& raw : SplitLines(text)) {
        const std::string_view line = TrimView(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // The header must match exactly. Other groups, such as desktop actions, are skipped
            // until the next header.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = TrimView(line.substr(0, eq));
        const std::string value(TrimView(line.substr(eq + 1)));
        // A repeated key overwrites the earlier one. Localized keys such as `Name[fr]` do not
        // equal "Name" and are ignored. Exec is kept raw here and unescaped later in
        // CommandLineFromExec.
        if (key == "Type")
            type = value;
        else if (key == "Name")
            name = UnescapeValue(value);
        else if (key == "Exec")
            exec = value;
        else if (key == "MimeType")
            mime = value;
        else if ((key == "Hidden" || key == "NoDisplay") && value == "true")
            hidden = true;
    }
    if (hidden || type != "Application" || name.empty()) return false;
    if (!ListHas(mime, "x-scheme-handler/mailto")) return false;
    out.name = name;
    out.commandLine = CommandLineFromExec(exec);
    // When Exec yields no program, the result is false even though `out.name` has already been
    // written.
    return !out.commandLine.empty();
}

std::vector<MailtoApplication> FindMailtoApplications(const StringList& folders) {
    std::vector<MailtoApplication> found;
    std::set<std::string> seenIds;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A folder that cannot be opened leaves `ec` set and is skipped. An error during the walk
        // ends that folder's walk.
        fs::recursive_directory_iterator it(folder, ec), end;
        std::vector<fs::path> files;
        for (; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        // Sorting makes the order within a folder independent of the directory iteration order.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string id = file.lexically_relative(folder).generic_string();
            // For example, `kde/mail.desktop` gets the id `kde-mail.desktop`.
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is recorded before the file is read, so even an unreadable file hides the
            // same id in later folders.
            if (!seenIds.insert(id).second) continue;
            std::string text;
            if (!ReadWholeFile(file.string(), text)) continue;
            MailtoApplication app;
            if (!ReadMailtoApplication(text, app)) continue;
            app.id = id;
            found.push_back(std::move(app));
        }
    }
    // The stable sort keeps folder order among entries with equal names.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return CompareNoCase(a.name, b.name) < 0;
    });
    return found;
}

}  // namespace orvel
