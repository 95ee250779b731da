// "Help Index" finds the manual where a build tree or an installation keeps
// it and hands it to the desktop; without one it says where it looked. And
// icons come from the desktop's theme by their standard names, with ours
// standing in where the theme has none.
#include "app/main_window/help.hpp"

#include <QDir>
#include <QFile>
#include <QtTest/QtTest>
#include <vector>

#include "app/main_window/main_window.hpp"
#include "app/main_window/theme_icon.hpp"
#include "gui_test_main.hpp"
#include "support/temp_env.hpp"

using orvel::gui::OpenHelpIndex;

namespace {

// Records what would have been opened, and answers as told.
struct RecordingOpener {
    bool answer = true;
    std::vector<QUrl> opened;
    orvel::gui::UrlOpener Get() {
        return [this](const QUrl& url) {
            opened.push_back(url);
            return answer;
        };
    }
};

QString Folder(const char* hint) { return QString::fromStdString(orvel::test::FreshFolder(hint)); }

QString PutManual(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("manual"));
    const QString page = folder + QStringLiteral("manual/index.html");
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(page));
    file.write("<!DOCTYPE html><title>manual</title>");
    return page;
}

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT
  private slots:
    void opensTheFirstManualFound_data() {
        QTest::addColumn<bool>("inProgramFolder");
        QTest::addColumn<bool>("inInstallFolder");
        QTest::addColumn<int>("expectedIndex");  // which location is opened; -1 none
        QTest::newRow("none") << false << false << -1;
        QTest::newRow("installed only") << false << true << 1;
        QTest::newRow("program folder only") << true << false << 0;
        QTest::newRow("both: the program folder wins") << true << true << 0;
    }
    void opensTheFirstManualFound() {
        QFETCH(bool, inProgramFolder);
        QFETCH(bool, inInstallFolder);
        QFETCH(int, expectedIndex);
        const QString programFolder = Folder("program");
        const QString installFolder = Folder("share");
        const QStringList locations{programFolder + QStringLiteral("manual/index.html"),
                                    installFolder + QStringLiteral("manual/index.html")};
        if (inProgramFolder) PutManual(programFolder);
        if (inInstallFolder) PutManual(installFolder);

        RecordingOpener opener;
        QString whyNot = QStringLiteral("stale");
        const bool opened = OpenHelpIndex(whyNot, opener.Get(), locations);

        if (expectedIndex < 0) {
            QVERIFY(!opened);
            QVERIFY(opener.opened.empty());
            // The reason names every place looked at, so the user can put it right.
            QVERIFY2(whyNot.contains(QStringLiteral("not found")), qPrintable(whyNot));
            for (const QString& location : locations) QVERIFY(whyNot.contains(location));
            return;
        }
        QVERIFY(opened);
        QVERIFY(whyNot.isEmpty());
        QCOMPARE(opener.opened.size(), size_t{1});
        QCOMPARE(opener.opened.front(), QUrl::fromLocalFile(locations.at(expectedIndex)));
        QVERIFY(opener.opened.front().isLocalFile());
    }

    void aFolderNamedLikeTheManualIsNoManual() {
        const QString folder = Folder("program");
        QDir().mkpath(folder + QStringLiteral("manual/index.html"));
        RecordingOpener opener;
        QString whyNot;
        QVERIFY(
            !OpenHelpIndex(whyNot, opener.Get(), {folder + QStringLiteral("manual/index.html")}));
        QVERIFY(opener.opened.empty());
        QVERIFY(!whyNot.isEmpty());
    }

    void aDesktopThatCannotOpenItIsTold() {
        const QString page = PutManual(Folder("program"));
        RecordingOpener opener;
        opener.answer = false;
        QString whyNot;
        QVERIFY(!OpenHelpIndex(whyNot, opener.Get(), {page}));
        QCOMPARE(opener.opened.size(), size_t{1});
        QVERIFY2(whyNot.contains(page), qPrintable(whyNot));
    }

    // The real places: the program folder first, then the installation's
    // share folder beside the program's bin folder; a fresh user has neither.
    void looksInTheProgramFolderThenTheInstallation() {
        const QStringList locations = orvel::gui::ManualLocations();
        QCOMPARE(locations.size(), 2);
        QCOMPARE(QDir::cleanPath(locations.at(0)),
                 QDir::cleanPath(QString::fromLocal8Bit(qgetenv("ORVEL_HOME")) +
                                 QStringLiteral("/manual/index.html")));
        QCOMPARE(locations.at(1),
                 QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/../share/orvel/manual/index.html")));
        RecordingOpener opener;
        QString whyNot;
        QVERIFY(!OpenHelpIndex(whyNot, opener.Get()));
        QVERIFY(opener.opened.empty());
    }

    void themeIconsWinAndOursStandIn() {
        orvel::gui::OrvelIdentity();  // loads the compiled-in pictures
        // A theme of one icon, as a desktop would install it.
        const QString root = Folder("icons");
        const QString theme = root + QStringLiteral("testtheme/");
        QDir().mkpath(theme + QStringLiteral("16x16/actions"));
        QFile index(theme + QStringLiteral("index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(
            "[Icon Theme]\nName=testtheme\nDirectories=16x16/actions\n\n"
            "[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        QVERIFY(QIcon(QStringLiteral(":/orvel/orvel.png"))
                    .pixmap(16, 16)
                    .save(theme + QStringLiteral("16x16/actions/mail-send-receive.png")));
        QIcon::setThemeSearchPaths({root});
        QIcon::setThemeName(QStringLiteral("testtheme"));

        QCOMPARE(orvel::gui::ThemeIcon(QStringLiteral("mail-send-receive")).name(),
                 QStringLiteral("mail-send-receive"));
        // A standard name the theme lacks: our own picture of it, not the program's.
        const QImage ours =
            orvel::gui::ThemeIcon(QStringLiteral("edit-delete")).pixmap(32, 32).toImage();
        QCOMPARE(ours,
                 QIcon(QStringLiteral(":/orvel/icons/edit-delete.png")).pixmap(32, 32).toImage());
        QVERIFY(ours != QIcon(QStringLiteral(":/orvel/orvel.png")).pixmap(32, 32).toImage());
        for (const QString& fallback : {QString(), QStringLiteral(":/orvel/no-such.png"),
                                        QStringLiteral(":/orvel/orvel.png")}) {
            const QIcon icon =
                orvel::gui::ThemeIcon(QStringLiteral("orvel-no-such-icon"), fallback);
            QVERIFY(icon.name().isEmpty());
            QVERIFY2(!icon.pixmap(16, 16).isNull(), qPrintable(fallback));
        }
    }
};

ORVEL_GUI_TEST_MAIN(HelpTest)
#include "help_test.moc"
