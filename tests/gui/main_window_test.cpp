// The main window of orvel and the program's life around it, offscreen:
// the single-instance guard, the menus and their keys, the account menus,
// the timer pause, the automation text, the start-up actions with and
// without a tray, and every way out (Exit, Exit during a check, the close
// box, a failed save). A check is run against a small POP3 server inside
// the test, on the test's own thread, which answers until the first
// message is asked for and then holds the transfer open.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolBar>
#include <QtTest/QtTest>
#include <map>
#include <set>

#include "app/bridge/qt_tray_view.hpp"
#include "app/dialogs/delivery_window.hpp"
#include "app/main_window/about_box.hpp"
#include "app/main_window/single_instance.hpp"
#include "app/main_window/tip_of_the_day.hpp"
#include "app/pages/account_page.hpp"
#include "app/pages/options_page.hpp"
#include "cycle/check_cycle.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"

namespace orvel {
namespace {

using gui::MenuCommand;
using test::ProgramRig;

// The whole text of the section header, however narrow the left panel.
QString SectionHeaderText(const QWidget& window) {
    auto* header = dynamic_cast<gui::ElidedLabel*>(window.findChild<QLabel*>("SectionHeader"));
    return header ? header->FullText() : QStringLiteral("(no section header)");
}

config::Account MakeAccount(int number, std::string address, bool included,
                            std::string postOffice = "127.0.0.1:1") {
    config::Account a;
    a.number = number;
    a.full_address = std::move(address);
    a.post_office = std::move(postOffice);
    a.user = "u" + std::to_string(number);
    a.password = "pw";
    a.email_called = "0";
    a.included = included;
    return a;
}

// A POP3 server that answers a login and the message list, then holds the
// first TOP open (half a message sent) and calls `onTransfer`.
class StallingPop : public QObject {
  public:
    std::function<void()> onTransfer;

    StallingPop() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* peer = server_.nextPendingConnection();
            peer->write("+OK ready\r\n");
            QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer] { Answer(*peer); });
        });
    }
    std::string postOffice() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }

  private:
    QTcpServer server_;

    void Answer(QTcpSocket& peer) {
        while (peer.canReadLine()) {
            const QByteArray line = peer.readLine().trimmed().toUpper();
            if (line.startsWith("USER") || line.startsWith("PASS") || line.startsWith("QUIT") ||
                line.startsWith("NOOP"))
                peer.write("+OK\r\n");
            else if (line.startsWith("STAT"))
                peer.write("+OK 1 120\r\n");
            else if (line == "LIST")
                peer.write("+OK\r\n1 120\r\n.\r\n");
            else if (line.startsWith("LIST"))
                peer.write("+OK 1 120\r\n");
            else if (line == "UIDL")
                peer.write("+OK\r\n1 uid-1\r\n.\r\n");
            else if (line.startsWith("UIDL"))
                peer.write("+OK 1 uid-1\r\n");
            else if (line.startsWith("TOP")) {
                peer.write("+OK\r\nSubject: held\r\n");
                peer.flush();
                if (onTransfer) std::exchange(onTransfer, nullptr)();
            } else
                peer.write("-ERR\r\n");
        }
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void secondInstanceRaisesTheFirst() {
        const QString name = QString::fromStdString(test::FreshFolder("instance")) + "orvel.sock";
        gui::SingleInstance first(name);
        QVERIFY(!first.RaiseRunningInstance());  // nobody yet
        QVERIFY(first.Listen());

        ProgramRig rig({}, /*tray=*/true);
        QObject::connect(&first, &gui::SingleInstance::raiseRequested, rig.program.get(),
                         &gui::OrvelProgram::RaiseWindow);
        rig.window().show();
        rig.window().tray().HideToTray();
        QVERIFY(!rig.window().isVisible());

        gui::SingleInstance second(name);
        QVERIFY(second.RaiseRunningInstance());
        QTRY_VERIFY(rig.window().isVisible());
        QVERIFY(!rig.window().tray().HiddenInTray());
        // The later start does not take the socket over.
        QVERIFY(!second.Listen());
    }

    // Each key does one thing: one action per shortcut, and no Alt+letter
    // that a menu of the menu bar underlines.
    void shortcutTable_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        const std::pair<const char*, const char*> cases[] = {
            {"Alt+A", "Account Data"},
            {"F4", "Stop Timer"},
            {"F5", "Get Mail Now"},
            {"F6", "Get Next Account"},
            {"F7", "Current emailer"},
            {"Shift+Del", "Delete Spam"},
            {"Ctrl+Del", "Toggle Auto-Delete"},
            {"Ctrl+B", "Toggle Auto-Bounce"},
            {"Ctrl+Q", "E&xit"},
            {"Ctrl+P", "Toggle Preview"},
            {"Ctrl+M", "Minimize to tray after deletion"},
            {"Ctrl+E", "Empty incremental reference"},
            {"F1", "&Help Index"},
            {"Ctrl+N", "About &Orvel"},
            {"Alt+M", "Message Center"},
            {"Alt+V", "View Message"},
            {"Alt+L", "List Center"},
            {"Alt+O", "Bouncing Center"},
            {"Alt+F", "Filter Settings"},
            {"Alt+S", "Surveillance Level"},
            {"Alt+T", "Timer"},
            {"Alt+R", "Reception/Delivery"},
            {"Alt+D", "Deletion Manager"},
            {"Alt+G", "General Options"},
            {"Alt+B", "Bouncing Options"},
            {"Alt+U", "Orvel Display"},
        };
        for (const auto& [key, caption] : cases) QTest::newRow(key) << key << caption;
    }
    void shortcutTable() {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        ProgramRig rig;
        QStringList holders;
        for (QAction* a : rig.window().findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(key)) holders << a->text();
        QCOMPARE(holders, QStringList{caption});
    }
    void noKeyDoesTwoThings() {
        ProgramRig rig;
        std::map<QString, QString> owner;
        for (QAction* a : rig.window().menuBar()->actions()) {
            const QString title = a->text();
            const qsizetype amp = title.indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(title));
            owner["Alt+" + title.mid(amp + 1, 1).toUpper()] = "menu " + title;
        }
        for (QAction* a : rig.window().findChildren<QAction*>()) {
            if (a->shortcut().isEmpty()) continue;
            const QString key = a->shortcut().toString();
            const auto [it, fresh] = owner.emplace(key, a->text());
            QVERIFY2(fresh, qPrintable(key + ": " + it->second + " and " + a->text()));
        }
    }

    void accountPopupCaptions() {
        ProgramRig rig([](Session& s) {
            s.accounts().accounts = {MakeAccount(1, "ann@example.org", true),
                                     MakeAccount(2, "bob@example.org", false),
                                     MakeAccount(3, "", true), MakeAccount(4, "", false)};
            s.accounts().shown_tab = 1;
        });
        const QList<QMenu*> menus{rig.window().AccountPopup(),
                                  rig.action(MenuCommand::GetAccount)->menu()};
        for (QMenu* menu : menus) {
            QStringList built;
            for (QAction* a : menu->actions()) built << a->text();
            QCOMPARE(built, (QStringList{"#1 = ann@example.org", "#2 = bob@example.org",
                                         "#3 = ", "#4 = "}));
        }
        for (QMenu* menu : menus) {
            emit menu->aboutToShow();
            QStringList captions;
            QList<bool> ticks;
            for (QAction* a : menu->actions()) {
                captions << a->text();
                ticks << a->isChecked();
            }
            QCOMPARE(captions, (QStringList{"#1 = ann@example.org", "(#2 x bob@example.org)",
                                            "#3 = ", "(#4 x )"}));
            QCOMPARE(ticks, (QList<bool>{false, true, false, false}));
        }
    }

    // The pause holds through what restores the caption (a check, "Get
    // Next Account") and a second F4 ends it.
    void timerPauseCaptionAndGlyph() {
        ProgramRig rig;
        const QString running = "Brennix' Orvel Guard!- 1.5";
        QCOMPARE(rig.window().windowTitle(), running);
        for (int round = 0; round < 2; ++round) {
            rig.action(MenuCommand::StopTimer)->trigger();
            QCOMPARE(rig.window().windowTitle(), running + " [Timer Paused]");
            QCOMPARE(rig.statusGlyph(0), 14);
            rig.window().RestoreCaption();
            QCOMPARE(rig.window().windowTitle(), running + " [Timer Paused]");
            QVERIFY(rig.program->session().cycle()->timerPaused());
            rig.action(MenuCommand::StopTimer)->trigger();
            QCOMPARE(rig.window().windowTitle(), running);
            QCOMPARE(rig.statusGlyph(0), -1);
            QVERIFY(!rig.program->session().cycle()->timerPaused());
        }
    }

    void automationText_data() {
        QTest::addColumn<bool>("autoDelete");
        QTest::addColumn<bool>("autoBounce");
        QTest::addColumn<QString>("text");
        QTest::newRow("neither") << false << false << "";
        QTest::newRow("delete") << true << false << "Auto-Delete";
        QTest::newRow("bounce") << false << true << "Auto-Bounce";
        QTest::newRow("both") << true << true << "Auto-Delete + Auto-Bounce";
    }
    void automationText() {
        QFETCH(bool, autoDelete);
        QFETCH(bool, autoBounce);
        QFETCH(QString, text);
        ProgramRig rig;
        if (autoDelete) rig.action(MenuCommand::ToggleAutoDelete)->trigger();
        if (autoBounce) rig.action(MenuCommand::ToggleAutoBounce)->trigger();
        QCOMPARE(rig.statusText(0), text);
        const config::Options& o = rig.program->session().options();
        QCOMPARE(o.settings.automatic_deletion, autoDelete);
        QCOMPARE(o.bouncing.bounce_all_deleted, autoBounce);
    }

    // The window holds the real pages and delivery window, and what one
    // shows of an option follows a change made in the other.
    void pagesAreBoundToTheWindow() {
        ProgramRig rig;
        auto* options = qobject_cast<gui::OptionsPage*>(
            rig.window().Pages()->widget(static_cast<int>(Page::Options)));
        QVERIFY(options);
        QVERIFY(qobject_cast<gui::AccountPage*>(
            rig.window().Pages()->widget(static_cast<int>(Page::AccountData))));
        QVERIFY(rig.window().findChild<gui::TFrmWait*>());
        // The start turns to "Account Data" with its header and its bars only.
        rig.window().show();
        QCOMPARE(rig.window().Pages()->currentIndex(), static_cast<int>(Page::AccountData));
        QCOMPARE(SectionHeaderText(rig.window()), QStringLiteral("Account Data"));
        QVERIFY(rig.window().findChild<QToolBar*>("TBDelBounce")->isHidden());

        auto* autoDelete = options->findChild<QCheckBox*>(QStringLiteral("Automatic deletion"));
        QVERIFY(autoDelete);
        QVERIFY(!autoDelete->isChecked());
        autoDelete->click();                                         // on the options page ...
        QCOMPARE(rig.statusText(0), QStringLiteral("Auto-Delete"));  // ... shows in the status bar
        rig.action(MenuCommand::ToggleAutoDelete)->trigger();        // Ctrl+Del ...
        QVERIFY(!autoDelete->isChecked());                           // ... shows on the page
        QCOMPARE(rig.statusText(0), QString());
    }

    // The window stands where the options say, and the exit keeps where it
    // was moved to.
    void geometryAndBarsAreKept() {
        ProgramRig rig([](Session& s) {
            config::SettingsValues& v = s.options().settings;
            v.left = 40;
            v.top = 30;
            v.width = 1100;
            v.height = 700;
            v.left_bar_visible = false;
        });
        QCOMPARE(rig.window().size(), QSize(1100, 700));
        QCOMPARE(rig.window().pos(), QPoint(40, 30));
        QVERIFY(rig.window().findChild<QWidget*>("pnlleft")->isHidden());
        rig.window().setGeometry(60, 50, 1000, 650);
        rig.action(MenuCommand::Exit)->trigger();
        const config::SettingsValues& v = rig.program->session().options().settings;
        QCOMPARE(*v.width, rig.window().normalGeometry().width());
        QCOMPARE(*v.height, rig.window().normalGeometry().height());
        QCOMPARE(*v.left, rig.window().normalGeometry().x());
        QCOMPARE(*v.top, rig.window().normalGeometry().y());
    }

    // What the user sets in the window is there at the next start: an option
    // ticked on the Options page and an account typed on the Account Data
    // page, kept by Exit alone (the typed account is offered and kept).
    void optionAndAccountSurviveARestart() {
        const SessionPaths paths = test::FreshProgramPaths();
        const auto page = [](ProgramRig& rig, Page p) {
            return rig.window().Pages()->widget(static_cast<int>(p));
        };
        const std::pair<const char*, const char*> typed[] = {{"fullAddress", "me@example.org"},
                                                             {"postOffice", "127.0.0.1:1"},
                                                             {"user", "me"},
                                                             {"password", "secret"}};
        {
            ProgramRig rig({}, false, paths);
            rig.window().show();
            page(rig, Page::Options)->findChild<QCheckBox*>("Automatic deletion")->click();
            QWidget* accounts = page(rig, Page::AccountData);
            for (const auto& [field, text] : typed)
                QTest::keyClicks(accounts->findChild<QLineEdit*>(field), text);
            rig.prompt.answers = {Answer::Yes};
            rig.action(MenuCommand::Exit)->trigger();
            QCOMPARE(rig.ends, 1);
        }
        ProgramRig again({}, false, paths);
        QVERIFY(
            page(again, Page::Options)->findChild<QCheckBox*>("Automatic deletion")->isChecked());
        QWidget* accounts = page(again, Page::AccountData);
        for (const auto& [field, text] : typed)
            QCOMPARE(accounts->findChild<QLineEdit*>(field)->text(), QString::fromUtf8(text));
        QCOMPARE(again.prompt.Count("message"), std::size_t{0});
    }

    void minimizeAfterDeletionGlyph() {
        ProgramRig rig;
        const bool initially = rig.program->session().options().settings.minimize_to_system_tray;
        QCOMPARE(rig.statusGlyph(2), initially ? 15 : -1);
        rig.action(MenuCommand::MinimizeAfterDeletion)->trigger();
        QCOMPARE(rig.statusGlyph(2), initially ? -1 : 15);
    }

    void sideBarReachesEveryPage() {
        ProgramRig rig;
        for (std::size_t i = 0; i < kPageCount; ++i) {
            const Page page = static_cast<Page>(i);
            rig.window().GoToPage(QString::fromUtf8(PageCaption(page).data()));
            QCOMPARE(rig.window().Pages()->currentIndex(), static_cast<int>(i));
            QCOMPARE(SectionHeaderText(rig.window()), QString::fromUtf8(PageCaption(page).data()));
            // The page's own bars show, and only on their page.
            const Toolbars bars = ToolbarsFor(page, false);
            const std::pair<const char*, bool> shown[] = {{"TLBRMsgviewer", bars.msgViewer},
                                                          {"tlbrviewdelbnc", bars.viewerMarkers},
                                                          {"ToolBar3", bars.toolBar3},
                                                          {"TBDelBounce", bars.delBounce},
                                                          {"ToolBar1", true}};
            for (const auto& [name, visible] : shown)
                QCOMPARE(!rig.window().findChild<QToolBar*>(name)->isHidden(), visible);
        }
        // "Write us!" writes to us and leaves the page as it is.
        rig.window().GoToPage(kWriteUs);
        QCOMPARE(rig.window().Pages()->currentIndex(), static_cast<int>(kPageCount - 1));
    }

    // "Minimize to System Tray upon Start" hides the window only where a
    // tray can bring it back; the tip of the day never holds the start.
    void startUpActionsWithAndWithoutTray() {
        for (bool tray : {false, true}) {
            ProgramRig rig({}, tray);
            rig.window().show();
            rig.program->StartUpActions();
            QCOMPARE(rig.window().isVisible(), !tray);
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            auto* tip = rig.window().findChild<gui::TipOfTheDay*>();
            QVERIFY(tip && tip->isVisible());
            tip->NextTip();
            tip->close();
            QCOMPARE(rig.program->session().options().settings.current_daily_tip, 2);
            QVERIFY(rig.program->session().cycle()->timer().enabled());
        }
    }

    void exitSavesAndEnds() {
        ProgramRig rig;
        rig.action(MenuCommand::Exit)->trigger();
        QCOMPARE(rig.ends, 1);
        QVERIFY(rig.program->Ended());
        QCOMPARE(rig.prompt.Count("message"), std::size_t{0});
        rig.action(MenuCommand::Exit)->trigger();
        QCOMPARE(rig.ends, 1);
    }

    void closeBoxIsExit() {
        ProgramRig rig;
        rig.window().show();
        QVERIFY(!rig.window().close());  // the program, not the window, decides
        QCOMPARE(rig.ends, 1);
        QVERIFY(rig.program->Ended());
    }

    void exitWhoseSaveFailsSaysWhich() {
        test::FreshFolder("nostore");
        SessionPaths paths = test::FreshProgramPaths();
        paths.storePath = "/proc/orvel-no-store/store.sqlite";
        ProgramRig rig({}, false, paths);
        rig.action(MenuCommand::Exit)->trigger();
        QCOMPARE(rig.ends, 1);
        QCOMPARE(rig.prompt.Count("message"), std::size_t{1});
        QVERIFY(rig.prompt.shown.back().text.find("Not saved: settings store") !=
                std::string::npos);
    }

    // The first Exit during a check brings the delivery window forward; the
    // second cancels the check, and the program saves and ends only once
    // the check has returned, never from inside its network exchange.
    void exitWhileBusyThenAgain() {
        StallingPop pop;
        ProgramRig rig([&pop](Session& s) {
            s.options().bouncing.all_or_selected = config::kAllSimultaneously;
            s.options().settings.minimize_to_system_tray = false;
            s.accounts().accounts = {MakeAccount(1, "ann@example.org", true, pop.postOffice())};
            // The cancelled check still waits for the rest of the held text
            // (to stay in step for QUIT) until its time-out: a short one.
            s.popClient().TimeOut = 2000;
        });
        CheckCycle& cycle = *rig.program->session().cycle();
        bool inside = false;
        pop.onTransfer = [&] {
            inside = true;
            QVERIFY(cycle.busy());
            rig.action(MenuCommand::Exit)->trigger();
            QVERIFY(!rig.program->Ended());
            QVERIFY(cycle.busy());
            rig.action(MenuCommand::Exit)->trigger();
            QVERIFY(!rig.program->Ended());
            QCOMPARE(rig.ends, 0);
        };
        rig.action(MenuCommand::GetMailNow)->trigger();
        QVERIFY(inside);
        QVERIFY(!cycle.busy());
        QVERIFY(rig.program->Ended());
        QCOMPARE(rig.ends, 1);
    }

    void desktopSessionEndNeverRefuses() {
        ProgramRig rig;
        rig.program->SessionEnds();
        QCOMPARE(rig.ends, 1);
        QVERIFY(rig.program->Ended());
    }

    void aboutBoxMemoryLines_data() {
        QTest::addColumn<QString>("meminfo");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("used");
        QTest::newRow("kernel") << "MemTotal:       16314096 kB\nMemFree:  100 kB\n"
                                   "MemAvailable:   10197560 kB\n"
                                << "Available Memory: 16,314,096 KB"
                                << "Percentage of memory used: 37 %";
        QTest::newRow("old kernel") << "MemTotal: 1000 kB\nMemFree: 250 kB\n"
                                    << "Available Memory: 1,000 KB"
                                    << "Percentage of memory used: 75 %";
        QTest::newRow("unreadable") << "nothing here"
                                    << ""
                                    << "";
    }
    void aboutBoxMemoryLines() {
        QFETCH(QString, meminfo);
        QFETCH(QString, available);
        QFETCH(QString, used);
        const QByteArray bytes = meminfo.toLatin1();
        const gui::MemoryLines lines =
            gui::MemoryLinesOf(std::string_view(bytes.constData(), bytes.size()));
        QCOMPARE(lines.available, available);
        QCOMPARE(lines.used, used);
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::MainWindowTest)
#include "main_window_test.moc"
