// The delivery window on a real check: the check runs against the private
// Dovecot with the real POP3 client, pumping Qt's events between socket
// calls as orvel does, and the window's buttons are clicked from those
// events, in the middle of a transfer.
#include "app/dialogs/delivery_window.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QtTest/QtTest>
#include <functional>
#include <string>
#include <vector>

#include "app/bridge/qt_event_pump.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/live_session.hpp"
#include "cycle/live_support.hpp"
#include "gui_test_main.hpp"
#include "pop3/dovecot_server.hpp"
#include "pop3/tav_pop.hpp"

namespace orvel {
namespace {

using test::DovecotServer;
using Result = AccountVisit::Result;

const DovecotServer& Server() {
    std::string why;
    const DovecotServer* server = DovecotServer::Get(&why);
    if (!server) qFatal("no Dovecot: %s", why.c_str());
    return *server;
}

// orvel after its start with one account per mailbox (message count, first
// corpus message), its delivery window built over the cycle.
struct LiveWindow {
    gui::QtEventPump pump;
    test::LiveSession live;
    gui::TFrmWait window;

    explicit LiveWindow(const std::vector<std::pair<int, int>>& boxes, bool autoClose = false)
        : live(Server(), boxes, pump, "window"), window(live.cycle()) {
        live.session.options().settings.hide_delivery_screen = autoClose;
    }
    CheckCycle& cycle() { return live.cycle(); }
    TTavPOP& client() { return live.session.popClient(); }

    // Runs `atMessage` before message `number` of the queue row `row` is fetched.
    void OnFetch(int row, int number, std::function<void()> atMessage) {
        client().OnBeforeRetrieve = [this, row, number, atMessage](TTavPOP&, uint16_t n) {
            if (n == number && cycle().delivery().queue().Focused() == row) atMessage();
        };
    }
    // Clicks `button` before the second message of the first account, from
    // the client's next pump of Qt's events (mid-transfer); `afterwards`
    // looks at the window right after the click.
    bool clicked = false;
    void ClickDuringFetch(QAbstractButton& button, std::function<void()> afterwards) {
        OnFetch(0, 2, [this, &button, afterwards] {
            QMetaObject::invokeMethod(
                &button,
                [this, &button, afterwards] {
                    QTest::mouseClick(&button, Qt::LeftButton);
                    clicked = true;
                    afterwards();
                },
                Qt::QueuedConnection);
        });
    }
    // The text the window's queue view shows in a row and column.
    QString Cell(int row, int column) {
        QAbstractItemModel* m = window.LVWaitAccounts().model();
        return m->index(row, column).data().toString();
    }
    std::vector<Result> Visits() {
        std::vector<Result> results;
        for (const AccountVisit& v : live.session.cycle()->outcome().visits)
            results.push_back(v.result);
        return results;
    }
};

}  // namespace
}  // namespace orvel

using orvel::LiveWindow;
using Result = orvel::AccountVisit::Result;

class DeliveryWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Mid-fetch and at the end, every control shows what the model holds.
    void follows_the_model_through_a_check() {
        LiveWindow w({{3, orvel::test::kHam - 3}, {2, orvel::test::kHam - 10}});
        QVERIFY(!w.window.isVisible());
        const QString first = QString::fromStdString(w.live.users[0] + "@example.org");
        bool sampled = false;
        // Before the third message: the first has been processed.
        w.OnFetch(0, 3, [&] {
            sampled = true;
            const orvel::DeliveryWindow& model = w.cycle().delivery();
            QVERIFY(w.window.isVisible());
            QCOMPARE(w.window.windowTitle(), QString("Orvel -- Retrieving Email on 2 Accounts"));
            QCOMPARE(w.window.lblProgress().text().toStdString(), model.progressLabel());
            QVERIFY(w.window.lblProgress().text().contains(first));
            QCOMPARE(w.window.lbaccounstats().text(), QString("Retrieving Email #2/3"));
            QCOMPARE(w.window.pbnbmsgs().maximum(), 3);
            QCOMPARE(w.window.pbnbmsgs().value(), 1);
            QVERIFY(w.window.btncancelone().isEnabled());
            QVERIFY(w.window.btncancelall().isEnabled());
            QCOMPARE(w.window.LVWaitAccounts().model()->rowCount(), 2);
            QCOMPARE(w.window.LVWaitAccounts().currentIndex().row(), 0);
            QCOMPARE(w.Cell(0, 1), first);
            QCOMPARE(w.Cell(1, 1), QString("-+-"));
            // Both rows carry an icon: the mailbox with mail, the queued one.
            for (int row : {0, 1})
                QVERIFY(!w.window.LVWaitAccounts()
                             .model()
                             ->index(row, 0)
                             .data(Qt::DecorationRole)
                             .value<QIcon>()
                             .isNull());
        });
        w.cycle().RetrieveMail();
        QVERIFY(sampled);
        QVERIFY2(w.window.isVisible(), "the automatic close is off");
        QCOMPARE(w.window.pbnbmsgs().maximum(), 1);
        QCOMPARE(w.window.pbnbmsgs().value(), 1);
        QCOMPARE(w.window.lbaccounstats().text(), QString(" 5 msg(s) analyzed!"));
        QCOMPARE(w.Cell(0, 2), QString("3 msg(s) analyzed!"));
        QCOMPARE(w.Cell(1, 2), QString("2 msg(s) analyzed!"));
        QCOMPARE(w.window.LVWaitAccounts().currentIndex().row(), 1);
    }

    // "Cancel All" clicked during the first account's fetch, the window then
    // left open, hidden, or closed: the check ends there, and every row says so.
    void cancel_all_ends_the_check_however_the_window_goes() {
        const struct {
            const char* name;
            std::function<void(orvel::gui::TFrmWait&)> away;
        } cases[] = {
            {"left open", [](orvel::gui::TFrmWait&) {}},
            {"Hide",
             [](orvel::gui::TFrmWait& w) { QTest::mouseClick(&w.Button1(), Qt::LeftButton); }},
            {"close box", [](orvel::gui::TFrmWait& w) { w.close(); }},
        };
        for (const auto& c : cases) {
            LiveWindow w({{3, orvel::test::kHam - 3}, {2, orvel::test::kHam - 10}, {1, 0}});
            w.ClickDuringFetch(w.window.btncancelall(), [&] {
                QVERIFY(!w.window.btncancelall().isEnabled());
                QVERIFY(!w.window.btncancelone().isEnabled());
                QCOMPARE(w.Cell(0, 2), QString("All deliveries cancelled"));
                c.away(w.window);
            });
            w.cycle().RetrieveMail();
            QVERIFY2(w.clicked, c.name);
            QVERIFY2(w.Visits() == (std::vector<Result>{Result::Cancelled, Result::NotVisited,
                                                        Result::NotVisited}),
                     c.name);
            QCOMPARE(w.cycle().center().Count(), std::size_t{1});
            QCOMPARE(w.window.LVWaitAccounts().model()->rowCount(), 3);
            for (int row = 0; row < 3; ++row)
                QCOMPARE(w.Cell(row, 2), QString("All deliveries cancelled"));
            QVERIFY2(w.window.btncancelall().isEnabled() && w.window.btncancelone().isEnabled(),
                     c.name);
            QVERIFY(!w.cycle().busy());
        }
    }

    void skip_one_skips_just_one_account() {
        LiveWindow w({{3, orvel::test::kHam - 3}, {2, orvel::test::kHam - 10}, {1, 0}});
        w.ClickDuringFetch(w.window.btncancelone(), [&] {
            QVERIFY(!w.window.btncancelone().isEnabled());
            QVERIFY(w.window.btncancelall().isEnabled());
            QCOMPARE(w.Cell(0, 2), QString("Current operation cancelled"));
        });
        w.cycle().RetrieveMail();
        QVERIFY(w.clicked);
        QVERIFY(w.Visits() ==
                (std::vector<Result>{Result::Cancelled, Result::Checked, Result::Checked}));
        QCOMPARE(w.cycle().center().Count(), std::size_t{1 + 2 + 1});
        QCOMPARE(w.Cell(0, 2), QString("Current operation cancelled"));
        QCOMPARE(w.Cell(1, 2), QString("2 msg(s) analyzed!"));
        QCOMPARE(w.Cell(2, 2), QString("1 msg(s) analyzed!"));
        QVERIFY(w.window.btncancelone().isEnabled());
    }

    // The box is the option: a click changes it through the cycle, and the
    // next check closes the window, or leaves it, by it.
    void auto_close_box_sets_the_option() {
        LiveWindow w({{1, 0}});
        const auto& option = w.live.session.options().settings.hide_delivery_screen;
        for (bool tick : {false, true, false}) {
            w.cycle().ShowDelivery();
            if (w.window.cbClosewindowafterdel().isChecked() != tick)
                QTest::mouseClick(&w.window.cbClosewindowafterdel(), Qt::LeftButton);
            QCOMPARE(option, tick);
            QCOMPARE(w.cycle().delivery().autoClose(), tick);
            QCOMPARE(w.window.cbClosewindowafterdel().isChecked(), tick);
            w.cycle().RetrieveMail();
            QCOMPARE(w.window.cbClosewindowafterdel().isChecked(), tick);
            QCOMPARE(w.window.isVisible(), !tick);
        }
    }

    // Idle, "Hide" and Escape only hide; the close box also empties the queue.
    void closing_when_idle_empties_the_queue() {
        LiveWindow w({{1, 0}, {1, 1}});
        w.cycle().RetrieveMail();
        QVERIFY(w.window.isVisible());
        QTest::mouseClick(&w.window.Button1(), Qt::LeftButton);
        QVERIFY(!w.window.isVisible());
        QVERIFY(!w.cycle().delivery().visible());
        w.cycle().ShowDelivery();
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QVERIFY(!w.window.isVisible());
        QCOMPARE(w.window.LVWaitAccounts().model()->rowCount(), 2);
        w.cycle().ShowDelivery();
        QVERIFY(w.window.isVisible());
        w.window.close();
        QVERIFY(!w.window.isVisible());
        QCOMPARE(w.window.LVWaitAccounts().model()->rowCount(), 0);
    }
};

ORVEL_GUI_TEST_MAIN(DeliveryWindowTest)
#include "delivery_window_test.moc"
