// F5 in the main window against the private Dovecot: the real POP3 client,
// analysis and verdict, pumping Qt's events, with the window's views bound
// to the cycle. The check fills the message center, shows its progress in
// the status bar and the tray, and comes back to idle; a timer paused
// before it stays paused after it.
#include <QtTest/QtTest>

#include "app/bridge/qt_tray_view.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/live_support.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"
#include "pop3/dovecot_server.hpp"

namespace orvel {

class MainWindowDovecotTest : public QObject {
    Q_OBJECT
  private slots:
    void getMailNowChecksAndReturnsToIdle() {
        const test::DovecotServer* server = test::LiveServer();
        QVERIFY(server);
        const std::string user = test::UniqueUserName("frame");
        QVERIFY(server->AddUser(user, "pw", 3, 0));
        SessionPaths paths = test::FreshProgramPaths();
        test::CopyListFiles(paths.appPath);
        test::ProgramRig rig(
            [&](Session& s) {
                s.options().bouncing.all_or_selected = config::kAllSimultaneously;
                s.options().settings.minimize_to_system_tray = false;
                s.accounts().accounts = {test::LiveAccount(*server, user)};
            },
            false, paths);
        CheckCycle& cycle = *rig.program->session().cycle();
        rig.action(gui::MenuCommand::StopTimer)->trigger();

        bool animated = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { animated = animated || rig.window().tray().Animating(); });
        watch.start(0);
        rig.action(gui::MenuCommand::GetMailNow)->trigger();
        watch.stop();

        QVERIFY(!cycle.busy());
        QCOMPARE(cycle.center().Count(), std::size_t{3});
        QVERIFY(animated);
        QVERIFY(!rig.window().tray().Animating());
        QCOMPARE(rig.window().RunDepth(), 0);
        QVERIFY(rig.action(gui::MenuCommand::GetMailNow)->isEnabled());
        QVERIFY2(rig.statusText(2).contains("3 msg(s) analyzed!"), qPrintable(rig.statusText(2)));
        QVERIFY2(rig.statusText(1).contains("Number of Accounts: 1"),
                 qPrintable(rig.statusText(1)));
        // The end of the check did not undo the pause.
        QVERIFY(cycle.timerPaused());
        QVERIFY(rig.window().windowTitle().endsWith(" [Timer Paused]"));
        QCOMPARE(rig.prompt.Count("message"), std::size_t{0});
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::MainWindowDovecotTest)
#include "main_window_dovecot_test.moc"
