// The "Options" page: every stored option shown by exactly one control, both
// ways bound to the options model by value name, the tree and the help panel.
#include "app/pages/options_page.hpp"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QtTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/bridge/option_binding.hpp"
#include "config/option_values.hpp"
#include "cycle/navigation_model.hpp"
#include "gui_test_main.hpp"

using orvel::config::DescribeOptions;
using orvel::config::OptionDescription;
using orvel::config::OptionKind;
using orvel::config::Options;
using orvel::config::OptionText;
using orvel::gui::OptionBinder;
using orvel::gui::OptionsPage;

namespace {

// Values that other parts of the window show (geometry, list layout, the
// template selectors, the profile box, the interactive window...), not the
// settings pages.
const std::set<std::string> kNotOnOptionsPage = {
    "Button Bar Visible",
    "Complaint File",
    "Current Account",
    "Current Daily Tip",
    "Delete Unticked Interactive",
    "Display Raw Text source",
    "Heavy File",
    "IN box column sort",
    "InBin Columns",
    "Left Bar Visible",
    "Left Position",
    "Maximum Size for Travelling",
    "Message Center Lay-out",
    "OUT box column sort",
    "Orvel Height",
    "Orvel Width",
    "OutBin Columns",
    "Reject File",
    "Rescue File",
    "Set more rules down",
    "Top Position",
    "Travel Bounce all Heavy",
};

// The described options minus the excluded names, in the order DescribeOptions gives them.
std::vector<const OptionDescription*> ShownOptions() {
    std::vector<const OptionDescription*> shown;
    for (const OptionDescription& d : DescribeOptions())
        if (!kNotOnOptionsPage.count(std::string(d.name))) shown.push_back(&d);
    return shown;
}

// Converts with an explicit size, since a string_view need not end in a null.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), s.size()); }

// Controls are found by object name equal to the option's value name, searched through all
// descendants of root.
QList<QObject*> ControlsNamed(QObject& root, std::string_view name) {
    return root.findChildren<QObject*>(Q(name));
}

// Stops the whole run unless exactly one control carries the name, so every later lookup can rely
// on a single match.
QObject& ControlOf(QObject& root, std::string_view name) {
    const QList<QObject*> found = ControlsNamed(root, name);
    if (found.size() != 1) qFatal("no single control for %s", std::string(name).c_str());
    return *found.front();
}

// qobject_cast to the expected Qt class; on a mismatch the run stops naming the object and the
// class wanted.
template <class T>
T& As(QObject& object) {
    T* cast = qobject_cast<T*>(&object);
    if (!cast)
        qFatal("%s is not a %s", qPrintable(object.objectName()), T::staticMetaObject.className());
    return *cast;
}

// What a control shows, in the model's text form ("1"/"0" for a flag).
std::string Shown(QObject& control, const OptionDescription& d) {
    // Each widget kind is turned into the model's text: a box gives "1" or "0", a slider or spin
    // box its number, a line edit or combo its text, a radio group the checked button's id, and a
    // tick list one character per item, e.g. "100000000000" with only the first of twelve ticked.
    // The fallback text names the option, so an unknown kind fails the comparison with its name in
    // sight.
    if (auto* box = qobject_cast<QCheckBox*>(&control)) return box->isChecked() ? "1" : "0";
    if (auto* slider = qobject_cast<QAbstractSlider*>(&control))
        return std::to_string(slider->value());
    if (auto* spin = qobject_cast<QSpinBox*>(&control)) return std::to_string(spin->value());
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(&control)) return combo->currentText().toStdString();
    if (auto* group = qobject_cast<QButtonGroup*>(&control))
        return std::to_string(group->checkedId());
    if (auto* list = qobject_cast<QListWidget*>(&control)) {
        std::string ticks;
        for (int i = 0; i < list->count(); ++i)
            ticks += list->item(i)->checkState() == Qt::Checked ? '1' : '0';
        return ticks;
    }
    return "(no control kind for " + std::string(d.name) + ")";
}

// Every flag ticked, every number at its maximum, every text set, every list ticked.
void MakeFull(Options& options) {
    // Drives every described option away from its initial value through the model's setters. "Log
    // file size" is text but takes "1000" because a spin box shows it; other texts become "set
    // <name>@", e.g. "set SMTP Host@"; tick strings become twelve "1"s; profiles are left alone.
    for (const OptionDescription& d : DescribeOptions()) {
        switch (d.kind) {
            case OptionKind::Flag:
                orvel::config::SetOptionFlag(options, d.name, true);
                break;
            case OptionKind::Number:
            case OptionKind::Level:
                orvel::config::SetOptionNumber(options, d.name, d.max);
                break;
            case OptionKind::Text:
                orvel::config::SetOptionText(
                    options, d.name,
                    d.name == "Log file size" ? "1000" : "set " + std::string(d.name) + "@");
                break;
            case OptionKind::TickString:
                orvel::config::SetOptionText(options, d.name, std::string(12, '1'));
                break;
            case OptionKind::Profile:
                break;
        }
    }
}

// A name the model has no text for reads as "?", which no control shows, so it fails visibly.
void ExpectEveryControlShowsTheModel(OptionsPage& page, const Options& options) {
    for (const OptionDescription* d : ShownOptions()) {
        const std::string model = OptionText(options, d->name).value_or("?");
        QCOMPARE(QString::fromStdString(Shown(ControlOf(page, d->name), *d)),
                 QString::fromStdString(model));
    }
}

// The page's notices, by name.
struct Notices {
    // The spy is connected when Notices is built, so only notices after that point are counted.
    explicit Notices(OptionsPage& page) : spy(&page, &OptionsPage::optionChanged) {}
    QSignalSpy spy;
    // The first argument of each optionChanged emission, in order, as names.
    QStringList Names() const {
        QStringList names;
        for (const auto& args : spy) names << args.at(0).toString();
        return names;
    }
};

// Brings the sub-page holding `widget` into view, as a user would before using it.
void Reveal(OptionsPage& page, QWidget& widget) {
    // Walks every page of the stack as a tab widget and shows the sub-page whose tab holds the
    // widget; each page is expected to be a QTabWidget, since tabs is used without a null check.
    auto& pages = *page.findChild<QStackedWidget*>("PGCSettings");
    for (int i = 0; i < pages.count(); ++i) {
        auto* tabs = qobject_cast<QTabWidget*>(pages.widget(i));
        for (int s = 0; s < tabs->count(); ++s)
            if (tabs->widget(s)->isAncestorOf(&widget)) page.ShowSubPage(i, s);
    }
}

// Where a user clicks a check box or radio button: on its box, not in the
// empty space right of a short caption.
QPoint OnTheBox(QWidget& button) { return {8, button.height() / 2}; }

// Records the name of every change the model reports, in order, so a test can count notices
// without a page.
class RecordingObserver : public orvel::config::OptionsObserver {
  public:
    std::vector<std::string> names;
    void OptionChanged(std::string_view name) override { names.emplace_back(name); }
};

}  // namespace

class OptionsPageTest : public QObject {
    Q_OBJECT
  private slots:
    // Excluded names must have no control and every other option exactly one.
    void every_shown_option_has_exactly_one_control() {
        Options options;
        OptionsPage page(options);
        for (const OptionDescription& d : DescribeOptions()) {
            const int expected = kNotOnOptionsPage.count(std::string(d.name)) ? 0 : 1;
            QVERIFY2(ControlsNamed(page, d.name).size() == expected, d.name.data());
        }
    }

    void a_fresh_store_shows_the_initial_values() {
        Options options;
        OptionsPage page(options);
        // The page and the model are compared first, then the values themselves, so a page that
        // merely agrees with a wrong model is caught too.
        ExpectEveryControlShowsTheModel(page, options);
        // The initial values themselves, so a model and a page that agree on
        // something wrong are caught too.
        const std::pair<const char*, const char*> initial[] = {
            {"TimeBar", "3"},
            {"Surveillance level", "0"},
            {"Cycle thru accounts", "1"},
            {"Automatic deletion", "0"},
            {"Log file size", "250"},
            {"All or Selected", "3"},
            {"Delivery Method", "0"},
            {"Bogus Post Office Account", "failedmailserv@"},
            {"Alphabet Groups", "000000000000"},
            {"Adult/Erotic", "0"},
        };
        for (const auto& [name, value] : initial)
            QCOMPARE(QString::fromStdString(
                         Shown(ControlOf(page, name), *orvel::config::DescribeOption(name))),
                     QString(value));
        // Both topic group boxes start ticked.
        QVERIFY(As<QCheckBox>(ControlOf(page, "All filters")).isChecked());
        QVERIFY(As<QCheckBox>(ControlOf(page, "Default")).isChecked());
        // The choices by their captions, not only by their numbers.
        QCOMPARE(As<QButtonGroup>(ControlOf(page, "Delivery Method")).checkedButton()->text(),
                 QString("Complete - Download and analyze ALL MESSAGES each time"));
        QCOMPARE(As<QButtonGroup>(ControlOf(page, "All or Selected")).checkedButton()->text(),
                 QString("Selected accounts one by one"));
        QCOMPARE(
            As<QButtonGroup>(ControlOf(page, "Display info after check")).checkedButton()->text(),
            QString("Spam percentage figure"));
    }

    void a_full_store_shows_each_value_in_its_control() {
        Options options;
        // Filled before the page exists, so the page must read every value at construction.
        MakeFull(options);
        OptionsPage page(options);
        ExpectEveryControlShowsTheModel(page, options);
        QCOMPARE(As<QSpinBox>(ControlOf(page, "Log file size")).value(), 1000);
        // The slider shows the TimeBar maximum of 60; the spin box shows the text "1000" as a
        // number.
        QCOMPARE(As<QAbstractSlider>(ControlOf(page, "TimeBar")).value(), 60);
    }

    void changes_made_in_the_core_show_in_the_controls() {
        Options options;
        // Here the page exists first and the model changes afterwards, so the controls must follow
        // core changes and the page must give notices for them too.
        OptionsPage page(options);
        Notices notices(page);
        MakeFull(options);
        ExpectEveryControlShowsTheModel(page, options);
        QVERIFY(notices.Names().contains("SMTP Host"));
        QVERIFY(notices.Names().contains("Delivery Method"));
    }

    void a_user_change_reaches_the_model_with_one_notice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Each row names an option and the text the model must hold after one user action on its
        // control: a click on a box or the first radio, one Right key on the slider (3 → 4), one
        // Up key on the spin box (250 → 300), an "m" typed into an empty edit, combo index 1, or
        // the first tick of the list.
        QTest::newRow("check box") << "Automatic deletion"
                                   << "1";
        QTest::newRow("topic") << "Health/Diets"
                               << "1";
        QTest::newRow("radio of a number") << "All or Selected"
                                           << "0";
        QTest::newRow("radio of a flag") << "Delivery Method"
                                         << "1";
        QTest::newRow("slider") << "TimeBar"
                                << "4";
        QTest::newRow("spin box over a text") << "Log file size"
                                              << "300";
        QTest::newRow("line edit") << "SMTP Host"
                                   << "m";
        QTest::newRow("password") << "SMTP Password"
                                  << "m";
        QTest::newRow("editable combo") << "Bogus Post Office Account"
                                        << "donotreply@";
        QTest::newRow("tick list") << "Alphabet Groups"
                                   << "100000000000";
    }
    void a_user_change_reaches_the_model_with_one_notice() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Options options;
        OptionsPage page(options);
        // Shown so that mouse and key events reach real, laid-out widgets.
        page.show();
        // The password's group opens once the server asks for a log-in.
        if (name == "SMTP Password") orvel::config::SetOptionFlag(options, "SMTP Login", true);
        Notices notices(page);
        QObject& control = ControlOf(page, name.toStdString());
        auto* group = qobject_cast<QButtonGroup*>(&control);
        // A radio group is no widget, so its first button is brought into view instead.
        Reveal(page, group ? *group->buttons().first() : As<QWidget>(control));
        if (auto* box = qobject_cast<QCheckBox*>(&control)) {
            QTest::mouseClick(box, Qt::LeftButton, {}, OnTheBox(*box));
        } else if (group) {
            // The first choice: "All accounts simultaneously", "Incremental".
            QTest::mouseClick(group->buttons().first(), Qt::LeftButton, {},
                              OnTheBox(*group->buttons().first()));
        } else if (auto* slider = qobject_cast<QAbstractSlider*>(&control)) {
            // The slider takes the key only with focus.
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Right);
        } else if (auto* spin = qobject_cast<QSpinBox*>(&control)) {
            QTest::keyClick(spin, Qt::Key_Up);
        } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
            QTest::keyClicks(edit, "m");
        } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
            combo->setCurrentIndex(1);
        } else if (auto* list = qobject_cast<QListWidget*>(&control)) {
            list->item(0)->setCheckState(Qt::Checked);
        }
        QCOMPARE(QString::fromStdString(OptionText(options, name.toStdString()).value_or("?")),
                 expected);
        // Exactly one notice, carrying the option's own name.
        QCOMPARE(notices.Names(), QStringList{name});
    }

    void the_group_box_follows_the_models_rule() {
        Options options;
        OptionsPage page(options);
        Notices notices(page);
        auto& all = As<QCheckBox>(ControlOf(page, "All filters"));
        auto& adult = As<QCheckBox>(ControlOf(page, "Adult/Erotic"));
        // Ticking the group box ticks every topic, each told by its name.
        all.setChecked(false);
        all.setChecked(true);
        QCOMPARE(notices.spy.count(), 6);
        QVERIFY(adult.isChecked());
        QVERIFY(options.IsChecked("Junk"));
        // Unticking a topic unticks the group box; ticking it again does not.
        adult.setChecked(false);
        QVERIFY(!all.isChecked());
        adult.setChecked(true);
        QVERIFY(!all.isChecked());
        // The other list's group box stays as it was.
        QVERIFY(As<QCheckBox>(ControlOf(page, "Default")).isChecked());
    }

    void a_value_the_model_adjusts_or_refuses_is_put_back() {
        Options options;
        RecordingObserver observer;
        options.SetObserver(&observer);
        // Binds two spin boxes with a range wider than the page's controls, to offer values the
        // model must adjust or refuse.
        OptionBinder binder(options);
        // Wider than the controls of the page, to offer what they cannot.
        QSpinBox minutes, info;
        minutes.setRange(-10, 100);
        info.setRange(-10, 100);
        binder.Bind(minutes, "TimeBar");
        binder.Bind(info, "Display info after check");

        // The model clamps TimeBar into 1..60 and the spin box is put back to the stored value: 0
        // becomes 1 and 99 becomes 60, each with one notice.
        minutes.setValue(0);  // the time slider brings it inside
        QCOMPARE(minutes.value(), 1);
        QCOMPARE(options.settings.time_bar, 1);
        minutes.setValue(99);
        QCOMPARE(minutes.value(), 60);
        QCOMPARE(observer.names, (std::vector<std::string>{"TimeBar", "TimeBar"}));

        observer.names.clear();
        // A value with no matching choice is refused: the model keeps 0, the spin box is set back
        // to 0, and no notice is given.
        info.setValue(7);  // no such choice: refused
        QCOMPARE(info.value(), 0);
        QCOMPARE(options.settings.display_info, 0);
        QVERIFY(observer.names.empty());
        // Cleared before the observer goes out of scope; options outlives it.
        options.SetObserver(nullptr);
    }

    void start_with_windows_is_named_for_this_desktop() {
        Options options;
        OptionsPage page(options);
        // The caption names the desktop session instead of the option's stored name.
        QCOMPARE(As<QCheckBox>(ControlOf(page, "Start with Windows")).text(),
                 QString("Start Orvel together with the desktop session"));
        // No text the page shows names Windows, and none reads as markup.
        for (QWidget* w : page.findChildren<QWidget*>()) {
            QString text = w->toolTip();
            if (auto* button = qobject_cast<QAbstractButton*>(w)) text += button->text();
            if (auto* label = qobject_cast<QLabel*>(w)) text += label->text();
            if (auto* box = qobject_cast<QGroupBox*>(w)) text += box->title();
            QVERIFY2(!text.contains("Windows"), qPrintable(text));
            QVERIFY2(!Qt::mightBeRichText(w->toolTip()), qPrintable(w->toolTip()));
        }
    }

    void every_control_has_a_hint() {
        Options options;
        OptionsPage page(options);
        for (const OptionDescription* d : ShownOptions()) {
            QObject& control = ControlOf(page, d->name);
            QWidget* widget = qobject_cast<QWidget*>(&control);
            // A radio group's object is a QButtonGroup, not a widget, so the hint is looked for on
            // its parent.
            if (!widget) widget = qobject_cast<QWidget*>(control.parent());  // a radio group
            QVERIFY2(widget && !widget->toolTip().isEmpty(), d->name.data());
        }
    }

    void the_tree_shows_pages_sub_pages_and_their_help() {
        Options options;
        OptionsPage page(options);
        QSignalSpy headers(&page, &OptionsPage::headerChanged);
        auto& tree = As<QTreeWidget>(ControlOf(page, "TVOptions"));
        auto& pages = As<QStackedWidget>(ControlOf(page, "PGCSettings"));
        // The tree must have one top item per described page, with the same captions and sub-page
        // counts.
        const auto& info = orvel::OptionsPages();
        QCOMPARE(tree.topLevelItemCount(), static_cast<int>(info.size()));
        QSet<QString> helpTexts;
        int subPageCount = 0;
        // Starts on a sub-page of page 7 so that choosing top item 0 is a real change; only
        // choosing a top item gives a header notice.
        tree.setCurrentItem(tree.topLevelItem(7)->child(0));
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree.topLevelItem(i);
            QVERIFY(top->isExpanded());
            QCOMPARE(top->text(0), Q(info[i].caption));
            QCOMPARE(top->childCount(), static_cast<int>(info[i].subPages.size()));
            subPageCount += top->childCount();
            // A top item shows its page and sends one header with the page's caption; a sub-page
            // shows its tab and sends none.
            tree.setCurrentItem(top);
            QCOMPARE(pages.currentIndex(), i);
            QCOMPARE(headers.size(), 1);
            QCOMPARE(headers.takeFirst().at(0).toString(), Q(info[i].caption));
            helpTexts.insert(page.HelpText());
            for (int s = 0; s < top->childCount(); ++s) {
                tree.setCurrentItem(top->child(s));
                auto* tabs = qobject_cast<QTabWidget*>(pages.currentWidget());
                QCOMPARE(pages.currentIndex(), i);
                QCOMPARE(tabs->currentIndex(), s);
                QCOMPARE(tabs->tabText(s), Q(info[i].subPages[s]));
                QVERIFY(headers.isEmpty());
                helpTexts.insert(page.HelpText());
                // Turning the sub-page by its tab shows the same help.
                tabs->setCurrentIndex(s == 0 ? tabs->count() - 1 : 0);
                tabs->setCurrentIndex(s);
                QVERIFY(helpTexts.contains(page.HelpText()));
            }
        }
        // One help text per page and sub-page, none empty.
        QCOMPARE(helpTexts.size(), tree.topLevelItemCount() + subPageCount);
        QVERIFY(!helpTexts.contains(QString()));

        // The "Sett&ings" menu's way in.
        page.ShowSettingsPage(4);
        QCOMPARE(pages.currentIndex(), 4);
        QCOMPARE(tree.currentItem(), tree.topLevelItem(4));
        page.ShowSettingsPage(8);
        QCOMPARE(pages.currentIndex(), 4);
    }

    void dependent_controls_follow_their_options() {
        Options options;
        OptionsPage page(options);
        auto& auth = As<QGroupBox>(ControlOf(page, "Authentication"));
        auto& logSize = As<QSpinBox>(ControlOf(page, "Log file size"));
        auto* help = page.findChild<QLabel*>("obhntoptions");
        // Initial states: the authentication group off, the log size on, the help label shown.
        QVERIFY(!auth.isEnabled());
        QVERIFY(logSize.isEnabled());
        QVERIFY(!help->isHidden());
        // Ticked through the control, which must enable the authentication group.
        As<QCheckBox>(ControlOf(page, "SMTP Login")).setChecked(true);
        QVERIFY(auth.isEnabled());
        // Changed through the model: the log size control and the help label follow, and
        // surveillance level 2 gives a label starting with "Low".
        orvel::config::SetOptionFlag(options, "Write deleted log", false);
        QVERIFY(!logSize.isEnabled());
        orvel::config::SetOptionFlag(options, "White Help Visible", false);
        QVERIFY(help->isHidden());
        orvel::config::SetOptionNumber(options, "Surveillance level", 2);
        QVERIFY(page.findChild<QLabel*>("Surveillance level shown")->text().startsWith("Low"));
    }

    void the_page_is_the_observer_while_it_lives() {
        Options options;
        {
            // The page registers as the model's observer; setting another while the page lives
            // throws std::logic_error.
            OptionsPage page(options);
            RecordingObserver other;
            QVERIFY_THROWS_EXCEPTION(std::logic_error, options.SetObserver(&other));
        }
        // Gone: the model tells nobody, and a new page may bind.
        orvel::config::SetOptionFlag(options, "Show Tip", false);
        OptionsPage again(options);
        QVERIFY(!As<QCheckBox>(ControlOf(again, "Show Tip")).isChecked());
    }
};

ORVEL_GUI_TEST_MAIN(OptionsPageTest)
#include "options_page_test.moc"
