// The core's way to ask the user something or tell them something.
//
// The core never opens a window itself: orvel answers these calls with Qt
// message boxes, orvel-check with the terminal (or scripted answers), and the
// tests with ScriptedPrompt, which records every text it was shown.
#pragma once

#include <optional>
#include <string>

namespace orvel {

enum class Answer { Yes, No, Cancel };

class Prompt {
  public:
    virtual ~Prompt() = default;
    // A message box with an OK button. `caption` may be empty (the program's title).
    virtual void Message(const std::string& text, const std::string& caption = {}) = 0;
    // A question with Yes and No buttons. `unattended` is the answer given
    // when nobody can be asked (orvel-check without a terminal): the code
    // that asks names the answer that keeps the user's data, so a question
    // whose No would throw something away says Yes here.
    virtual bool AskYesNo(const std::string& text, const std::string& caption = {},
                          Answer unattended = Answer::No) = 0;
    // A question with Yes, No and Cancel buttons; `unattended` as above.
    virtual Answer AskYesNoCancel(const std::string& text, const std::string& caption = {},
                                  Answer unattended = Answer::Cancel) = 0;
    // A one-line input box; nullopt when the user cancels.
    virtual std::optional<std::string> Input(const std::string& caption, const std::string& text,
                                             const std::string& initial) = 0;
};

}  // namespace orvel
