// The three programs' windows carry the captions users know them by.
#include <QApplication>
#include <QtTest/QtTest>

#include "src/app/main_window.hpp"
#include "src/updater/main_window.hpp"
#include "src/wizard/main_window.hpp"

class WindowsTest : public QObject {
    Q_OBJECT
  private slots:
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

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
