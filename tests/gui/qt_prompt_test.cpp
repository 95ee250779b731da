// The core's prompts as real Qt dialogs: text shown literally with its line
// breaks, buttons mapped to the core's answers. Each dialog is answered from
// the event loop it runs, once it is open.
#include "app/bridge/qt_prompt.hpp"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QtTest>
#include <functional>

#include "app/bridge/qt_event_pump.hpp"
#include "gui_test_main.hpp"

using orvel::Answer;
using orvel::gui::QtPrompt;

namespace {

// Runs `act` on the modal dialog of type D as soon as it is open (the timer
// fires from the dialog's own event loop).
template <class D>
void WhenOpen(std::function<void(D&)> act) {
    // A zero-delay single shot is queued and then run by the event loop that the dialog's exec
    // starts. If the active modal widget is not yet a D, the call queues itself again, so it is
    // retried on each loop pass until a D is open. `act` is captured by value, so it outlives this
    // call.
    QTimer::singleShot(0, [act] {
        // qobject_cast yields null both when nothing modal is open and when the modal widget is of
        // another class. Either case leads to a retry.
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            WhenOpen<D>(act);
    });
}

// What a message box showed, read from its widgets, then answered.
struct Shown {
    // The box's window title, compared with the caption passed to the prompt or with the fallback
    // name.
    QString title;
    // The main label's text after any rewriting the prompt does, such as line-break conversion.
    QString label;
    // Starts as AutoText, so a box whose label could not be found fails every PlainText check.
    Qt::TextFormat format = Qt::AutoText;
    // Standard-button values in the order the box lists them, used to check the count and the kind
    // of buttons offered.
    QList<QMessageBox::StandardButton> buttons;
};

// `shown` is captured by reference, so it must stay alive until the prompt call that opens the box
// returns. AnswerBox must be called before that call, because the call blocks until the box is
// answered. The widgets are read before `answer` runs, since answering closes the box.
void AnswerBox(Shown& shown, const std::function<void(QMessageBox&)>& answer) {
    WhenOpen<QMessageBox>([&shown, answer](QMessageBox& box) {
        // The label is looked up by this object name. When it is missing, `label` stays empty and
        // `format` stays AutoText.
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown.title = box.windowTitle();
        shown.label = label ? label->text() : QString();
        shown.format = label ? label->textFormat() : Qt::AutoText;
        // standardButton maps each button widget back to its enum value, so the buttons can be
        // compared as values.
        for (QAbstractButton* b : box.buttons()) shown.buttons.append(box.standardButton(b));
        answer(box);
    });
}

std::function<void(QMessageBox&)> Click(QMessageBox::StandardButton which) {
    // The chosen button must be one the box shows, because button() is dereferenced without a
    // check.
    return [which](QMessageBox& box) { box.button(which)->click(); };
}

// Escape is sent to the box itself. The answer it produces is checked by the yes/no and
// yes/no/cancel tests.
void PressEscape(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }

}  // namespace

class QtPromptTest : public QObject {
    Q_OBJECT
  private slots:
    // Set once for the whole test run, so a message with an empty caption can be checked against
    // this name.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Orvel Test")); }

    // Checks that "\r\r" becomes two newlines and "\r\n" becomes one. The tags in both the text
    // and the caption stay as literal characters.
    void message_shows_markup_literally_with_line_breaks() {
        QtPrompt prompt;
        Shown shown;
        AnswerBox(shown, Click(QMessageBox::Ok));
        prompt.Message(
            "Subject: <b>Win</b> <img src=\"http://x.example/t.png\">\r\rSecond\r\nThird",
            "From <i>x</i>");
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.label,
                 QStringLiteral(
                     "Subject: <b>Win</b> <img src=\"http://x.example/t.png\">\n\nSecond\nThird"));
        QCOMPARE(shown.title, QStringLiteral("From <i>x</i>"));
        // A plain message offers exactly one button, Ok.
        QCOMPARE(shown.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }

    // Message is called with only its text, and the title then falls back to the display name set
    // in initTestCase.
    void empty_caption_is_the_program_name() {
        QtPrompt prompt;
        Shown shown;
        AnswerBox(shown, Click(QMessageBox::Ok));
        prompt.Message("Done.");
        QCOMPARE(shown.title, QStringLiteral("Orvel Test"));
    }

    // A platform-specific phrase in the text is replaced by a generic one, and the rest of the
    // sentence is kept.
    void windows_services_are_named_as_on_this_desktop() {
        QtPrompt prompt;
        Shown shown;
        AnswerBox(shown, Click(QMessageBox::Ok));
        prompt.Message("Brennix' Orvel cannot find settings in Windows Registry.");
        QCOMPARE(shown.label,
                 QStringLiteral("Brennix' Orvel cannot find settings in its settings store."));
    }

    // Each Message blocks until it is answered, so each call needs its own AnswerBox queued just
    // before it. Valid UTF-8 bytes are shown as they are. Text and caption holding a byte that is
    // not valid UTF-8 are still decoded, and both come out as the expected UTF-8 characters.
    void message_bytes_are_decoded_for_display() {
        QtPrompt prompt;
        Shown utf8, eightBit;
        AnswerBox(utf8, Click(QMessageBox::Ok));
        prompt.Message("\xE2\x82\xAC 5");
        AnswerBox(eightBit, Click(QMessageBox::Ok));
        prompt.Message("caf\xE9", "Re: caf\xE9");
        QCOMPARE(utf8.label, QString::fromUtf8("\xE2\x82\xAC 5"));
        QCOMPARE(eightBit.label, QString::fromUtf8("caf\xC3\xA9"));
        QCOMPARE(eightBit.title, QString::fromUtf8("Re: caf\xC3\xA9"));
    }

    void yes_no_answers_data() {
        QTest::addColumn<int>("how");  // 0 Yes, 1 No, 2 Escape
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes") << 0 << true;
        QTest::newRow("No") << 1 << false;
        QTest::newRow("Escape is No") << 2 << false;
    }
    void yes_no_answers() {
        QFETCH(int, how);
        QFETCH(bool, answer);
        QtPrompt prompt;
        Shown shown;
        // The explicit std::function gives the conditional's branches one common type, because
        // Click returns a std::function while PressEscape is a plain function.
        AnswerBox(shown, how == 0   ? Click(QMessageBox::Yes)
                         : how == 1 ? Click(QMessageBox::No)
                                    : std::function<void(QMessageBox&)>(PressEscape));
        // The unattended answer is for a program that cannot ask; a window can.
        QCOMPARE(prompt.AskYesNo("Delete <b>all</b>?", {}, Answer::Yes), answer);
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.label, QStringLiteral("Delete <b>all</b>?"));
        // Two buttons are expected, and Escape counts as No.
        QCOMPARE(shown.buttons.size(), 2);
    }

    void yes_no_cancel_answers_data() {
        QTest::addColumn<int>("how");  // 0 Yes, 1 No, 2 Cancel, 3 Escape, 4 closed
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << 0 << int(Answer::Yes);
        QTest::newRow("No") << 1 << int(Answer::No);
        QTest::newRow("Cancel") << 2 << int(Answer::Cancel);
        QTest::newRow("Escape is Cancel") << 3 << int(Answer::Cancel);
        QTest::newRow("closed is Cancel") << 4 << int(Answer::Cancel);
    }
    void yes_no_cancel_answers() {
        QFETCH(int, how);
        QFETCH(int, answer);
        // Entries are indexed by `how`, so their order must match the numbering in
        // yes_no_cancel_answers_data.
        const std::function<void(QMessageBox&)> ways[] = {
            Click(QMessageBox::Yes), Click(QMessageBox::No), Click(QMessageBox::Cancel),
            PressEscape, [](QMessageBox& box) { box.close(); }};
        QtPrompt prompt;
        Shown shown;
        AnswerBox(shown, ways[how]);
        // The result is cast to int because the data column stores answers as ints.
        QCOMPARE(int(prompt.AskYesNoCancel("Keep?", "Q", Answer::Yes)), answer);
        // Three buttons are expected. Escape and closing the window both give Cancel.
        QCOMPARE(shown.buttons.size(), 3);
        QCOMPARE(shown.format, Qt::PlainText);
    }

    void input_shows_its_text_literally_and_returns_what_was_typed() {
        QtPrompt prompt;
        QString label;
        Qt::TextFormat format = Qt::AutoText;
        QString initial;
        // Captures the locals by reference. They are only read after Input returns, by which time
        // the dialog has been accepted.
        WhenOpen<QInputDialog>([&](QInputDialog& dialog) {
            // Takes the dialog's first QLabel child as the prompt text.
            auto* shownLabel = dialog.findChild<QLabel*>();
            label = shownLabel ? shownLabel->text() : QString();
            format = shownLabel ? shownLabel->textFormat() : Qt::AutoText;
            initial = dialog.textValue();
            dialog.setTextValue(QString::fromUtf8("Nouveau \xE2\x82\xAC"));
            dialog.accept();
        });
        const auto typed =
            prompt.Input("Name", "Name for <b>this</b>:\rline two", "\xC3\xA9t\xC3\xA9");
        // The default passed as UTF-8 bytes appears as the dialog's starting value.
        QCOMPARE(initial, QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(label, QStringLiteral("Name for <b>this</b>:\nline two"));
        QVERIFY(typed.has_value());
        // The typed text comes back as UTF-8 bytes.
        QCOMPARE(*typed, std::string("Nouveau \xE2\x82\xAC"));

        WhenOpen<QInputDialog>([](QInputDialog& dialog) { dialog.reject(); });
        // A rejected dialog yields no value, not the default "x".
        QVERIFY(!prompt.Input("Name", "Name:", "x").has_value());
    }

    // What is pending in Qt runs while the core pumps: a click queued
    // during a transfer is handled before the next socket call.
    void event_pump_runs_what_is_pending() {
        orvel::gui::QtEventPump pump;
        bool clicked = false;
        // A queued connection posts the lambda to this thread's event queue instead of calling it.
        // That is why `clicked` is still false until ProcessEvents runs.
        QMetaObject::invokeMethod(
            this, [&] { clicked = true; }, Qt::QueuedConnection);
        QVERIFY(!clicked);
        pump.ProcessEvents();
        QVERIFY(clicked);
    }
};

ORVEL_GUI_TEST_MAIN(QtPromptTest)
#include "qt_prompt_test.moc"
