/*
 * Builds the Options page: a tree of pages and sub-pages beside a stack of tab widgets, one per
 * settings page, each tab built from the layout table and bound through binder_. The constructor
 * builds pages before the tree, then applies dependents, shows page 0, and only then registers as
 * the model's observer; the destructor unregisters. Tree clicks, tab switches and model changes
 * all lead to ShowHelp. The show methods block signals while they move the tree or tabs, so a
 * programmatic selection does not come back through TreeItemChosen. Model changes refresh the
 * bound controls, rerun ShowDependents and are passed on as optionChanged.
 */
#include "app/pages/options_page.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/pages/options_controls.hpp"
#include "app/pages/options_layout.hpp"
#include "config/option_values.hpp"
#include "cycle/navigation_model.hpp"
#include "qtsupport/fit_width.hpp"

namespace orvel::gui {

namespace {

// Each tree item stores its page index under kPageRole and its sub-page index under kSubPageRole,
// with -1 marking a top-level page item.
constexpr int kPageRole = Qt::UserRole;
constexpr int kSubPageRole = Qt::UserRole + 1;

// An option the lookup returns no flag for counts as false, so its dependent controls start
// disabled.
bool Flag(const config::Options& options, std::string_view name) {
    return config::OptionFlag(options, name).value_or(false);
}

}  // namespace

OptionsPage::OptionsPage(config::Options& options, QWidget* parent)
    : QWidget(parent), options_(options), binder_(options, this) {
    setObjectName("Options");
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("TVOptions");
    tree_->setHeaderHidden(true);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("PGCSettings");
    help_ = new QLabel(this);
    help_->setObjectName("obhntoptions");
    help_->setTextFormat(Qt::PlainText);
    help_->setWordWrap(true);
    help_->setFrameShape(QFrame::StyledPanel);
    help_->setAutoFillBackground(true);
    help_->setBackgroundRole(QPalette::Base);
    help_->setMargin(4);
    // Room for the longest hint, so the panel does not jump as pages change.
    help_->setMinimumHeight(help_->fontMetrics().lineSpacing() * 3 + 2 * help_->margin() + 4);

    auto* right = new QVBoxLayout;
    right->addWidget(pages_, 1);
    right->addWidget(help_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addLayout(right, 3);

    // ShowDependents finds controls and ShowSettingsPage checks the page count, both of which
    // BuildPages creates, so pages come first.
    BuildPages();
    BuildTree();
    ShowDependents();
    ShowSettingsPage(0);
    options_.SetObserver(this);
}

// Clears the observer so the model is left holding no pointer to this page once it is destroyed.
OptionsPage::~OptionsPage() { options_.SetObserver(nullptr); }

void OptionsPage::BuildPages() {
    const auto& layouts = OptionsPageLayouts();
    const auto& info = OptionsPages();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        auto* tabs = new QTabWidget(pages_);
        // Tab widgets are named PGCS0 to PGCS7 by page index.
        tabs->setObjectName(QString("PGCS%1").arg(i));
        for (std::size_t s = 0; s < layouts[i].subPages.size(); ++s) {
            // Tab captions come from the navigation info, and tab contents come from the layout
            // table.
            const QString caption =
                QString::fromUtf8(info[i].subPages[s].data(), info[i].subPages[s].size());
            tabs->addTab(BuildSubPage(layouts[i].subPages[s], binder_), caption);
        }
        // The lambda captures the page index and reads the static table again. A tab index of -1,
        // which QTabWidget reports when no tab is current, is ignored.
        connect(tabs, &QTabWidget::currentChanged, this, [this, i](int sub) {
            const auto& subPages = OptionsPageLayouts()[i].subPages;
            if (sub >= 0 && sub < static_cast<int>(subPages.size())) ShowHelp(subPages[sub].hint);
        });
        pages_->addWidget(tabs);
    }
}

void OptionsPage::BuildTree() {
    const auto& info = OptionsPages();
    for (std::size_t i = 0; i < info.size(); ++i) {
        auto* top = new QTreeWidgetItem(tree_);
        top->setText(0, QString::fromUtf8(info[i].caption.data(), info[i].caption.size()));
        top->setData(0, kPageRole, static_cast<int>(i));
        top->setData(0, kSubPageRole, -1);
        for (std::size_t s = 0; s < info[i].subPages.size(); ++s) {
            auto* child = new QTreeWidgetItem(top);
            child->setText(
                0, QString::fromUtf8(info[i].subPages[s].data(), info[i].subPages[s].size()));
            child->setData(0, kPageRole, static_cast<int>(i));
            child->setData(0, kSubPageRole, static_cast<int>(s));
        }
    }
    tree_->expandAll();
    FitWidthToItems(*tree_);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeItemChosen(item); });
}

QTabWidget* OptionsPage::SubPages(int index) const {
    return qobject_cast<QTabWidget*>(pages_->widget(index));
}

void OptionsPage::TreeItemChosen(QTreeWidgetItem* item) {
    if (!item) return;
    const int page = item->data(0, kPageRole).toInt();
    const int sub = item->data(0, kSubPageRole).toInt();
    // Only top-level items change the section header; a sub-page item just switches page and tab.
    if (sub < 0) {
        ShowSettingsPage(page);
        emit headerChanged(item->text(0));
    } else {
        ShowSubPage(page, sub);
    }
}

void OptionsPage::ShowSettingsPage(int index) {
    if (index < 0 || index >= pages_->count()) return;
    pages_->setCurrentIndex(index);
    ShowHelp(OptionsPageLayouts()[index].hint);
    // Blocking the tree keeps setCurrentItem from firing currentItemChanged back into
    // TreeItemChosen.
    const QSignalBlocker quiet(tree_);
    tree_->setCurrentItem(tree_->topLevelItem(index));
}

void OptionsPage::ShowSubPage(int index, int sub) {
    QTabWidget* tabs = SubPages(index);
    if (!tabs || sub < 0 || sub >= tabs->count()) return;
    pages_->setCurrentIndex(index);
    {
        // Blocked so the tab's currentChanged lambda does not run; the sub-page hint is set just
        // below instead.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(sub);
    }
    ShowHelp(OptionsPageLayouts()[index].subPages[sub].hint);
    const QSignalBlocker quiet(tree_);
    // The tree has one top-level item per page and one child per tab, so this picks the matching
    // sub-page item.
    tree_->setCurrentItem(tree_->topLevelItem(index)->child(sub));
}

int OptionsPage::CurrentSettingsPage() const { return pages_->currentIndex(); }

QString OptionsPage::HelpText() const { return help_->text(); }

void OptionsPage::ShowHelp(const char* hint) { help_->setText(ScreenText(hint)); }

void OptionsPage::OptionChanged(std::string_view value_name) {
    // Refreshes the controls bound to this value before ShowDependents reads the model again.
    binder_.Refresh(value_name);
    ShowDependents();
    emit optionChanged(QString::fromUtf8(value_name.data(), value_name.size()));
}

// Widgets are found by object name: controls are named by their value, and the group box by its
// box name. A widget that is not found is skipped.
void OptionsPage::ShowDependents() {
    if (auto* box = findChild<QGroupBox*>("Authentication"))
        box->setEnabled(Flag(options_, "SMTP Login"));
    if (auto* spin = findChild<QSpinBox*>("Log file size"))
        spin->setEnabled(Flag(options_, "Write deleted log"));
    help_->setVisible(Flag(options_, "White Help Visible"));
    // A missing interval number shows 0.
    if (auto* minutes = findChild<QLabel*>(QString(config::kTimeBarValue) + " shown"))
        minutes->setNum(config::OptionNumber(options_, config::kTimeBarValue).value_or(0));
    // A missing level reads as 0, the High text; a level outside 0 to 2 leaves the label empty.
    if (auto* level = findChild<QLabel*>("Surveillance level shown"))
        level->setText(ScreenText(SurveillanceDescription(
            config::OptionNumber(options_, "Surveillance level").value_or(0))));
}

}  // namespace orvel::gui
