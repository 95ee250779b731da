// The "Bouncing Templates" and "Zarovovezu" pages on the real main window,
// offscreen, over a program folder holding the shipped templates.
#include <QComboBox>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QtTest/QtTest>
#include <filesystem>

#include "cycle/template_book.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"
#include "session/session.hpp"

namespace orvel {

namespace {

namespace fs = std::filesystem;

// Fresh folders whose program folder holds the shipped templates and a
// second Heavy template.
SessionPaths PathsWithTemplates() {
    // Every .ovt file in the source data folder is copied into a fresh program folder.
    SessionPaths paths = test::FreshProgramPaths();
    const fs::path data = fs::path(ORVEL_SOURCE_DIR) / "data";
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().extension() == ".ovt")
            fs::copy_file(entry.path(), fs::path(paths.appPath) / entry.path().filename());
    // Paths are joined with +, so appPath must already end with a separator. heavy.ovt lists two
    // template names, the second of which gets its own file below.
    test::WriteFile(paths.appPath + "heavy.ovt", "Message Too Large\r\nHeavy Two\r\n");
    test::WriteFile(paths.appPath + "Heavy Two.ovt", "second heavy\r\n");
    return paths;
}

void LeaveEditor(QPlainTextEdit* editor) {
    // A synthetic FocusOut is delivered synchronously, so the editor's leave handling runs without
    // a real focus change in offscreen mode.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(editor, &out);
}

}  // namespace

class TemplatePagesTest : public QObject {
    Q_OBJECT
  private slots:
    void SavedEditIsShownAfterARestart() {
        const SessionPaths paths = PathsWithTemplates();
        {
            test::ProgramRig rig({}, false, paths);
            rig.window().GoToPage(QStringLiteral("Bouncing Templates"));
            auto* selector = rig.window().findChild<QComboBox*>(QStringLiteral("cmbreject"));
            auto* editor = rig.window().findChild<QPlainTextEdit*>(QStringLiteral("mmreject"));
            QVERIFY(selector && editor);
            QCOMPARE(selector->currentText(), QStringLiteral("Delivery Failure"));
            QVERIFY(editor->toPlainText().contains(QStringLiteral("$MSG$")));
            editor->setPlainText(QStringLiteral("edited line\nsecond"));
            // The answer must be queued before the editor is left, because the save question is
            // asked during the focus-out.
            rig.prompt.answers = {Answer::Yes};
            LeaveEditor(editor);
            QCOMPARE(rig.prompt.Count("yesno"), std::size_t{1});
            QCOMPARE(rig.prompt.shown.back().text, std::string(kSaveTemplateQuestion));
        }
        QCOMPARE(test::ReadFile(paths.appPath + "Delivery Failure.ovt"),
                 std::string("edited line\r\nsecond\r\n"));
        test::ProgramRig again({}, false, paths);
        again.window().GoToPage(QStringLiteral("Bouncing Templates"));
        auto* editor = again.window().findChild<QPlainTextEdit*>(QStringLiteral("mmreject"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("edited line\nsecond"));
        // The session holds the template as lines without their terminators.
        QCOMPARE(again.program->session().templates().CurrentText(TemplateKind::Rejection),
                 (StringList{"edited line", "second"}));
    }

    // After the user answers No, leaving the unchanged editor again asks nothing, so only one
    // prompt is counted over both focus-outs.
    void NoKeepsTheFileAndARefusedNameWritesNothing() {
        const SessionPaths paths = PathsWithTemplates();
        test::ProgramRig rig({}, false, paths);
        rig.window().GoToPage(QStringLiteral("Bouncing Templates"));
        auto* selector = rig.window().findChild<QComboBox*>(QStringLiteral("cmbcomplaints"));
        auto* editor = rig.window().findChild<QPlainTextEdit*>(QStringLiteral("mmcomplaints"));
        const std::string before = test::ReadFile(paths.appPath + "Abuse Complaint.ovt");
        editor->setPlainText(QStringLiteral("not kept"));
        rig.prompt.answers = {Answer::No};
        LeaveEditor(editor);
        LeaveEditor(editor);
        QCOMPARE(rig.prompt.Count(), std::size_t{1});
        QCOMPARE(test::ReadFile(paths.appPath + "Abuse Complaint.ovt"), before);
        // A typed name that is a list file's is refused, the list kept.
        selector->setEditText(QStringLiteral("complaints"));
        editor->setPlainText(QStringLiteral("would overwrite the list"));
        rig.prompt.answers = {Answer::Yes};
        LeaveEditor(editor);
        QCOMPARE(rig.prompt.Count("message"), std::size_t{1});
        QCOMPARE(test::ReadFile(paths.appPath + "complaints.ovt"),
                 std::string("Abuse Complaint\r\n"));
    }

    void ZarovovezuShowsTheHeavyChoiceOnGoingThere() {
        test::ProgramRig rig({}, false, PathsWithTemplates());
        rig.window().GoToPage(QStringLiteral("Bouncing Templates"));
        auto* heavy = rig.window().findChild<QComboBox*>(QStringLiteral("cmbheavy"));
        // The two entries come from the two names in heavy.ovt.
        QCOMPARE(heavy->count(), 2);
        heavy->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted here as a user's
        // choice would emit it.
        emit heavy->activated(1);
        rig.window().GoToPage(QStringLiteral("Zarovovezu"));
        auto* box = rig.window().findChild<QComboBox*>(QStringLiteral("cmbzarovovezu"));
        QCOMPARE(box->currentText(), QStringLiteral("Heavy Two"));
        auto* text = rig.window().findChild<QPlainTextEdit*>(QStringLiteral("mmzarovovezu"));
        QCOMPARE(text->toPlainText(), QStringLiteral("second heavy"));
        // The size limit is the stored option, by value name.
        auto* limit = rig.window().findChild<QSpinBox*>(QStringLiteral("SEMaxHeavySize"));
        // 250 is the value read from the stored option.
        QCOMPARE(limit->value(), 250);
        limit->setValue(300);
        // The option is updated at once and is kept as a string.
        QCOMPARE(rig.program->session().options().bouncing.max_heavy_size, std::string("300"));
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::TemplatePagesTest)
#include "template_pages_test.moc"
