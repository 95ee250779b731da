/*
 * Turns stored e-mail client command lines into a program and its argument list without involving
 * a shell. SplitArguments tokenizes text using blank, double-quote and backslash rules.
 * QuoteArgument produces text that SplitArguments reads back as exactly one argument.
 * SplitCommandLine takes the program off the front. ReplaceProgramFiles expands the %ProgramFiles%
 * marker and is meant to run before the line is split.
 */
#include "contacts/command_line.hpp"

namespace orvel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Inside double quotes a backslash keeps these (desktop entries add ` and $).
bool IsEscapable(char c) { return c == '"' || c == '\\' || c == '`' || c == '$'; }

}  // namespace

StringList SplitArguments(std::string_view text) {
    StringList out;
    std::string current;
    // Set by any non-blank character, even an opening quote, so a quoted empty part still yields
    // an argument: `a "" b` gives three arguments, the middle one empty.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A backslash before any other character is kept as is, so inside quotes `C:\dir`
            // stays `C:\dir`.
            if (c == '\\' && i + 1 < text.size() && IsEscapable(text[i + 1])) {
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (IsBlank(c)) {
            if (inArgument) out.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            // A quote in the middle of a word opens a quoted part of the same argument: `ab"c d"`
            // gives the single argument `abc d`.
            if (c == '"')
                quoted = true;
            else
                current += c;
        }
    }
    // An unclosed quote still ends the last argument, which then takes everything up to the end of
    // the text.
    if (inArgument) out.push_back(std::move(current));
    return out;
}

std::string QuoteArgument(std::string_view argument) {
    // An empty argument must be quoted because bare it would vanish on splitting. For example,
    // `C:\x` comes out as `"C:\\x"`.
    if (!argument.empty() && argument.find_first_of(" \t\"\\") == std::string_view::npos)
        return std::string(argument);
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

LaunchCommand SplitCommandLine(std::string_view line) {
    LaunchCommand command;
    // The quoted form keeps blanks in the program path: `"/opt/My Mail/mail" -compose` gives
    // program `/opt/My Mail/mail` with arguments [-compose]. The text between the quotes is taken
    // literally, without unescaping.
    if (!line.empty() && line.front() == '"') {
        const std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) {
            // Without a closing quote, the rest of the line is the program and there are no
            // arguments.
            command.program = std::string(line.substr(1));
            return command;
        }
        command.program = std::string(line.substr(1, close - 1));
        // Text directly after the closing quote is split as arguments, so `"a"b c` gives arguments
        // [b, c].
        command.arguments = SplitArguments(line.substr(close + 1));
        return command;
    }
    StringList words = SplitArguments(line);
    if (words.empty()) return command;
    command.program = std::move(words.front());
    command.arguments.assign(std::make_move_iterator(words.begin() + 1),
                             std::make_move_iterator(words.end()));
    return command;
}

std::string ReplaceProgramFiles(std::string_view line, std::string_view folder) {
    static constexpr std::string_view kMarker = "%ProgramFiles%";
    std::string out;
    std::size_t from = 0;
    // The search restarts after each replaced marker, so the inserted folder is never searched.
    // For example, `%programfiles%/x` with folder `/usr` becomes `/usr/x`.
    for (std::size_t at = FindNoCase(line, kMarker); at != std::string_view::npos;
         at = FindNoCase(line, kMarker, from)) {
        out.append(line.substr(from, at - from));
        out.append(folder);
        from = at + kMarker.size();
    }
    out.append(line.substr(from));
    return out;
}

}  // namespace orvel
