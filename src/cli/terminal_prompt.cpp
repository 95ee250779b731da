/*
 * Shows the core's messages and questions on standard error and reads answers from standard input.
 * Ask is the one path for both kinds of question: it prints the text with a hint of the choices,
 * answers Yes under --yes, and gives the unattended answer when standard input is no terminal or
 * has ended. Otherwise it maps the typed word to an answer. Captions are ignored, and input boxes
 * always come back cancelled.
 */
#include "cli/terminal_prompt.hpp"

#include <unistd.h>

#include <iostream>

#include "common/desktop_names.hpp"
#include "common/text.hpp"

namespace orvel::cli {

namespace {

// Any answer other than Yes and No is shown as "c".
const char* Letter(Answer a) {
    switch (a) {
        case Answer::Yes:
            return "y";
        case Answer::No:
            return "n";
        default:
            return "c";
    }
}

// "[y/N]": the capital letter is what Enter, end of input or nobody gives.
std::string Choices(bool withCancel, Answer unattended) {
    // Without Cancel and unattended No this gives "[y/N]"; with Cancel and unattended Cancel it
    // gives "[y/n/C]". Every letter but the first gets a slash before it.
    std::string out = "[";
    for (Answer a : {Answer::Yes, Answer::No, Answer::Cancel}) {
        // Cancel is last in the list, so stopping here leaves out only Cancel.
        if (a == Answer::Cancel && !withCancel) break;
        if (a != Answer::Yes) out += "/";
        out += a == unattended ? UpperCase(Letter(a)) : Letter(a);
    }
    return out + "]";
}

}  // namespace

std::string TerminalText(std::string_view shown) {
    std::string text = ForThisDesktop(shown);
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

// Whether standard input is a terminal is decided once, at construction.
TerminalPrompt::TerminalPrompt(bool yes) : yes_(yes), terminal_(::isatty(STDIN_FILENO) == 1) {}

void TerminalPrompt::Message(const std::string& text, const std::string&) {
    std::cerr << TerminalText(text) << "\n";
}

bool TerminalPrompt::AskYesNo(const std::string& text, const std::string&, Answer unattended) {
    // A question of two buttons has no Cancel to fall back on.
    if (unattended == Answer::Cancel) unattended = Answer::No;
    return Ask(text, false, unattended) == Answer::Yes;
}

Answer TerminalPrompt::AskYesNoCancel(const std::string& text, const std::string&,
                                      Answer unattended) {
    return Ask(text, true, unattended);
}

std::optional<std::string> TerminalPrompt::Input(const std::string&, const std::string&,
                                                 const std::string&) {
    return std::nullopt;
}

Answer TerminalPrompt::Ask(const std::string& text, bool withCancel, Answer unattended) {
    std::cerr << TerminalText(text) << " " << Choices(withCancel, unattended) << " ";
    if (yes_) {
        std::cerr << "y (--yes)\n";
        return Answer::Yes;
    }
    if (!terminal_) {
        std::cerr << Letter(unattended) << " (no terminal to ask)\n";
        return unattended;
    }
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::cerr << Letter(unattended) << "\n";
        return unattended;
    }
    // Case and surrounding blanks are ignored, so " Yes " counts. An empty line from Enter, any
    // unknown word, and "c" when Cancel is not offered all give the unattended answer.
    const std::string a = LowerCase(Trim(line));
    if (a == "y" || a == "yes") return Answer::Yes;
    if (a == "n" || a == "no") return Answer::No;
    if (withCancel && (a == "c" || a == "cancel")) return Answer::Cancel;
    return unattended;
}

}  // namespace orvel::cli
