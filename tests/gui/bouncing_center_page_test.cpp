// The "Bouncing Center" page on the real main window, offscreen, over a
// deletion log and quarantine folder written by the test: its list, the
// double click, ToolBar3's buttons and "Clear MQE" while it is shown.
#include "app/pages/bouncing_center_page.hpp"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QTreeView>
#include <QtTest/QtTest>
#include <filesystem>

#include "app/bridge/list_table_model.hpp"
#include "cycle/quarantine.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"

namespace orvel {

namespace {

namespace fs = std::filesystem;

// Log header with tab-separated fields and a CRLF ending; the page's model adds a leading column,
// so "Account" is column 1 and "Date" column 8 of its 9.
constexpr char kHeader[] = "Account\tComment\tSubject\tFrom\t#\tCC\tSz/Kb\tDate\t\r\n";

// One log row in the header's field order: account, comment, subject, from, count, CC, size and
// date; only subject and sender vary.
std::string Line(const std::string& subject, const std::string& from) {
    return "me@home.example\t<-Test\t" + subject + "\t" + from +
           "\t1\t1\t2\t[Mon, 5 Jan 2004 14:30:00 +0100]\r\n";
}

// A log of two deletions; only the second one's excerpt is quarantined.
SessionPaths PathsWithLog() {
    // Each call starts from fresh program paths, so the two test slots share no log or quarantine
    // files.
    SessionPaths paths = test::FreshProgramPaths();
    fs::create_directories(paths.quarantineFolder);
    test::WriteFile(paths.appPath + "DELETED.XLS", std::string(kHeader) +
                                                       Line("<b>First</b> offer", "a@example.com") +
                                                       Line("Second offer", "b@example.com"));
    // The excerpt is named from the subject and the entry number 2, giving "Second offer-2.eml" in
    // the quarantine folder; the first entry gets no file.
    test::WriteFile(ExcerptBaseName(paths.quarantineFolder, "Second offer", 2) + ".eml", "x");
    return paths;
}

// Finds the action on the toolbar named "ToolBar3" by its visible caption, returning null when no
// caption matches.
QAction* ToolBar3(test::ProgramRig& rig, const QString& caption) {
    for (QAction* a : rig.window().findChild<QToolBar*>(QStringLiteral("ToolBar3"))->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

}  // namespace

class BouncingCenterPageTest : public QObject {
    Q_OBJECT
  private slots:
    void ListsTheLogNewestFirstWithItsIcons() {
        const SessionPaths paths = PathsWithLog();
        // The rig runs over these paths, so the page reads the DELETED.XLS written above.
        test::ProgramRig rig({}, false, paths);
        rig.window().show();
        rig.window().GoToPage(QStringLiteral("Bouncing Center"));
        auto* page = rig.window().findChild<gui::BouncingCenterPage*>();
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->Header()->textFormat(), Qt::PlainText);
        QCOMPARE(page->Header()->text(), QString::fromLatin1(kBouncingCenterHeader));
        QTreeView* list = page->List();
        QCOMPARE(list->objectName(), QStringLiteral("lvbouncers"));
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        const QAbstractItemModel* model = list->model();
        QCOMPARE(model->columnCount(), 9);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Account"));
        QCOMPARE(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Date"));
        // Newest first: the later log entry, number 2, is row 0 and the first entry is row 1.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("1"));
        // Message text as it stands, never markup.
        QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("<b>First</b> offer"));
        // The icon index comes from whether an excerpt file exists: row 0 has one and row 1 does
        // not.
        QCOMPARE(model->index(0, 0).data(gui::ListTableModel::kImageIndexRole).toInt(),
                 kIconExcerpt);
        QCOMPARE(model->index(1, 0).data(gui::ListTableModel::kImageIndexRole).toInt(),
                 kIconNoExcerpt);
        // Besides the index role, the row also has a real decoration icon.
        QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).isNull());

        // The double click opens the excerpt of the row.
        list->setCurrentIndex(model->index(0, 2));
        // The click at the cell's centre comes before the double click, so the double click lands
        // on the selected row 0.
        const QPoint cell = list->visualRect(model->index(0, 2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(!rig.opened.empty());
        // Opening goes through the rig's record of opened paths, so no external program starts.
        QCOMPARE(rig.opened.back(), paths.quarantineFolder + "Second offer-2.eml");

        // "Quarantine" opens the folder, "Report" the Log-Book it wrote.
        ToolBar3(rig, QStringLiteral("Quarantine"))->trigger();
        // The quarantine folder path is opened as it stands.
        QCOMPARE(rig.opened.back(), paths.quarantineFolder);
        ToolBar3(rig, QStringLiteral("Report"))->trigger();
        QVERIFY(QString::fromStdString(rig.opened.back()).contains(QStringLiteral("Log-Book")));
        // "Report" writes the Log-Book file before opening it, so the path exists.
        QVERIFY(fs::exists(rig.opened.back()));

        // The log grew while the page was away: turning to it shows it.
        test::WriteFile(paths.appPath + "DELETED.XLS",
                        std::string(kHeader) + Line("<b>First</b> offer", "a@example.com") +
                            Line("Second offer", "b@example.com") + Line("Third", "c@example.com"));
        // Leaving the page and coming back re-reads the log, which now has three entries.
        rig.window().GoToPage(QStringLiteral("Message Center"));
        rig.window().GoToPage(QStringLiteral("Bouncing Center"));
        QCOMPARE(model->rowCount(), 3);
    }

    void BounceAndClearMqeFromToolBar3() {
        const SessionPaths paths = PathsWithLog();
        test::ProgramRig rig({}, false, paths);
        rig.window().show();
        rig.window().GoToPage(QStringLiteral("Bouncing Center"));
        auto* page = rig.window().findChild<gui::BouncingCenterPage*>();
        QTreeView* list = page->List();
        // Both log rows are selected, so the status text counts 2.
        list->selectAll();
        ToolBar3(rig, QStringLiteral("Bounce"))->trigger();
        // Row 0 takes the queued icon once "Bounce" has run.
        QCOMPARE(rig.statusText(1), QStringLiteral("Messages added to bouncing list: 2"));
        QCOMPARE(list->model()->index(0, 0).data(gui::ListTableModel::kImageIndexRole).toInt(),
                 kIconQueued);

        // The scripted prompt answers Yes to the confirmation that "Clear MQE" asks for.
        rig.prompt.answers = {Answer::Yes};
        ToolBar3(rig, QStringLiteral("Clear MQE"))->trigger();
        // One message is deleted, which matches the single excerpt file; the list is then rebuilt
        // from the log and still has two rows.
        QCOMPARE(rig.prompt.shown.back().text,
                 std::string("1 messages deleted! Rebuilding bouncing list..."));
        // After the rebuild, row 0 shows the no-excerpt icon and no longer the queued one.
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data(gui::ListTableModel::kImageIndexRole).toInt(),
                 kIconNoExcerpt);
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::BouncingCenterPageTest)
#include "bouncing_center_page_test.moc"
