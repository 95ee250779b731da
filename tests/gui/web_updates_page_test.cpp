// The web-updates page against the private HTTPS update server: "Look up
// on server" lists the signed offer of the server the store names (twice
// pressed, listed once), a server signed by another key lists nothing, and
// "Call Web Updater" starts the updater.
#include "app/pages/web_updates_page.hpp"

#include <QListWidget>
#include <QPushButton>
#include <QtTest/QtTest>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/bridge/qt_event_pump.hpp"
#include "gui_test_main.hpp"
#include "platform/scripted_prompt.hpp"
#include "store/settings_store.hpp"
#include "support/server_env.hpp"
#include "update/release_signature.hpp"
#include "update/test_keys.hpp"
#include "update/update_settings.hpp"

using namespace orvel;

namespace {

// Reads the fixture's settings from the variable named ORVEL_HTTPS_ENV; a missing BASE means the
// fixture is not running.
std::map<std::string, std::string> ServerEnv() { return test::ServerEnv("ORVEL_HTTPS_ENV"); }

// Returns the item texts in list order, for whole-list comparison.
QStringList Lines(QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines;
}

}  // namespace

class WebUpdatesPageTest : public QObject {
    Q_OBJECT
  private slots:
    void listsTheSignedOfferOfTheStoredServer() {
        auto env = ServerEnv();
        QVERIFY2(!env["BASE"].empty(), "the HTTPS server fixture is not running");
        // The CA file path from the fixture is set in the environment before the page makes any
        // request.
        qputenv("ORVEL_CA_FILE", QByteArray::fromStdString(env["CA_FILE"]));
        const std::string site = env["WWW"] + "/web-updates-page/";
        std::filesystem::create_directories(site);
        const std::string ini =
            "[CurrentVersion]\r\nversion=150\r\ntime=20030717\r\nSections=Spammers List\r\n"
            "[Spammers List]\r\nName=spammers.orvel\r\ntime=20030717\r\n";
        test::WriteFile(site + "orvelver.ini", ini);
        // The signature covers the exact ini bytes with the test private key, and the public key
        // stored below must verify it.
        test::WriteFile(site + "orvelver.ini.sig",
                        *update::SignRelease(ini, test::kTestPrivateKey));

        auto store = store::SettingsStore::Open(test::FreshFolder("store") + "store.sqlite");
        QVERIFY(store);
        const auto key = store->OpenKey(store::Root::CurrentUser, update::kUpdatesKey, true);
        // The page reads the server and the release key from the store when a lookup runs, so the
        // key rewritten later takes effect without rebuilding the page.
        store->WriteString(*key, update::kServerValue, env["BASE"] + "web-updates-page");
        store->WriteString(*key, update::kReleaseKeyValue, test::kTestPublicKey);

        ScriptedPrompt prompt;
        gui::QtEventPump pump;
        int started = 0;
        gui::WebUpdatesPage page(store.get(), test::FreshFolder("program"), prompt, pump,
                                 [&started] { ++started; });
        QCOMPARE(page.lbUPDATES().count(), 0);
        const QString host = QString::fromStdString(env["BASE"]).mid(8).chopped(1);
        const QStringList expected = {
            "Currently available on " + host + " are the following updates:",
            "Full Install version 1.5.0 dated :2003/07/17",
            "Spammers List for ALL Users, dated 2003/07/17",
            "Use Updater to download the upgrades to your computer...",
        };
        QTest::mouseClick(&page.Button2(), Qt::LeftButton);
        QCOMPARE(Lines(page.lbUPDATES()), expected);
        QTest::mouseClick(&page.Button2(), Qt::LeftButton);
        // A second press replaces the list rather than appending, so the four lines appear once.
        QCOMPARE(Lines(page.lbUPDATES()), expected);
        QVERIFY(prompt.shown.empty());

        // Another key signed it: nothing listed, and the user is told why.
        store->WriteString(*key, update::kReleaseKeyValue, test::kOtherPublicKey);
        // Calling the handler directly takes the same path as a click, now verifying against the
        // wrong key.
        page.Button2Click();
        QCOMPARE(page.lbUPDATES().count(), 0);
        QCOMPARE(prompt.shown.size(), std::size_t(1));
        // The failed signature clears the list and shows exactly one prompt that explains why.
        QVERIFY(prompt.shown[0].text.find("no valid signature") != std::string::npos);

        QTest::mouseClick(&page.btnCallUpdater(), Qt::LeftButton);
        // The callback passed to the page runs once per click on "Call Web Updater".
        QCOMPARE(started, 1);
    }
};

ORVEL_GUI_TEST_MAIN(WebUpdatesPageTest)
#include "web_updates_page_test.moc"
