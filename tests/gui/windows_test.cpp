// The three programs' windows carry the captions users know them by.
#include <QtTest/QtTest>

#include "app/main_window/main_window.hpp"
#include "gui_test_main.hpp"
#include "updater/main_window.hpp"
#include "wizard/main_window.hpp"

class WindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // Constructing each form is enough to set its caption. Only the main window is also shown, and
    // qWaitForWindowExposed confirms it really reached the screen, not just that it is flagged
    // visible.
    void captions() {
        orvel::gui::TFrmMain main;
        orvel::gui::TUpdaterForm updater;
        orvel::gui::TWizardForm wizard;
        QCOMPARE(main.windowTitle(), QStringLiteral("Brennix' Orvel Guard!- 1.5"));
        QCOMPARE(updater.windowTitle(), QStringLiteral("Brennix' Orvel Web Updater"));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Brennix' Orvel Setup Wizard"));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
};

ORVEL_GUI_TEST_MAIN(WindowsTest)
#include "windows_test.moc"
