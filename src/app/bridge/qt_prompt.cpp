/*
 * Turns the core's notices, questions and text requests into modal Qt dialogs over parent_. Every
 * shown text passes through Shown, and an empty caption falls back to the application's display
 * name. Ask builds each QMessageBox with plain text format, runs it with exec and hands back the
 * pressed button. The yes/no and yes/no/cancel methods map that button to the core's answers.
 */
#include "app/bridge/qt_prompt.hpp"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "app/bridge/display_text.hpp"
#include "common/desktop_names.hpp"
#include "qtsupport/plain_text.hpp"

namespace orvel::gui {
namespace {

// The core's texts may quote message bytes: decoded as message text is. The
// Windows services they name are shown under their names here.
QString Shown(const std::string& text) { return WithNewlines(DisplayText(ForThisDesktop(text))); }

QString Caption(const std::string& caption) {
    return caption.empty() ? QApplication::applicationDisplayName() : Shown(caption);
}

QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const std::string& text,
                                const std::string& caption, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, Caption(caption), QString(), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(Shown(text));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtPrompt::Message(const std::string& text, const std::string& caption) {
    Ask(parent_, QMessageBox::Information, text, caption, QMessageBox::Ok);
}

bool QtPrompt::AskYesNo(const std::string& text, const std::string& caption, Answer) {
    return Ask(parent_, QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

Answer QtPrompt::AskYesNoCancel(const std::string& text, const std::string& caption, Answer) {
    switch (Ask(parent_, QMessageBox::Question, text, caption,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            // Cancel and any other result, such as a box closed by its escape button, answer
            // Cancel.
            return Answer::Cancel;
    }
}

std::optional<std::string> QtPrompt::Input(const std::string& caption, const std::string& text,
                                           const std::string& initial) {
    QInputDialog dialog(parent_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Caption(caption));
    dialog.setLabelText(Shown(text));
    // The initial text is only decoded for display; it does not pass through ForThisDesktop or
    // WithNewlines as the label does.
    dialog.setTextValue(DisplayText(initial));
    MakeLabelsPlain(dialog);  // QInputDialog has no text format of its own
    // A cancelled dialog gives no value, which differs from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace orvel::gui
