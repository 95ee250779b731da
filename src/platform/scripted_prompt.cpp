/*
 * Each prompt call records its kind, caption and text in `shown` before answering. The questions
 * draw from `answers` through Next, and Input draws from `inputs`, so a test can queue replies and
 * then check with Count how many of each kind of text appeared.
 */
#include "platform/scripted_prompt.hpp"

namespace orvel {

Answer ScriptedPrompt::Next(Answer unattended) {
    // With the queue empty, `fallback` wins whenever it is set (Yes by default); only a test that
    // clears it gets each question's own unattended answer back.
    if (answers.empty()) return fallback.value_or(unattended);
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedPrompt::Message(const std::string& text, const std::string& caption) {
    shown.push_back({"message", caption, text, std::nullopt});
}

bool ScriptedPrompt::AskYesNo(const std::string& text, const std::string& caption,
                              Answer unattended) {
    shown.push_back({"yesno", caption, text, unattended});
    return Next(unattended) == Answer::Yes;
}

Answer ScriptedPrompt::AskYesNoCancel(const std::string& text, const std::string& caption,
                                      Answer unattended) {
    shown.push_back({"yesnocancel", caption, text, unattended});
    return Next(unattended);
}

std::optional<std::string> ScriptedPrompt::Input(const std::string& caption,
                                                 const std::string& text,
                                                 const std::string& initial) {
    shown.push_back({"input", caption, text, std::nullopt});
    // No queued input left: the initial text comes back, as if the user accepted it unchanged.
    if (inputs.empty()) return initial;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

std::size_t ScriptedPrompt::Count(const std::string& kind) const {
    if (kind.empty()) return shown.size();
    std::size_t n = 0;
    for (const auto& s : shown) n += (s.kind == kind);
    return n;
}

}  // namespace orvel
