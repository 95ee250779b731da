// The core's questions and notices as Qt dialogs.
//
// Every text is shown literally (it may quote a subject or a sender, which
// must never be read as HTML), with the core's CR line breaks as new lines.
// A box closed without a choice answers as its Escape button does: No for
// Yes/No, Cancel for Yes/No/Cancel.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/prompt.hpp"

namespace orvel::gui {

class QtPrompt : public Prompt {
  public:
    // Dialogs open over `parent` (none: on their own).
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}

    void Message(const std::string& text, const std::string& caption = {}) override;
    // `unattended` is not used: a window can always ask.
    bool AskYesNo(const std::string& text, const std::string& caption = {},
                  Answer unattended = Answer::No) override;
    Answer AskYesNoCancel(const std::string& text, const std::string& caption = {},
                          Answer unattended = Answer::Cancel) override;
    std::optional<std::string> Input(const std::string& caption, const std::string& text,
                                     const std::string& initial) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace orvel::gui
