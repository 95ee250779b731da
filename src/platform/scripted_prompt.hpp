// A Prompt with answers given in advance: the tests' stand-in for the user.
// Every text shown is recorded, with the answer the question names for
// unattended use.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompt.hpp"

namespace orvel {

class ScriptedPrompt : public Prompt {
  public:
    struct Shown {
        std::string kind;  // "message", "yesno", "yesnocancel", "input"
        std::string caption;
        std::string text;
        std::optional<Answer> unattended;  // what a question would get with nobody there
    };

    // Answers used in order; when they run out, `fallback` answers, or, when
    // it is empty, each question's own unattended answer (nobody there).
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> inputs;
    std::optional<Answer> fallback = Answer::Yes;
    std::vector<Shown> shown;

    void Message(const std::string& text, const std::string& caption = {}) override;
    bool AskYesNo(const std::string& text, const std::string& caption = {},
                  Answer unattended = Answer::No) override;
    Answer AskYesNoCancel(const std::string& text, const std::string& caption = {},
                          Answer unattended = Answer::Cancel) override;
    std::optional<std::string> Input(const std::string& caption, const std::string& text,
                                     const std::string& initial) override;

    // Number of shown texts of a kind ("" for all).
    std::size_t Count(const std::string& kind = {}) const;

  private:
    Answer Next(Answer unattended);
};

}  // namespace orvel
