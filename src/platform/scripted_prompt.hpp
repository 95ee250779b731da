// A Prompt with answers given in advance: the tests' and the unattended
// command line's stand-in for the user. Every text shown is recorded.
#pragma once

#include <deque>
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
    };

    // Answers used in order; when they run out, `fallback` answers.
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> inputs;
    Answer fallback = Answer::Yes;
    std::vector<Shown> shown;

    void Message(const std::string& text, const std::string& caption = {}) override;
    bool AskYesNo(const std::string& text, const std::string& caption = {}) override;
    Answer AskYesNoCancel(const std::string& text, const std::string& caption = {}) override;
    std::optional<std::string> Input(const std::string& caption, const std::string& text,
                                     const std::string& initial) override;

    // Number of shown texts of a kind ("" for all).
    std::size_t Count(const std::string& kind = {}) const;

private:
    Answer Next();
};

}  // namespace orvel
