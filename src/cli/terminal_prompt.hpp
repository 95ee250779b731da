// Questions and messages of the core on a terminal, for orvel-check.
//
// Messages and questions go to standard error, answers come from standard
// input. With --yes every question is answered Yes. Without a terminal on
// standard input (cron, a pipe, /dev/null) nobody can answer: each question
// then gets the answer its asker names for unattended use, the one that
// keeps the user's data, and the answer is printed after the question.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/prompt.hpp"

namespace orvel::cli {

// A text as the terminal shows it: message boxes use CR between lines, the
// terminal LF; the Windows services it names under their names here.
std::string TerminalText(std::string_view shown);

class TerminalPrompt : public Prompt {
  public:
    // `yes`: answer every question Yes without reading anything.
    explicit TerminalPrompt(bool yes);

    void Message(const std::string& text, const std::string& caption = {}) override;
    bool AskYesNo(const std::string& text, const std::string& caption = {},
                  Answer unattended = Answer::No) override;
    Answer AskYesNoCancel(const std::string& text, const std::string& caption = {},
                          Answer unattended = Answer::Cancel) override;
    // orvel-check has no input boxes: always "cancelled".
    std::optional<std::string> Input(const std::string& caption, const std::string& text,
                                     const std::string& initial) override;

  private:
    bool yes_;
    bool terminal_;  // standard input is a terminal

    Answer Ask(const std::string& text, bool withCancel, Answer unattended);
};

}  // namespace orvel::cli
