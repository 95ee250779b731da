// E-mail client command lines: how a stored line becomes a program and its
// arguments. A line is never handed to a shell: the stored lines come from
// files other users may be able to write, so a line can start one program
// with its arguments and nothing else.
#pragma once

#include <string>
#include <string_view>

#include "common/text.hpp"

namespace orvel {

// A program and the arguments it is started with (without argv[0]).
struct LaunchCommand {
    std::string program;
    StringList arguments;
};

// Splits a text into arguments at blanks and tabs. A double quote starts and
// ends a quoted part, in which blanks are kept and a backslash keeps the
// next double quote, backslash, ` or $ (as desktop entries write them); `""` gives an empty
// argument.
StringList SplitArguments(std::string_view text);

// `argument` as SplitArguments reads it back: bare when it has no blank,
// quote or backslash, else in double quotes with `"` and `\` escaped.
std::string QuoteArgument(std::string_view argument);

// A command line as a program and its arguments. A line that starts with a
// double quote names the program between its first two double quotes and
// its arguments after them; a line without that quote takes its first word
// as the program. An empty program means nothing can be started.
LaunchCommand SplitCommandLine(std::string_view line);

// Every "%ProgramFiles%", in any letter case, replaced by `folder`.
std::string ReplaceProgramFiles(std::string_view line, std::string_view folder);

}  // namespace orvel
