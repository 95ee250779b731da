// The "Message Center" page and the interactive window in the running
// program, against the private Dovecot filled from the corpus: F5 fills the
// two lists as the core's model holds them, a click on a box marks, the
// markers bar and drag and drop change the marks through the core, "Delete
// Spam" deletes exactly the ticked messages on the server, the interactive
// window applies its choices when hidden, and the column widths survive an
// exit and a start. Message text shows as the characters it is.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest/QtTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/bridge/list_table_model.hpp"
#include "app/bridge/message_list_model.hpp"
#include "app/dialogs/interact_window.hpp"
#include "app/pages/message_center_page.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/live_support.hpp"
#include "cycle/template_book.hpp"
#include "gui_test_main.hpp"
#include "main_window_fixture.hpp"
#include "pop3/dovecot_server.hpp"

namespace orvel {

namespace {

using gui::ListCommand;
using gui::MessageCenterPage;
using gui::MessageListModel;

// orvel with one account on the private Dovecot, checked once with F5.
struct CheckedProgram {
    // Null when no private server is running; the constructor then returns before Start, rig stays
    // empty, and ok() reports false.
    const test::DovecotServer* server = test::LiveServer();
    std::string user;
    // Kept for the fixture's whole life, so a second Start after rig.reset() opens the same
    // folders and reads what the first program saved on exit.
    SessionPaths paths = test::FreshProgramPaths();
    // Stays empty until Start succeeds; ok() tests exactly this pointer.
    std::unique_ptr<test::ProgramRig> rig;

    // `fill` puts the messages into the fresh mailbox.
    CheckedProgram(const std::string& hint, const std::function<bool(const std::string&)>& fill,
                   const std::function<void(Session&)>& more = {})
        : user(test::UniqueUserName(hint)) {
        // Short-circuits in order: no server, the user not added, or the fill failing each leave
        // the program unstarted, so every test fails at its QVERIFY(p.ok()).
        if (!server || !server->AddUser(user, "pw") || !fill(user)) return;
        // The list files are put into the application folder before Start builds the program on
        // that folder.
        test::CopyListFiles(paths.appPath);
        Start(more);
        // The timer is stopped first, then one check runs through the Get Mail Now command, so the
        // lists the tests read are those of this single check.
        rig->action(gui::MenuCommand::StopTimer)->trigger();
        rig->action(gui::MenuCommand::GetMailNow)->trigger();
    }

    // Builds the program on the shared paths with one live account for this user, all accounts
    // checked together, the tray minimizing and the deletion confirmation options off; `more` runs
    // last so a test can override any of these. A restart calls Start with no `more`, so such
    // extra options are set only in the first run.
    void Start(const std::function<void(Session&)>& more = {}) {
        rig = std::make_unique<test::ProgramRig>(
            [&](Session& s) {
                s.options().bouncing.all_or_selected = config::kAllSimultaneously;
                s.options().settings.minimize_to_system_tray = false;
                s.options().settings.confirm_deletion = false;
                s.accounts().accounts = {test::LiveAccount(*server, user)};
                if (more) more(s);
            },
            false, paths);
    }

    // True once a program was started; false when the server, the user or the fill failed.
    bool ok() const { return rig != nullptr; }
    CheckCycle& cycle() { return *rig->program->session().cycle(); }
    MessageCenter& center() { return cycle().center(); }
    MessageCenterPage& page() { return *rig->window().MessageCenterView(); }
    // list() is the report tree of a list, model() the page's proxy over the table that feeds it,
    // and core() the core's ListModel whose rows the tests compare against; all three are reached
    // fresh from the rig on each call, so they follow a restarted program.
    QTreeView& list(ListView v) { return *page().ReportView(v); }
    MessageListModel& model(ListView v) { return *page().Model(v); }
    ListModel& core(ListView v) { return *center().View(v); }

    // The view's index of the entry at core position `row`, in column `column`.
    QModelIndex IndexOf(ListView v, std::size_t row, int column = 0) {
        // Core position → source table row of the same number → view index through the proxy's
        // mapping. Sorting moves rows only in the view, so for example core row 0 can show as view
        // row 2; tests therefore always go through this mapping rather than using view rows.
        return model(v).mapFromSource(model(v).table().index(static_cast<int>(row), column));
    }
    // Selects these core positions of a list, as the user's clicks do.
    void Select(ListView v, std::initializer_list<std::size_t> rows) {
        // Starts from an empty selection so earlier selections never add to the one asked for.
        QItemSelectionModel& selection = *list(v).selectionModel();
        selection.clearSelection();
        // The first position becomes the current index, the entry that drives the preview and rule
        // panel; the others are only added to the selection. Select(v, {1, 0}) makes row 1 current
        // with row 0 selected too.
        bool first = true;
        for (std::size_t row : rows) {
            // Rows selects the whole row, as a click on an entry does, not only column 0.
            const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
            if (first)
                selection.setCurrentIndex(IndexOf(v, row), flags);
            else
                selection.select(IndexOf(v, row), flags);
            first = false;
        }
    }
    // A left click on the check box of an entry.
    void ClickCheckBox(ListView v, std::size_t row) {
        QTreeView& view = list(v);
        // Aims at the middle of the check indicator inside column 0 of the entry's cell: x = cell
        // left + (focus frame margin + 1) + half the indicator width. With, say, a margin of 3 and
        // an indicator of 13 pixels, x = left + 4 + 6 = left + 10; y is the cell's vertical
        // center.
        const QRect cell = view.visualRect(IndexOf(v, row));
        const int box = view.style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() + margin + box / 2, cell.center().y()));
    }
    // Maps the core entry to its message object and returns it by reference, so tests can read the
    // marks and also set them directly; the pointer is dereferenced without a check.
    TTavMsg& Message(ListView v, std::size_t row) { return *center().MessageOf(core(v)[row]); }
    // Finds a button of the markers bar by its exact caption; returns null when none matches,
    // which the tests check before triggering.
    QAction* MarkerButton(const char* caption) {
        for (QAction* a : rig->window().findChild<QToolBar*>("TBDelBounce")->actions())
            if (a->text() == QLatin1String(caption)) return a;
        return nullptr;
    }
};

// Three legitimate and three spam messages of the corpus.
bool HamAndSpam(const test::DovecotServer& s, const std::string& user) {
    // Six messages in two fills of three from different points of the corpus; the second fill runs
    // only if the first succeeded.
    return s.Fill(user, 3, test::kHam - 3) && s.Fill(user, 3, test::kHam);
}

// The text a view shows for a cell, as compared with the core's captions and with the raw message
// text.
QString Shown(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString(); }

}  // namespace

class MessageCenterDovecotTest : public QObject {
    Q_OBJECT
  private slots:
    // The core must hold all six messages, split between the two lists with none lost or doubled.
    void getMailFillsBothListsWithTheModelsRows() {
        CheckedProgram p("mcfill",
                         [](const std::string& u) { return HamAndSpam(*test::LiveServer(), u); });
        QVERIFY(p.ok());
        QCOMPARE(p.center().Count(), std::size_t{6});
        QCOMPARE(p.core(ListView::In).Count() + p.core(ListView::Out).Count(), std::size_t{6});
        for (ListView v : {ListView::In, ListView::Out}) {
            const ListModel& core = p.core(v);
            // The view shows every core entry of the list, with the nine columns of the report.
            QCOMPARE(p.list(v).model()->rowCount(), static_cast<int>(core.Count()));
            QCOMPARE(p.list(v).model()->columnCount(), 9);
            // Captions are compared as multisets: view rows are read in view order while core rows
            // are read in core order, and two entries can share a caption.
            std::multiset<QString> shown, held;
            for (std::size_t row = 0; row < core.Count(); ++row) {
                held.insert(QString::fromStdString(core[row].caption));
                shown.insert(Shown(p.list(v).model()->index(static_cast<int>(row), 0)));
                // Each entry's marker image, tick and icon are read through IndexOf, so they are
                // checked on the view row that really shows that core entry.
                QCOMPARE(p.IndexOf(v, row).data(gui::ListTableModel::kImageIndexRole).toInt(),
                         core[row].image);
                QCOMPARE(p.IndexOf(v, row).data(Qt::CheckStateRole).toInt() == Qt::Checked,
                         core[row].checked);
                QVERIFY(!p.IndexOf(v, row).data(Qt::DecorationRole).value<QIcon>().isNull());
            }
            QVERIFY(shown == held);
        }
        // The panel headers show the center's header strings as they are, each starting with the
        // list name and a colon.
        QCOMPARE(p.rig->window().findChild<QPushButton*>("lvoutHeader")->text(),
                 QString::fromStdString(p.center().outHeader));
        QCOMPARE(p.rig->window().findChild<QPushButton*>("lvinHeader")->text(),
                 QString::fromStdString(p.center().inHeader));
        QVERIFY(p.center().outHeader.starts_with("- OutBox: "));
        QVERIFY(p.center().inHeader.starts_with("- InBox: "));

        // Shows the window at a fixed size on the Message Center page and selects the first spam
        // entry when there is one, so the filled lists are laid out and a current entry is set
        // once before the test ends.
        p.rig->window().resize(1100, 700);
        p.rig->window().show();
        p.rig->window().GoToPage(QStringLiteral("Message Center"));
        if (!p.core(ListView::Out).Empty()) p.Select(ListView::Out, {0});
    }

    void aCheckBoxClickTogglesTheDeletionMarkAndTheMarker() {
        CheckedProgram p("mcbox", [](const std::string& u) {
            return test::LiveServer()->Fill(u, 2, test::kHam);
        });
        QVERIFY(p.ok());
        p.rig->window().show();
        p.rig->window().GoToPage(QStringLiteral("Message Center"));
        QVERIFY(QTest::qWaitForWindowExposed(&p.rig->window()));
        // Uses the spam list unless the check put both messages in the other list.
        ListView v = p.core(ListView::Out).Empty() ? ListView::In : ListView::Out;
        // The starting mark is read rather than assumed, since the filter decides whether a spam
        // entry arrives ticked.
        const bool before = p.Message(v, 0).CheckforDeletion;
        p.ClickCheckBox(v, 0);
        QCOMPARE(p.Message(v, 0).CheckforDeletion, !before);
        QCOMPARE(p.core(v)[0].checked, !before);
        // With no bounce mark, the image follows the deletion mark alone: ticked gives
        // kMarkerDeletion, unticked kMarkerNone.
        QCOMPARE(p.IndexOf(v, 0).data(gui::ListTableModel::kImageIndexRole).toInt(),
                 before ? kMarkerNone : kMarkerDeletion);
        // A second click must restore the message, the tick and the image exactly.
        p.ClickCheckBox(v, 0);
        QCOMPARE(p.Message(v, 0).CheckforDeletion, before);
        QCOMPARE(p.IndexOf(v, 0).data(gui::ListTableModel::kImageIndexRole).toInt(),
                 before ? kMarkerDeletion : kMarkerNone);
        // The click chose the list and filled the rule panel from the entry.
        QCOMPARE(p.center().currentView, v);
        QCOMPARE(p.rig->window().findChild<QLineEdit*>("edRuleSender")->text(),
                 QString::fromStdString(p.core(v)[0].SubItem(3)));
    }

    void theMarkersBarActsOnEverySelectedEntry() {
        CheckedProgram p("mcbar", [](const std::string& u) {
            return test::LiveServer()->Fill(u, 4, test::kHam - 2);
        });
        QVERIFY(p.ok());
        // Each case is a markers-bar caption with the deletion and bounce marks and the image it
        // must leave on every selected entry.
        struct Case {
            const char* button;
            bool d, b;
            int image;
        } cases[] = {
            {"D no B", true, false, kMarkerDeletion},
            {"D'n'B", true, true, kMarkerDeletionAndBounce},
            {"no D/B", false, false, kMarkerNone},
            {"B no D", false, true, kMarkerBounce},  // after "no D/B": D stays clear
        };
        // Both lists are tried; a list with fewer than two entries is skipped, since the test
        // needs two selected rows.
        for (ListView v : {ListView::In, ListView::Out}) {
            if (p.core(v).Count() < 2) continue;
            // Row 1 becomes current and row 0 is also selected, so the bar must act on the whole
            // selection and not only on the current entry.
            p.Select(v, {1, 0});
            // The cases run in order on the same entries, so each one starts from the marks the
            // previous case left.
            for (const Case& c : cases) {
                QVERIFY(p.MarkerButton(c.button));
                p.MarkerButton(c.button)->trigger();
                for (std::size_t row : {0u, 1u}) {
                    QCOMPARE(p.Message(v, row).CheckforDeletion, c.d);
                    QCOMPARE(p.Message(v, row).Checkforbounce, c.b);
                    // The tick of the view follows the deletion mark alone, not the bounce mark.
                    QCOMPARE(p.IndexOf(v, row).data(Qt::CheckStateRole).toInt() == Qt::Checked,
                             c.d);
                    QCOMPARE(p.IndexOf(v, row).data(gui::ListTableModel::kImageIndexRole).toInt(),
                             c.image);
                }
                // Unselected entries never gain a bounce mark from the bar.
                for (std::size_t row = 2; row < p.core(v).Count(); ++row)
                    QCOMPARE(p.Message(v, row).Checkforbounce, false);
            }
        }
        // Over the whole run, the rig counts no prompt under "message".
        QCOMPARE(p.rig->prompt.Count("message"), std::size_t{0});
    }

    void theListsFollowClicksKeysArrangementsAndThePreviewToggle() {
        CheckedProgram p("mcctl",
                         [](const std::string& u) { return HamAndSpam(*test::LiveServer(), u); });
        QVERIFY(p.ok());
        gui::TFrmMain& w = p.rig->window();
        w.show();
        w.GoToPage(QStringLiteral("Message Center"));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!p.core(ListView::In).Empty());

        // A panel header makes its list the current one.
        QTest::mouseClick(w.findChild<QPushButton*>("lvinHeader"), Qt::LeftButton);
        QCOMPARE(p.center().currentView, ListView::In);
        QTest::mouseClick(w.findChild<QPushButton*>("lvoutHeader"), Qt::LeftButton);
        QCOMPARE(p.center().currentView, ListView::Out);

        // Ctrl+click on a list opens the rule panel.
        QTest::mouseClick(w.findChild<QPushButton*>("btnSetMoreRules"), Qt::LeftButton);
        QCOMPARE(w.findChild<QWidget*>("pnlSetMoreRules")->height(),
                 w.findChild<QPushButton*>("btnSetMoreRules")->sizeHint().height());
        QVERIFY(!p.rig->program->session().options().settings.set_more_rules_down);
        // The rectangle of column 3 of core row 0 in the filtered list; it is reused below for the
        // plain click and the double click.
        const QRect subject = p.list(ListView::In).visualRect(p.IndexOf(ListView::In, 0, 3));
        // Ctrl+click on an entry opens the panel to 105 pixels and stores the setting as down.
        QTest::mouseClick(p.list(ListView::In).viewport(), Qt::LeftButton, Qt::ControlModifier,
                          subject.center());
        QCOMPARE(w.findChild<QWidget*>("pnlSetMoreRules")->height(), 105);
        QVERIFY(p.rig->program->session().options().settings.set_more_rules_down);

        // The space bar: the current entry's box flips, and every mark of the
        // list follows its box.
        QTest::mouseClick(p.list(ListView::In).viewport(), Qt::LeftButton, {}, subject.center());
        QCOMPARE(p.center().currentView, ListView::In);
        const bool before = p.Message(ListView::In, 0).CheckforDeletion;
        QTest::keyClick(&p.list(ListView::In), Qt::Key_Space);
        QCOMPARE(p.Message(ListView::In, 0).CheckforDeletion, !before);
        // The core entry's image follows the box, as in the check box test.
        QCOMPARE(p.core(ListView::In)[0].image, before ? kMarkerNone : kMarkerDeletion);

        // The arrangements: the mini toolbar and the panels' own buttons.
        auto* outPanel = w.findChild<QWidget*>("lvoutPanel");
        auto* inPanel = w.findChild<QWidget*>("lvinPanel");
        // Each arrangement is checked by panel visibility and position: btnRed shows only the spam
        // panel and stores its own name as the layout, btnhrz stacks spam above filtered mail, and
        // btnvrt puts spam to the left.
        w.findChild<QAction*>("btnRed")->trigger();
        QVERIFY(outPanel->isVisible());
        QVERIFY(!inPanel->isVisible());
        QCOMPARE(p.rig->program->session().options().settings.message_center_layout,
                 std::string("btnRed"));
        w.findChild<QAction*>("btnhrz")->trigger();
        QVERIFY(outPanel->isVisible() && inPanel->isVisible());
        QVERIFY(outPanel->y() < inPanel->y());
        w.findChild<QAction*>("btnvrt")->trigger();
        QVERIFY(outPanel->x() < inPanel->x());
        // The spam panel's own hide button hides that panel and checks the btngrn arrangement.
        QTest::mouseClick(w.findChild<QToolButton*>("lvoutHideOther"), Qt::LeftButton);
        QVERIFY(!outPanel->isVisible());
        QVERIFY(w.findChild<QAction*>("btngrn")->isChecked());

        // "Toggle Preview" (Ctrl+P) hides and shows the pane.
        auto* preview = w.findChild<QWidget*>("grpPreview");
        QVERIFY(preview->isVisible());
        // The command toggles, so two triggers bring the pane back.
        p.rig->action(gui::MenuCommand::TogglePreview)->trigger();
        QVERIFY(!preview->isVisible());
        p.rig->action(gui::MenuCommand::TogglePreview)->trigger();
        QVERIFY(preview->isVisible());

        // The view styles of a list's popup.
        auto* styles = w.findChild<QMenu*>("lvinStyles");
        QVERIFY(styles);
        // The first style switches to an icon view over the same rows; the fourth brings back the
        // report tree.
        styles->actions().at(0)->trigger();  // "Large icons"
        auto* icons = w.findChild<QListView*>("lvinIcons");
        QVERIFY(icons->isVisible());
        QCOMPARE(icons->viewMode(), QListView::IconMode);
        QCOMPARE(icons->model()->rowCount(), static_cast<int>(p.core(ListView::In).Count()));
        styles->actions().at(3)->trigger();  // "Report"
        QVERIFY(!icons->isVisible());
        QVERIFY(p.list(ListView::In).isVisible());

        // A double click on an entry turns to "View Message".
        QTest::mouseDClick(p.list(ListView::In).viewport(), Qt::LeftButton, {}, subject.center());
        QCOMPARE(w.navigation().CurrentPage(), Page::ViewMessage);
    }

    void dragAndDropMovesEntriesThroughTheCore() {
        CheckedProgram p("mcdrag",
                         [](const std::string& u) { return HamAndSpam(*test::LiveServer(), u); });
        QVERIFY(p.ok());
        QVERIFY(!p.core(ListView::Out).Empty());
        // The mime data is built with no indexes, and each drop is preceded by a Select, so what
        // moves is decided by the current selection of the source list. The enter event must be
        // accepted before the drop is sent, as a real drag does; the data stays owned by the
        // unique_ptr.
        auto dropOn = [&](ListView from, QWidget* target) {
            std::unique_ptr<QMimeData> data(p.model(from).mimeData({}));
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                  {});
            QApplication::sendEvent(target, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
            QApplication::sendEvent(target, &dropped);
        };
        // Drops onto a list's viewport, the widget that takes a drop on the list.
        auto drop = [&](ListView from, ListView onto) { dropOn(from, p.list(onto).viewport()); };
        // Counts before any move: spam is the Out list's size, ham the In list's size.
        const std::size_t spam = p.core(ListView::Out).Count();
        const std::size_t ham = p.core(ListView::In).Count();
        const std::string caption = p.core(ListView::Out)[0].caption;
        // A reference to the message object, not to a list entry, so its marks can be read after
        // the entry moves between lists.
        TTavMsg& moved = p.Message(ListView::Out, 0);
        p.Select(ListView::Out, {0});
        // Onto its own list: nothing.
        drop(ListView::Out, ListView::Out);
        QCOMPARE(p.core(ListView::Out).Count(), spam);
        QCOMPARE(p.core(ListView::Out)[0].caption, caption);
        // To "Filtered Mail": the entry moves and is not marked for deletion,
        // whatever it was before.
        moved.CheckforDeletion = false;
        drop(ListView::Out, ListView::In);
        QCOMPARE(p.core(ListView::Out).Count(), spam - 1);
        QCOMPARE(p.core(ListView::In).Count(), ham + 1);
        // A moved entry is appended: the In list had ham entries, so it lands at position ham.
        QCOMPARE(p.core(ListView::In)[ham].caption, caption);
        QVERIFY(!moved.CheckforDeletion);
        QCOMPARE(p.list(ListView::In).model()->rowCount(), static_cast<int>(ham + 1));
        // And back to the spam: marked.
        p.Select(ListView::In, {ham});
        drop(ListView::In, ListView::Out);
        QVERIFY(moved.CheckforDeletion);
        // Back in Out, which held spam − 1 entries, it is appended at position spam − 1 with its
        // box ticked.
        QCOMPARE(p.core(ListView::Out)[spam - 1].caption, caption);
        QVERIFY(p.core(ListView::Out)[spam - 1].checked);

        // Onto a button of the markers bar: its command on the dragged entries.
        p.Select(ListView::Out, {spam - 1});
        auto* bar = p.rig->window().findChild<QToolBar*>("TBDelBounce");
        // The deletion mark set by the move back stays after "B no D", so the image is the
        // combined one; "no D/B" then clears both marks.
        dropOn(ListView::Out, bar->widgetForAction(p.MarkerButton("B no D")));
        QVERIFY(moved.Checkforbounce);
        QCOMPARE(p.core(ListView::Out)[spam - 1].image, kMarkerDeletionAndBounce);
        dropOn(ListView::Out, bar->widgetForAction(p.MarkerButton("no D/B")));
        QVERIFY(!moved.Checkforbounce);
        QVERIFY(!moved.CheckforDeletion);
        // Drops on the bar change marks only; the list sizes end as they started.
        QCOMPARE(p.core(ListView::Out).Count(), spam);
    }

    void deleteSpamDeletesExactlyTheTickedMessages() {
        CheckedProgram p("mcdel",
                         [](const std::string& u) { return HamAndSpam(*test::LiveServer(), u); });
        QVERIFY(p.ok());
        p.rig->window().show();
        p.rig->window().GoToPage(QStringLiteral("Message Center"));
        QVERIFY(QTest::qWaitForWindowExposed(&p.rig->window()));
        // Untick every spam but the first, tick the first legitimate one.
        for (std::size_t row = 1; row < p.core(ListView::Out).Count(); ++row)
            if (p.core(ListView::Out)[row].checked) p.ClickCheckBox(ListView::Out, row);
        if (!p.core(ListView::In).Empty() && !p.core(ListView::In)[0].checked)
            p.ClickCheckBox(ListView::In, 0);
        // The ticked set is read back from the core after the clicks instead of being assumed from
        // them.
        std::set<std::string> ticked, all;
        for (ListView v : {ListView::In, ListView::Out})
            for (std::size_t row = 0; row < p.core(v).Count(); ++row) {
                all.insert(p.Message(v, row).UIDL);
                if (p.core(v)[row].checked) ticked.insert(p.Message(v, row).UIDL);
            }
        QVERIFY(!ticked.empty());
        // At least one message must go and at least one must stay, or the comparison below proves
        // nothing.
        QVERIFY(ticked.size() < all.size());
        // The tray's "Delete Spam " (the menu item, Shift+Del and the
        // toolbar button run the same command).
        QAction* traysDelete = nullptr;
        for (QAction* a : p.rig->window().TrayMenu()->actions())
            if (a->text() == QStringLiteral("Delete Spam ")) traysDelete = a;
        QVERIFY(traysDelete);
        traysDelete->trigger();
        // Read right after the trigger, so the deletion must have finished on the server by the
        // time the command returns.
        const StringList left = test::ServerUidls(*p.server, p.user);
        std::set<std::string> expected;
        for (const std::string& uidl : all)
            if (!ticked.count(uidl)) expected.insert(uidl);
        // The server must keep every message that was not ticked and no other: all six UIDLs minus
        // the ticked ones.
        QCOMPARE(std::set<std::string>(left.begin(), left.end()), expected);
    }

    void theInteractiveWindowAppliesKeepAndDeleteWhenHidden() {
        CheckedProgram p(
            "mcask",
            [](const std::string& u) { return test::LiveServer()->Fill(u, 40, test::kHam); },
            [](Session& s) {
                s.options().filter_options.SetTicked(5,
                                                     true);  // "Please ask me when you don't know"
                s.options().settings.delete_unticked_interactive = true;
            });
        QVERIFY(p.ok());
        // The check has already run, so the window must exist and be showing the doubtful
        // messages.
        gui::TFRMinteract* window = p.rig->window().InteractWindow();
        QVERIFY(window);
        ListModel& asked = p.center().interact;
        QVERIFY2(asked.Count() >= 2, "the corpus spam holds doubtful messages");
        QVERIFY(window->isVisible());
        QTreeView& list = window->LVinteract();
        // The window shows every asked entry, with "Subject" as its first column and column 1 at
        // 175 pixels.
        QCOMPARE(list.model()->rowCount(), static_cast<int>(asked.Count()));
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Subject"));
        QCOMPARE(list.header()->sectionSize(1), 175);
        // The box starts ticked, following the option set before the start.
        QVERIFY(window->DeleteUnticked().isChecked());
        // Keep the first; leave the others unticked.
        QVERIFY(list.model()->setData(list.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        // Sub-item 0 of the first entry, expected on the Overtect list once the choice is applied.
        const std::string keptSender = asked[0].SubItem(0);
        std::vector<TTavMsg*> unticked;
        for (std::size_t i = 1; i < asked.Count(); ++i) {
            // Each other entry is found by sub-item 2 and must start without a deletion mark, so
            // any mark found later comes from hiding the window.
            TTavMsg* m = p.center().MessageOfCaption(asked[i].SubItem(2));
            QVERIFY(m);
            QVERIFY(!m->CheckforDeletion);
            unticked.push_back(m);
        }
        // Button1 hides the window, and hiding applies the choices: unticked messages get the
        // deletion mark and the kept sender goes to the Overtect list.
        QTest::mouseClick(&window->Button1(), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        for (TTavMsg* m : unticked) QVERIFY(m->CheckforDeletion);
        const StringList& overtect = p.rig->program->session().lists().Overtect();
        QVERIFY(std::find(overtect.begin(), overtect.end(), keptSender) != overtect.end());
    }

    void columnWidthsAndSortSurviveAnExitAndAStart() {
        CheckedProgram p("mcwidth", [](const std::string& u) {
            return test::LiveServer()->Fill(u, 1, test::kHam);
        });
        QVERIFY(p.ok());
        // Non-default widths and a sort column are set on both lists before the exit.
        p.list(ListView::In).header()->resizeSection(3, 321);
        p.list(ListView::Out).header()->resizeSection(8, 77);
        p.list(ListView::Out).sortByColumn(6, Qt::AscendingOrder);
        // The exit must end the program exactly once, which is when the layout is saved.
        emit p.rig->window().exitRequested();
        QCOMPARE(p.rig->ends, 1);
        // The old program is destroyed before the new one starts on the same paths; no mail is
        // fetched this time, so only the headers are compared.
        p.rig.reset();
        p.Start();
        QCOMPARE(p.list(ListView::In).header()->sectionSize(3), 321);
        // Column 0 of the In list, left untouched, must be at 35 pixels after the restart.
        QCOMPARE(p.list(ListView::In).header()->sectionSize(0), 35);
        QCOMPARE(p.list(ListView::Out).header()->sectionSize(8), 77);
        QCOMPARE(p.list(ListView::Out).header()->sortIndicatorSection(), 6);
    }

    void messageTextShowsAsItsCharacters() {
        // Subject and sender hold markup-like text and ampersands that must show as written, not
        // as HTML or shortcut marks.
        const std::string subject = "<img src=file:///x> a&b";
        const std::string from = "Tom & Jerry <tom@mail.example.com>";
        CheckedProgram p(
            "mcplain",
            [&](const std::string& u) {
                // A single CRLF message whose body also holds tags and an ampersand, put on the
                // server as it is.
                const std::string path = test::FreshFolder("mail") + "plain.eml";
                std::ofstream(path, std::ios::binary)
                    << "From: " << from << "\r\nTo: you@example.org\r\nSubject: " << subject
                    << "\r\nDate: Mon, 5 Jan 2004 14:30:00 +0100\r\nMessage-ID: <p1@x>\r\n\r\n"
                    << "<b>bold?</b> & <a href=\"http://x.example/\">link</a>\r\n";
                return test::LiveServer()->AddFiles(u, {path});
            },
            [](Session& s) {
                // The only rejection template, chosen: the menu lists it alone.
                test::WriteFile(s.paths().appPath + "reject.ovt", "Tom & Jerry <b>\r\n");
                // The option names the template by its name, so the menu can show it as the chosen
                // one.
                s.options().bouncing.reject_file = "Tom & Jerry <b>";
                s.templateBook().LoadTemplates();
            });
        QVERIFY(p.ok());
        QCOMPARE(p.center().Count(), std::size_t{1});
        // The single message can land in either list.
        const ListView v = p.core(ListView::In).Empty() ? ListView::Out : ListView::In;
        // Column 3 shows the subject and column 4 the sender, both verbatim.
        QCOMPARE(Shown(p.IndexOf(v, 0, 3)), QString::fromStdString(subject));
        QCOMPARE(Shown(p.IndexOf(v, 0, 4)), QString::fromStdString(from));
        p.Select(v, {0});
        // The preview's title doubles "&" so that it shows instead of
        // marking a shortcut; its text is plain.
        auto* preview = p.rig->window().findChild<QGroupBox*>("grpPreview");
        // In the title each "&" becomes "&&": "a&b" shows as "a&&b"; the "<img" part stays as
        // text.
        QCOMPARE(preview->title(), QString::fromStdString("<img src=file:///x> a&&b"));
        // The source view's plain text holds the body's tags as characters.
        QVERIFY(p.rig->window()
                    .findChild<QWidget*>("memViewsource")
                    ->property("plainText")
                    .toString()
                    .contains(QStringLiteral("<b>bold?</b> &")));
        QCOMPARE(p.rig->window().findChild<QLineEdit*>("edRuleSubject")->text(),
                 QString::fromStdString(subject));
        QCOMPARE(p.rig->window().findChild<QLineEdit*>("edRuleServer")->text(),
                 QStringLiteral("@mail.example.com"));

        // The message popup: a template's name shows as itself, and choosing
        // it marks the selected entry for bouncing with it. "&View Message"
        // shows only on the "Message Center" page.
        QMenu* popup = p.page().MessagePopup();
        QCOMPARE(popup->objectName(), QStringLiteral("popmnlvinout"));
        // "M&essage" holds the popup's very items.
        QMenu* messageMenu = nullptr;
        for (QAction* a : p.rig->window().menuBar()->actions())
            if (a->text() == QStringLiteral("M&essage")) messageMenu = a->menu();
        QVERIFY(messageMenu);
        // Compared as lists of QAction pointers, so the menu and the popup share the very same
        // actions.
        QCOMPARE(messageMenu->actions(), popup->actions());
        // Emitted by hand, as Qt does before a menu opens; off the Message Center page the first
        // item is hidden.
        emit popup->aboutToShow();
        QVERIFY(!popup->actions().at(0)->isVisible());
        p.rig->window().GoToPage(QStringLiteral("Message Center"));
        emit popup->aboutToShow();
        QCOMPARE(popup->actions().at(0)->text(), QStringLiteral("&View Message"));
        QVERIFY(popup->actions().at(0)->isVisible());
        auto* rejects = popup->findChild<QMenu*>("TemplateMenu0");
        QVERIFY(rejects);
        QCOMPARE(rejects->actions().size(), 1);
        // The name is shown with "&" doubled, so "Tom & Jerry <b>" keeps its ampersand visible,
        // and it is checked because the option names it.
        QCOMPARE(rejects->actions().at(0)->text(), QStringLiteral("Tom && Jerry <b>"));
        QVERIFY(rejects->actions().at(0)->isChecked());
        // Triggering the template marks the selected entry for bouncing with that template's name.
        rejects->actions().at(0)->trigger();
        QVERIFY(p.Message(v, 0).Checkforbounce);
        QCOMPARE(p.Message(v, 0).Bouncecategory, std::string("Tom & Jerry <b>"));
        // The image depends on the deletion mark the filter gave the message: the combined image
        // if set, the bounce image alone if not.
        QCOMPARE(p.IndexOf(v, 0).data(gui::ListTableModel::kImageIndexRole).toInt(),
                 p.Message(v, 0).CheckforDeletion ? kMarkerDeletionAndBounce : kMarkerBounce);
    }
};

}  // namespace orvel

ORVEL_GUI_TEST_MAIN(orvel::MessageCenterDovecotTest)
#include "message_center_dovecot_test.moc"
