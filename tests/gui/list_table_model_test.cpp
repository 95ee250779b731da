// The table model over a core list: checked by QAbstractItemModelTester
// (Fatal) while the core changes the list, and by a view that must see each
// new row whole the moment it appears.
#include "app/bridge/list_table_model.hpp"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest/QtTest>
#include <memory>

#include "gui_test_main.hpp"

using orvel::ListModel;
using orvel::ListRow;
using orvel::RowPart;
using orvel::gui::ListTableModel;

namespace {

const QStringList kHeaders{"Subject", "From", "Size"};

ListRow Row(const std::string& caption, bool checked = false, int image = -1,
            orvel::StringList subItems = {}) {
    return ListRow{caption, checked, image, std::move(subItems)};
}

// The model under a Fatal tester: any broken Qt model rule ends the test.
struct Tested {
    ListModel list;
    std::unique_ptr<ListTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    explicit Tested(QStringList headers = kHeaders)
        : model(std::make_unique<ListTableModel>(list, std::move(headers))),
          tester(std::make_unique<QAbstractItemModelTester>(
              model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal)) {}

    QVariant At(int row, int column, int role = Qt::DisplayRole) const {
        return model->data(model->index(row, column), role);
    }
};

}  // namespace

class ListTableModelTest : public QObject {
    Q_OBJECT
  private slots:
    // Every operation of the core list, with what a view is told and what it
    // then reads.
    void follows_every_change_of_the_list() {
        Tested t;
        QSignalSpy inserted(t.model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(t.model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(t.model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(t.model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy focus(t.model.get(), &ListTableModel::focusChanged);

        t.list.Append(Row("first", false, 2, {"a@example.org", "2 KB"}));
        t.list.Append(Row("second", true, -1, {"b@example.org"}));
        t.list.Append(Row("third"));
        QCOMPARE(inserted.size(), 3);
        QCOMPARE(inserted.at(2).at(1).toInt(), 2);
        QCOMPARE(t.model->rowCount(), 3);
        QCOMPARE(t.model->columnCount(), 3);
        QCOMPARE(t.At(0, 0).toString(), QStringLiteral("first"));
        QCOMPARE(t.At(0, 1).toString(), QStringLiteral("a@example.org"));
        QCOMPARE(t.At(0, 2).toString(), QStringLiteral("2 KB"));
        QCOMPARE(t.At(1, 2).toString(), QString());  // fewer sub-items than columns
        QCOMPARE(t.At(1, 0, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QCOMPARE(t.At(0, 0, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        QCOMPARE(t.At(0, 0, ListTableModel::kImageIndexRole).toInt(), 2);
        QCOMPARE(t.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("From"));

        struct Change {
            const char* what;
            std::function<void()> act;
            int row, column;
            QList<int> roles;
        };
        const Change changes[] = {
            {"check", [&] { t.list.SetChecked(2, true); }, 2, 0, {Qt::CheckStateRole}},
            {"image",
             [&] { t.list.SetImage(1, 5); },
             1,
             0,
             {ListTableModel::kImageIndexRole, Qt::DecorationRole}},
            {"sub-item", [&] { t.list.SetSubItem(2, 1, "9 KB"); }, 2, 2, {Qt::DisplayRole}},
        };
        for (const Change& c : changes) {
            changed.clear();
            c.act();
            QVERIFY2(changed.size() == 1, c.what);
            const auto from = changed.at(0).at(0).value<QModelIndex>();
            const auto to = changed.at(0).at(1).value<QModelIndex>();
            QVERIFY2(from == to && from.row() == c.row && from.column() == c.column, c.what);
            QCOMPARE(changed.at(0).at(2).value<QList<int>>(), c.roles);
        }
        QCOMPARE(t.At(2, 0, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QCOMPARE(t.At(1, 0, ListTableModel::kImageIndexRole).toInt(), 5);
        QCOMPARE(t.At(2, 2).toString(), QStringLiteral("9 KB"));

        // A sub-item past the last column changes nothing a view shows.
        changed.clear();
        t.list.SetSubItem(0, 7, "hidden");
        QCOMPARE(changed.size(), 0);
        // No change, no notice.
        t.list.SetChecked(2, true);
        QCOMPARE(changed.size(), 0);

        t.list.Focus(1);
        t.list.Remove(0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(t.model->rowCount(), 2);
        QCOMPARE(t.At(0, 0).toString(), QStringLiteral("second"));
        QCOMPARE(focus.size(), 1);  // the focused row moved up, it did not change
        t.list.Remove(0);
        QCOMPARE(focus.size(), 2);
        QCOMPARE(focus.at(1).at(0).toInt(), -1);

        t.list.Clear();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(t.model->rowCount(), 0);
    }

    // Ticking a box in a view asks the core; the core's notice updates the view.
    void ticking_a_box_goes_through_the_core() {
        Tested t;
        t.list.Append(Row("spam"));
        const QModelIndex box = t.model->index(0, 0);
        QVERIFY(t.model->flags(box) & Qt::ItemIsUserCheckable);
        QVERIFY(!(t.model->flags(t.model->index(0, 1)) & Qt::ItemIsUserCheckable));
        QSignalSpy changed(t.model.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(t.model->setData(box, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(t.list[0].checked);
        QCOMPARE(changed.size(), 1);
        QVERIFY(t.model->setData(box, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!t.list[0].checked);
        // Only the box is editable.
        QVERIFY(!t.model->setData(box, QStringLiteral("renamed"), Qt::EditRole));
        QVERIFY(!t.model->setData(t.model->index(0, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(t.list[0].caption, std::string("spam"));
    }

    // A list without boxes (the delivery queue) offers none.
    void hidden_check_boxes_are_neither_shown_nor_settable() {
        ListModel list;
        list.Append(Row("user@example.org", true));
        ListTableModel model(list, {"Account"}, ListTableModel::CheckBoxes::Hidden);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        const QModelIndex at = model.index(0, 0);
        QVERIFY(!model.data(at, Qt::CheckStateRole).isValid());
        QVERIFY(!(model.flags(at) & Qt::ItemIsUserCheckable));
        QVERIFY(!model.setData(at, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(list[0].checked);
    }

    // Message text is offered for display only: nothing a view could read
    // as HTML (tooltips, What's This) carries it.
    void row_text_is_display_text_only() {
        Tested t;
        t.list.Append(Row("<b>Win</b> caf\xE9", false, 1, {"<a href=\"http://x.example\">x</a>"}));
        QCOMPARE(t.At(0, 0).toString(), QString::fromUtf8("<b>Win</b> caf\xC3\xA9"));
        for (int role : {int(Qt::ToolTipRole), int(Qt::WhatsThisRole), int(Qt::StatusTipRole),
                         int(Qt::EditRole), int(Qt::DecorationRole)})
            for (int column : {0, 1}) QVERIFY(!t.At(0, column, role).isValid());
    }

    // A view sees a new row only whole: at rowsInserted the row already has
    // its caption, box, image and sub-items, and a real view shows them.
    void a_view_sees_a_new_row_only_complete() {
        Tested t;
        QTableView view;
        view.setModel(t.model.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int rowsBefore = -1;
        QStringList seen;
        connect(t.model.get(), &QAbstractItemModel::rowsAboutToBeInserted, this,
                [&] { rowsBefore = t.model->rowCount(); });
        connect(t.model.get(), &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int) {
                    seen = {
                        t.At(first, 0).toString(), t.At(first, 1).toString(),
                        t.At(first, 2).toString(),
                        QString::number(t.At(first, 0, Qt::CheckStateRole).toInt()),
                        QString::number(t.At(first, 0, ListTableModel::kImageIndexRole).toInt())};
                });
        t.list.Append(Row("whole", true, 3, {"from@example.org", "4 KB"}));
        QCOMPARE(rowsBefore, 0);
        QCOMPARE(seen, (QStringList{"whole", "from@example.org", "4 KB",
                                    QString::number(Qt::Checked), "3"}));
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(view.model()->index(0, 2).data().toString(), QStringLiteral("4 KB"));
        QVERIFY(view.visualRect(view.model()->index(0, 0)).isValid());
    }

    // The model lets go of the list when it goes: the list can change
    // afterwards without telling a dead model.
    void unbinds_on_destruction() {
        ListModel list;
        {
            ListTableModel model(list, kHeaders);
            list.Append(Row("one"));
        }
        list.Append(Row("two"));
        list.Clear();
        // A new model binds again from scratch.
        ListTableModel model(list, kHeaders);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        list.Append(Row("three"));
        QCOMPARE(inserted.size(), 1);
    }
};

ORVEL_GUI_TEST_MAIN(ListTableModelTest)
#include "list_table_model_test.moc"
