// OrvelUp's window over its model and a scripted server: the rows and
// their columns, ticking, "Update my Selection", "Abort Download" clicked
// while a file arrives, and the window closing when the server fails.
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QtTest>

#include "gui_test_main.hpp"
#include "platform/scripted_prompt.hpp"
#include "update/fake_http.hpp"
#include "update/updater_model.hpp"
#include "updater/main_window.hpp"

using namespace orvel;

namespace {

// Each test builds its own Setup, so every test gets a fresh program folder, HTTP fake and prompt.
// Members initialise in declaration order, so folder, http, prompt and settings all exist before
// model is built over them.
struct Setup {
    std::string folder = test::FreshFolder("program");
    test::FakeHttp http;
    ScriptedPrompt prompt;
    update::UpdateSettings settings{"https://updates.test/", test::kTestPublicKey};
    update::UpdaterModel model{update::UpdaterPorts{prompt, http, folder, settings}};

    Setup() {
        // The version file names two sections, A and B. Each section's SHA256 line is computed
        // from the exact bytes the fake serves for that item below, so a downloaded item matches
        // the digest listed for it.
        std::string ini =
            "[CurrentVersion]\nversion=150\ntime=20030717\nSections=A|B\n"
            "[A]\nName=a.orvel\ntime=20030801\nSHA256=" +
            update::Sha256Hex(std::string(400, 'a')) +
            "\n[B]\nName=b.orvel\ntime=20030802\nSHA256=" + update::Sha256Hex("new b") + "\n";
        http.ServeVersionFile(settings, ini);
        http.ServeItem(settings, "a.orvel", std::string(400, 'a'));
        http.ServeItem(settings, "b.orvel", "new b");
        // Only a.orvel exists locally, and its content differs from the served 400 bytes. That
        // lets the tests tell whether it was replaced, and leaves b.orvel with no local file,
        // which row 1 shows as "No such file".
        test::WriteFile(folder + "a.orvel", "old a");
    }
};

}  // namespace

class UpdaterWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // The rows appear some time after the window is shown, hence the polling QTRY_COMPARE. Only
    // row 1 is ticked, so the click must create b.orvel and leave a.orvel as "old a".
    void listsRowsAndUpdatesTheTickedOne() {
        Setup s;
        gui::TUpdaterForm form(&s.model);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.lv().topLevelItemCount(), 2);
        QCOMPARE(form.lv().headerItem()->text(2), QStringLiteral("On updates.test"));
        QCOMPARE(form.lv().header()->sectionSize(0), 100);
        QCOMPARE(form.lv().topLevelItem(1)->text(1), QStringLiteral("No such file"));
        QCOMPARE(form.lv().topLevelItem(1)->text(2), QStringLiteral("2003/08/02"));
        QCOMPARE(form.StatusText(), QStringLiteral("Connection with BRENNIX' server OK"));
        // The progress bar stays hidden until a download runs and remains visible after it
        // completes.
        QVERIFY(!form.PBar().isVisible());

        form.lv().topLevelItem(1)->setCheckState(0, Qt::Checked);
        // The file checks right after the click show that the whole update runs inside the click
        // handler.
        QTest::mouseClick(&form.Button1(), Qt::LeftButton);
        QCOMPARE(test::ReadFile(s.folder + "b.orvel"), std::string("new b"));
        QCOMPARE(test::ReadFile(s.folder + "a.orvel"), std::string("old a"));
        QVERIFY(form.PBar().isVisible());
        QCOMPARE(form.StatusText(), QStringLiteral("Update completed. Please restart Orvel"));
    }

    // The afterPiece hook runs after each piece the fake delivers. It clicks Abort once the bar
    // reaches 8 while a.orvel is still arriving. The asserts then require the bar reset to 0,
    // a.orvel untouched and b.orvel never written, so nothing after the abort point lands on disk.
    void abortClickedMidTransfer() {
        Setup s;
        gui::TUpdaterForm form(&s.model);
        form.show();
        QTRY_COMPARE(form.lv().topLevelItemCount(), 2);
        form.lv().topLevelItem(0)->setCheckState(0, Qt::Checked);
        form.lv().topLevelItem(1)->setCheckState(0, Qt::Checked);
        s.http.afterPiece = [&](const std::string& url) {
            if (url.ends_with("a.orvel") && form.PBar().value() >= 8)
                QTest::mouseClick(&form.Button2(), Qt::LeftButton);
        };
        QTest::mouseClick(&form.Button1(), Qt::LeftButton);
        QCOMPARE(form.StatusText(), QStringLiteral("Operation aborted"));
        QCOMPARE(form.PBar().value(), 0);
        QCOMPARE(test::ReadFile(s.folder + "a.orvel"), std::string("old a"));
        QVERIFY(!QFile::exists(QString::fromStdString(s.folder + "b.orvel")));
    }

    void closesWhenTheServerFails() {
        Setup s;
        // With the fake offline the server check fails; the window must hide itself after showing
        // exactly one prompt.
        s.http.offline = true;
        gui::TUpdaterForm form(&s.model);
        form.show();
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(s.prompt.shown.size(), std::size_t(1));
    }
};

ORVEL_GUI_TEST_MAIN(UpdaterWindowTest)
#include "updater_window_test.moc"
