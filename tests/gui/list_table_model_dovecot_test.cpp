// The table models over the lists a real check fills: the check runs against
// the private Dovecot with the real POP3 client and analysis, pumping Qt
// events between socket calls as orvel does, while QAbstractItemModelTester
// (Fatal) watches every notice the views get.
#include <QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <functional>
#include <memory>

#include "app/bridge/display_text.hpp"
#include "app/bridge/list_table_model.hpp"
#include "app/bridge/qt_event_pump.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/live_session.hpp"
#include "cycle/live_support.hpp"
#include "gui_test_main.hpp"
#include "pop3/dovecot_server.hpp"

namespace orvel {
namespace {

using test::DovecotServer;

// The lists a check fills, as the main window and the delivery window bind them.
struct CheckLists {
    const ListModel& lvin;
    const ListModel& lvout;
    const ListModel& queue;
};
using GetMail = std::function<void()>;

// orvel after its start, one account per mailbox of (message count, first
// corpus message) on the private Dovecot, pumping Qt's events. `bind` gets
// the cycle's lists and "Get Mail"; whatever it builds on the lists is gone
// before the cycle is.
void WithLiveCheck(const DovecotServer& s, const std::vector<std::pair<int, int>>& boxes,
                   const std::function<void(CheckLists, const GetMail&)>& bind) {
    gui::QtEventPump pump;
    test::LiveSession live(s, boxes, pump, "bridge");
    CheckCycle& cycle = live.cycle();
    bind({cycle.center().lvin, cycle.center().lvout, cycle.delivery().queue()},
         [&cycle] { cycle.RetrieveMail(); });
}

// A table model over one list, under a Fatal tester, counting the rows the
// views were told of since the last reset.
struct Bound {
    const ListModel& list;
    gui::ListTableModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    int announcedRows = 0;

    Bound(const ListModel& l, QStringList headers) : list(l), model(l, std::move(headers)) {
        announcedRows = model.rowCount();
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { announcedRows += last - first + 1; });
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { announcedRows -= last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { announcedRows = model.rowCount(); });
    }
};

}  // namespace
}  // namespace orvel

class ListTableModelDovecotTest : public QObject {
    Q_OBJECT
  private slots:
    void views_follow_a_real_check() {
        std::string why;
        const orvel::test::DovecotServer* server = orvel::test::DovecotServer::Get(&why);
        if (!server) QFAIL(("no Dovecot: " + why).c_str());
        const std::vector<std::pair<int, int>> boxes{{12, orvel::test::kHam - 6},
                                                     {8, orvel::test::kHam + 200}};
        bool checked = false;
        orvel::WithLiveCheck(
            *server, boxes, [&](orvel::CheckLists lists, const orvel::GetMail& getMail) {
                orvel::Bound in(lists.lvin, {"Subject", "From", "Size", "Date", "Reason"});
                orvel::Bound out(lists.lvout, {"Subject", "From", "Size", "Date", "Reason"});
                orvel::Bound queue(lists.queue, {"Account", "Full Address", "Message Processing"});
                getMail();
                for (const orvel::Bound* b : {&in, &out, &queue}) {
                    QCOMPARE(b->model.rowCount(), static_cast<int>(b->list.Count()));
                    QCOMPARE(b->announcedRows, b->model.rowCount());
                }
                QCOMPARE(in.model.rowCount() + out.model.rowCount(), 20);
                QVERIFY(in.model.rowCount() > 0);
                QVERIFY(out.model.rowCount() > 0);
                QCOMPARE(queue.model.rowCount(), 2);
                // What the views read is what the core holds.
                for (int r = 0; r < out.model.rowCount(); ++r)
                    QCOMPARE(
                        out.model.index(r, 0).data().toString().toStdString(),
                        orvel::gui::DisplayText(lists.lvout[std::size_t(r)].caption).toStdString());
                checked = true;
            });
        QVERIFY(checked);
    }
};

ORVEL_GUI_TEST_MAIN(ListTableModelDovecotTest)
#include "list_table_model_dovecot_test.moc"
