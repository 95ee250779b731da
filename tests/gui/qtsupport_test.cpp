// What the three Qt programs share: when they can open windows at all, how
// the application is named and iconed, and labels that never read markup.
#include <QLabel>
#include <QProcess>
#include <QtTest/QtTest>

#include "app/main_window/main_window.hpp"
#include "gui_test_main.hpp"
#include "qtsupport/application.hpp"
#include "qtsupport/plain_text.hpp"

using orvel::gui::DisplayEnvironment;

class QtSupportTest : public QObject {
    Q_OBJECT
  private slots:
    // A value made only of blanks counts as unset. Any one of a platform name, an X display or a
    // Wayland display is enough to allow windows.
    void can_show_windows_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("can");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << false;
        QTest::newRow("blanks only") << " "
                                     << " "
                                     << "" << false;
        QTest::newRow("X11") << ""
                             << ":0"
                             << "" << true;
        QTest::newRow("Wayland") << ""
                                 << ""
                                 << "wayland-0" << true;
        QTest::newRow("offscreen") << "offscreen"
                                   << ""
                                   << "" << true;
    }
    void can_show_windows() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(bool, can);
        // The three values are passed in the order platform, X display, Wayland display.
        QCOMPARE(orvel::gui::CanShowWindows(DisplayEnvironment{platform, display, wayland}), can);
    }

    void orvel_is_named_and_has_its_icon() {
        // Configures the shared application object, so the name, organization, version and icon
        // remain set for the rest of this test run.
        orvel::gui::ConfigureApplication(*qApp, orvel::gui::OrvelIdentity());
        QCOMPARE(QApplication::applicationName(), QStringLiteral("orvel"));
        QCOMPARE(QApplication::organizationName(), QStringLiteral("Brennix"));
        QVERIFY(!QApplication::applicationVersion().isEmpty());
        QVERIFY(!QApplication::windowIcon().isNull());
        // A non-empty size list shows that the icon actually loaded images, not just an icon
        // object with nothing in it.
        QVERIFY(!QApplication::windowIcon().availableSizes().isEmpty());
        // The window is built after ConfigureApplication, so it can take the application's icon.
        orvel::gui::TFrmMain window;
        QVERIFY(!window.windowIcon().isNull());
    }

    void plain_label_shows_markup_literally() {
        QWidget parent;
        // The parent is passed in, and the check below confirms that the label belongs to it.
        QLabel* label = orvel::gui::MakePlainLabel(
            QStringLiteral("<a href=\"http://x.example\">x</a>"), parent);
        QCOMPARE(label->parent(), &parent);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->openExternalLinks());
        // Links neither open externally nor respond to the mouse.
        QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));
        // A label that already shows text is made literal too.
        QLabel rich(QStringLiteral("<b>x</b>"));
        // TextBrowserInteraction includes the link flags. MakePlain must remove keyboard link
        // access while keeping mouse selection.
        rich.setTextInteractionFlags(Qt::TextBrowserInteraction);
        orvel::gui::MakePlain(rich);
        QCOMPARE(rich.textFormat(), Qt::PlainText);
        QVERIFY(!(rich.textInteractionFlags() & Qt::LinksAccessibleByKeyboard));
        QVERIFY(rich.textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // A lone CR, a CR LF pair and a lone LF each count as one break. "\r\r\n" is two breaks: a
    // lone CR followed by a CR LF pair.
    void line_breaks_become_new_lines_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("CR") << "a\rb"
                            << "a\nb";
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a\nb";
        QTest::newRow("LF") << "a\nb"
                            << "a\nb";
        QTest::newRow("CR CR LF") << "a\r\r\nb"
                                  << "a\n\nb";
    }
    void line_breaks_become_new_lines() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(orvel::gui::WithNewlines(in), out);
    }

    // Without a display the programs say why and end, instead of Qt's abort.
    void programs_refuse_to_start_without_a_display_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("orvel") << ORVEL_BIN_ORVEL;
        QTest::newRow("OrvelUp") << ORVEL_BIN_UPDATER;
        QTest::newRow("OrvelWiz") << ORVEL_BIN_WIZARD;
    }
    // Removes the three variables that could provide a display, then waits with no timeout. The
    // program must exit normally with code 1 and "no display" on stderr.
    void programs_refuse_to_start_without_a_display() {
        QFETCH(QString, program);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForFinished(-1));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("no display"));
    }
};

ORVEL_GUI_TEST_MAIN(QtSupportTest)
#include "qtsupport_test.moc"
