/*
 * The main window builds its menus from the menu table, plus a tray menu, toolbars, a page stack,
 * a left panel and a status bar. Every menu, toolbar and tray command passes through GateAllows,
 * which judges it against the check cycle's run marks; commands that run the cycle also pass
 * through RunCycleCommand, which counts nested runs. A NavigationModel decides which page, header
 * and page bars show, and ApplyPageChange carries out what it returns. The constructor builds the
 * window without a cycle; BindCycle attaches one later, rebuilds the viewer page, binds the
 * message center and only then starts the poll timer.
 */
#include "app/main_window/main_window.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bridge/drawn_images.hpp"
#include "app/bridge/qt_tray_view.hpp"
#include "app/dialogs/interact_window.hpp"
#include "app/main_window/email_client_menus.hpp"
#include "app/main_window/help.hpp"
#include "app/main_window/page_factory.hpp"
#include "app/pages/account_page.hpp"
#include "app/pages/bouncing_center_page.hpp"
#include "app/pages/message_center_page.hpp"
#include "app/pages/options_page.hpp"
#include "app/pages/template_pages.hpp"
#include "app/pages/viewer_page.hpp"
#include "config/option_values.hpp"
#include "contacts/program_start.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/window_texts.hpp"
#include "qtsupport/fit_width.hpp"
#include "session/session.hpp"

// The resources live in a static library: nothing would pull them into the
// program unless they are initialised by name (outside any namespace).
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace orvel::gui {

namespace {

// The copy uses the view's explicit length, so views that are not zero-terminated, such as the
// menu table's entries, convert exactly.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kPollMs = 500;  // how often the check timer is asked whether it is due
// Opened through services_ instead of turning to a page when a page change carries the WriteUs
// follow-up.
constexpr const char* kVendorContact = "mailto:orvel@brennix.example";
// Opened by the HomePage item of the help menu.
constexpr const char* kHomePage = "https://brennix.example/orvel/";

// The items that flip one option, by its stored value name.
constexpr std::pair<MenuCommand, const char*> kOptionToggles[] = {
    {MenuCommand::ToggleAutoDelete, "Automatic deletion"},
    {MenuCommand::ToggleAutoBounce, "Bounce All Deleted"},
    {MenuCommand::MinimizeAfterDeletion, "Minimize to system tray"},
    {MenuCommand::TogglePreview, "Preview Pane Visible"},
    {MenuCommand::DisplayHelpPanel, "White Help Visible"},
};

// "Delete Spam ", "Stop Timer ": the tray's items carry a trailing blank.
struct TrayItem {
    // Converted with fromLatin1 byte for byte, so the trailing blank stays in the shown caption.
    const char* caption;
    // Handed to Trigger, so a tray item behaves exactly like the menu item with the same command.
    MenuCommand command;
};

}  // namespace

// Builds a window with no session. Every step that needs accounts or options returns early.
// Whether the tray is used is asked of the platform.
TFrmMain::TFrmMain(QWidget* parent)
    : TFrmMain(nullptr, QSystemTrayIcon::isSystemTrayAvailable(), parent) {}

// The build order is required: menus before the tray and toolbars, which fetch actions and
// accountPopup_; toolbars before the viewer bars; pages before the left panel, whose splitter
// takes pages_; status panels before OptionChanged.
TFrmMain::TFrmMain(Session* session, bool trayAvailable, QWidget* parent)
    : QMainWindow(parent), session_(session) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(Q(MainCaption(false)));
    resize(980, 660);  // the options page and the side bar side by side, uncut
    // A first model over the window's own view; BindCycle replaces it with one over the cycle's
    // current view.
    navigation_ = std::make_unique<NavigationModel>(viewer_, ownView_);
    BuildMenus();
    BuildTrayMenu();
    // The tray view takes the tray menu, so BuildTrayMenu must already have run.
    tray_ = std::make_unique<QtTrayView>(*this, trayMenu_, trayAvailable);
    // Which page bars show depends on HiddenInTray, so leaving the tray re-arranges them.
    connect(tray_.get(), &QtTrayView::restored, this, [this] { ArrangeToolbars(); });
    BuildToolbars();
    // The viewer bars' actions are looked up by index, so BuildToolbars must have created them
    // first.
    BindViewerBars();
    BuildPages();
    BuildLeftPanel();
    BuildStatusBar();
    // Needs the email-client tool button from BuildToolbars and accountPage_ from BindPages.
    BindEmailClients();
    BindBouncingCenter();
    // The start turns to "Account Data" as any turn does: its header, and
    // the bars of that page only.
    ApplyPageChange(navigation_->TurnToPage(Page::AccountData));
    // Fills the status panels and ticks from the stored options; BuildStatusBar must have created
    // panelText_.
    OptionChanged();
    // Runs last, because it sizes against the finished window's minimumSizeHint and may hide
    // toolBar1_.
    RestoreLayout();
    // The timer is only configured here; BindCycle starts it once a cycle exists.
    checkTimer_.setInterval(kPollMs);
    // Calls Allowed directly instead of GateAllows, so a refused poll does not open the delivery
    // view. It also stays quiet while runDepth_ shows a command still running.
    connect(&checkTimer_, &QTimer::timeout, this, [this] {
        // The timer's check waits quietly for a run to end.
        if (!cycle_ || runDepth_ > 0 ||
            Allowed(Command::GetMail, cycle_->runMarks()) != Permission::Yes)
            return;
        // RunCycleCommand checks the gate again and counts this poll as a run.
        RunCycleCommand(Command::GetMail, [this] { cycle_->PollTimer(); });
    });
}

TFrmMain::~TFrmMain() {
    // SetBusyCursor pushes only one override cursor, so a single restore balances it.
    if (busyCursor_) QApplication::restoreOverrideCursor();
    // The page (a child) outlives the model: it must hear nothing more.
    viewer_.Bind(nullptr);
    if (viewerModel_) viewerModel_->SetObserver(nullptr);
}

// Hands out references to the window (in two roles), the tray view, the viewer binding and
// services_; they are valid only while the window lives.
CycleViews TFrmMain::Views() { return {*this, *tray_, *this, viewer_, services_}; }

// Call this once a cycle exists. It replaces the viewer model and the navigation model, and it
// binds the message center.
void TFrmMain::BindCycle(CheckCycle& cycle) {
    cycle_ = &cycle;
    BindViewer(cycle);
    // The old model's state is dropped; the new one follows the cycle's center currentView instead
    // of ownView_.
    navigation_ = std::make_unique<NavigationModel>(viewer_, cycle.center().currentView);
    // The new model starts where the window stands: that page, its header, its bars.
    ApplyPageChange(navigation_->TurnToPage(static_cast<Page>(pages_->currentIndex())));
    // Without a session, this shows Complete delivery.
    ShowDeliveryMode(session_ && session_->options().bouncing.incremental_delivery);
    RestoreCaption();
    BindMessageCenter();
    checkTimer_.start();
}

// Returns nullptr for a command without an action. Submenus count as actions here, through the
// menuAction stored in BuildMenus. Callers that dereference the result directly rely on the table
// having that item.
QAction* TFrmMain::Action(MenuCommand command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- viewer

void TFrmMain::BindViewer(CheckCycle& cycle) {
    // Without a session there are no options or lists for a model, so the placeholder page stays.
    if (!session_) return;
    // Both links to the old model are cut before the reset below destroys it, so nothing calls
    // into a freed model.
    viewer_.Bind(nullptr);
    if (viewerModel_) viewerModel_->SetObserver(nullptr);
    viewerModel_ = std::make_unique<ViewerModel>(cycle.center(), session_->options(),
                                                 session_->services().prompt,
                                                 [&cycle] { return cycle.deleting(); });
    viewer_.Bind(viewerModel_.get());
    auto* page = new ViewerPage({*viewerModel_, session_->lists(), services_,
                                 session_->paths().appPath, session_->paths().mailCopyFolder,
                                 [this](Command command) { return GateAllows(command); }});
    // The new page takes the ViewMessage slot of the stack, so the index-to-Page mapping is kept.
    const int at = static_cast<int>(Page::ViewMessage);
    const int current = pages_->currentIndex();
    QWidget* old = pages_->widget(at);
    // The object name is copied, so anything that looks the page up by name finds the new one.
    page->setObjectName(old->objectName());
    // Inserting before removing keeps every later page at its index. The current index is saved
    // before and restored afterwards, because both steps can shift it.
    pages_->insertWidget(at, page);  // the stack owns it
    pages_->removeWidget(old);
    // deleteLater rather than delete, since the old page may still be handling an event.
    old->deleteLater();
    pages_->setCurrentIndex(current);
    viewerPage_ = page;
    connect(page, &ViewerPage::contentChanged, this, [this] { ShowViewerBars(); });
    ShowViewerBars();
}

// The bars' actions are addressed by position, so their order must match the captions given in
// BuildToolbars.
void TFrmMain::BindViewerBars() {
    // "First", "Prev.", "Next", "Last", "Delete?", "Safe".
    const QList<QAction*> moves = msgViewerBar_->actions();
    using Move = const ViewerContent& (ViewerModel::*)();
    // The first four entries move through the messages; the fifth flips the current message's
    // delete mark. Each is gated by the command paired with it.
    const std::pair<Move, Command> commands[] = {
        {&ViewerModel::tlbtnfirstClick, Command::ViewMessage},
        {&ViewerModel::tlbtnpreviousClick, Command::ViewMessage},
        {&ViewerModel::ButtonNextClick, Command::ViewMessage},
        {&ViewerModel::tlbtnlastClick, Command::ViewMessage},
        {&ViewerModel::tlbtndeleteClick, Command::MarkMessages}};
    // Covers indices 0 to 4. "Safe" at index 5 is bound separately below, because it acts through
    // the cycle's marks rather than a model member.
    for (qsizetype i = 0; i < 5; ++i) {
        const auto [move, command] = commands[i];
        connect(moves[i], &QAction::triggered, this, [this, move, command] {
            // Calls the paired ViewerModel member through its member pointer.
            if (viewerModel_ && GateAllows(command)) (viewerModel_.get()->*move)();
            ShowViewerBars();  // a refused click leaves the buttons as they were
        });
    }
    // Made checkable so ShowViewerBars can show the model's pressed state on them.
    moves[4]->setCheckable(true);
    moves[5]->setCheckable(true);
    connect(moves[5], &QAction::triggered, this, [this] {
        if (viewerModel_ && cycle_ && GateAllows(Command::MarkMessages)) {
            // Marks the current message for bounce, then showCurrentMsg re-reads it so Content()
            // reflects the change.
            cycle_->marks().tlbtnbounceClick(viewerModel_->CurrentIndex());
            viewerModel_->showCurrentMsg();
        }
        ShowViewerBars();
    });
    // "D no B", "D'n'B", "B no D", "no D/B": one of them is down.
    const QList<QAction*> markers = viewerMarkersBar_->actions();
    // ExclusiveOptional allows at most one pressed marker but also none, which ShowViewerBars
    // needs when markerDown matches no button.
    auto* group = new QActionGroup(viewerMarkersBar_);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const ViewerButton buttons[] = {ViewerButton::DnoB, ViewerButton::DnB, ViewerButton::BnoD,
                                    ViewerButton::NoDB};
    // Same order as the buttons array in ShowViewerBars, so both map index i to the same
    // ViewerButton.
    for (qsizetype i = 0; i < 4; ++i) {
        markers[i]->setCheckable(true);
        group->addAction(markers[i]);
        const ViewerButton button = buttons[i];
        connect(markers[i], &QAction::triggered, this, [this, button] {
            if (viewerModel_ && cycle_ && GateAllows(Command::MarkMessages)) {
                // Sets the chosen marker for the current message through the cycle's marks; the
                // model is then refreshed.
                cycle_->marks().tbtnviewdelClick(viewerModel_->CurrentIndex(), button);
                viewerModel_->showCurrentMsg();
            }
            ShowViewerBars();
        });
    }
}

// Writes the model's Content() into both bars. Every click handler calls it, so the pressed state
// comes from the model rather than from Qt's own toggling.
void TFrmMain::ShowViewerBars() {
    if (!viewerModel_) return;
    const ViewerContent& c = viewerModel_->Content();
    const QList<QAction*> moves = msgViewerBar_->actions();
    // An empty caption from the model falls back to the caption given in BuildToolbars.
    moves[4]->setText(c.deleteCaption.empty() ? QStringLiteral("Delete?") : Q(c.deleteCaption));
    moves[4]->setChecked(c.deletePressed);
    moves[5]->setText(c.bounceCaption.empty() ? QStringLiteral("Safe") : Q(c.bounceCaption));
    moves[5]->setChecked(c.bouncePressed);
    const ViewerButton buttons[] = {ViewerButton::DnoB, ViewerButton::DnB, ViewerButton::BnoD,
                                    ViewerButton::NoDB};
    const QList<QAction*> markers = viewerMarkersBar_->actions();
    // Exactly one marker is checked if markerDown equals one of the four buttons; otherwise none
    // is.
    for (qsizetype i = 0; i < 4; ++i) markers[i]->setChecked(c.markerDown == buttons[i]);
}

// ---------------------------------------------------------------- commands

bool TFrmMain::GateAllows(Command command) {
    // Without a cycle, default-constructed RunMarks are judged.
    const RunMarks marks = cycle_ ? cycle_->runMarks() : RunMarks{};
    const Permission permission = Allowed(command, marks);
    // Only Permission::Yes lets a command through. On Permission::No, and only when a cycle
    // exists, the delivery view is shown as well.
    if (permission == Permission::No && cycle_) cycle_->ShowDelivery();
    return permission == Permission::Yes;
}

// runDepth_ counts nested runs, since a run may dispatch events that start another command.
// runReturned is emitted only when the outermost run ends. For example, 0→1 for the outer run, 1→2
// for an inner one, back to 1 with no signal, then to 0 with the signal.
void TFrmMain::RunCycleCommand(Command command, const std::function<void()>& run) {
    if (!cycle_ || !GateAllows(command)) return;
    ++runDepth_;
    try {
        run();
    } catch (...) {
        // The count is restored before rethrowing, so an exception cannot leave runDepth_ raised,
        // which would keep the poll timer silent.
        --runDepth_;
        if (runDepth_ == 0) emit runReturned();
        throw;
    }
    if (--runDepth_ == 0) emit runReturned();
}

// Option toggles are looked up in kOptionToggles first; every other command goes through the
// switch.
void TFrmMain::Trigger(MenuCommand command) {
    for (const auto& [toggle, valueName] : kOptionToggles)
        if (toggle == command) return ToggleOption(valueName);
    switch (command) {
        case MenuCommand::AccountData:
            // Goes to the page by its caption, the same path a side bar click takes.
            if (GateAllows(Command::GoToPage)) GoToPage(Q(PageCaption(Page::AccountData)));
            return;
        case MenuCommand::StopTimer:
            if (GateAllows(Command::PauseTimer)) ToggleTimerPause();
            return;
        case MenuCommand::GetMailNow:
            RunCycleCommand(Command::GetMail, [this] { cycle_->RetrieveMail(); });
            return;
        case MenuCommand::GetNextAccount:
            RunCycleCommand(Command::GetNextAccount, [this] { cycle_->GetNextAccount1Click(); });
            return;
        case MenuCommand::DeleteSpam:
            RunCycleCommand(Command::DeleteSpam, [this] { cycle_->btndeleteClick(); });
            return;
        case MenuCommand::CurrentEmailer:
            if (GateAllows(Command::StartEmailClient)) services_.StartEmailClient();
            return;
        case MenuCommand::Exit:
            emit exitRequested();
            return;
        case MenuCommand::LeftBar:
            // Flips the panel, then stores the state it now has.
            leftPanel_->setHidden(!leftPanel_->isHidden());
            if (session_)
                config::SetOptionFlag(session_->options(), "Left Bar Visible",
                                      !leftPanel_->isHidden());
            return;
        // toolBar1_'s visibility is the button bar flag. The page bars return only if
        // ArrangeToolbars marked them with pageShows. For example, showing the bar on a page that
        // wants only delBounceBar_ makes toolBar1_ and delBounceBar_ visible.
        case MenuCommand::ButtonBar: {
            const bool show = toolBar1_->isHidden();
            for (QToolBar* bar :
                 {toolBar1_, msgViewerBar_, viewerMarkersBar_, toolBar3_, delBounceBar_})
                bar->setVisible(show && (bar == toolBar1_ || bar->property("pageShows").toBool()));
            if (session_) config::SetOptionFlag(session_->options(), "Button Bar Visible", show);
            return;
        }
        case MenuCommand::Incremental:
            // The cycle carries out the mode switch; ShowDeliveryMode is what updates these ticks.
            if (cycle_ && GateAllows(Command::ChangeOptions)) cycle_->Incremental1Click();
            return;
        case MenuCommand::Complete:
            if (cycle_ && GateAllows(Command::ChangeOptions)) cycle_->Complete1Click();
            return;
        case MenuCommand::EmptyIncrementalReference:
            RunCycleCommand(Command::EmptyIncrementalReference,
                            [this] { cycle_->Deleteincrementalref1Click(); });
            return;
        case MenuCommand::HelpIndex: {
            QString whyNot;
            // OpenHelpIndex fills whyNot when it fails, and that text is shown as a message.
            if (!OpenHelpIndex(whyNot) && session_)
                session_->services().prompt.Message(whyNot.toStdString());
            return;
        }
        case MenuCommand::HomePage:
            services_.OpenUrl(kHomePage);
            return;
        case MenuCommand::About:
            emit aboutRequested();
            return;
        case MenuCommand::ToggleAutoDelete:
        case MenuCommand::ToggleAutoBounce:
        case MenuCommand::MinimizeAfterDeletion:
        case MenuCommand::TogglePreview:
        case MenuCommand::DisplayHelpPanel:
            // Unreachable: the kOptionToggles loop above already returned. Listed so the switch
            // names every enumerator.
            return;  // kOptionToggles
        case MenuCommand::SetupWizard:
            StartSetupWizard();
            return;
        case MenuCommand::Profiles:
        case MenuCommand::UseProfile:
        case MenuCommand::GetAccount:
        case MenuCommand::OtherEmailClient:
        case MenuCommand::AddEmailClient:
            // Submenus, hidden items, and dialogs that come with their pages.
            return;
    }
}

// The startSetupWizard hook, when set, replaces launching the sibling program. An empty result
// means success; any other text is shown as a message.
void TFrmMain::StartSetupWizard() {
    const std::string failure =
        startSetupWizard ? startSetupWizard() : StartSiblingProgram("OrvelWiz");
    if (!failure.empty() && session_) session_->services().prompt.Message(failure);
}

void TFrmMain::ToggleOption(const char* valueName) {
    if (!session_ || !GateAllows(Command::ChangeOptions)) return;
    config::Options& options = session_->options();
    config::SetOptionFlag(options, valueName,
                          !config::OptionFlag(options, valueName).value_or(false));
    // Refreshes the status panel, the glyph and the ticks from the new value.
    OptionChanged();
}

void TFrmMain::ToggleTimerPause() {
    if (!cycle_) return;
    cycle_->ToggleTimerPause();
    // Refreshes the title, glyph and tick from the cycle's new paused state.
    RestoreCaption();
}

// Shows the options' effects: the automation text in panel 0, the panel 2 glyph, the minimize
// tick, and the message center's own settings.
void TFrmMain::OptionChanged() {
    if (!session_) return;
    const config::Options& o = session_->options();
    panelText_[0]->setText(
        Q(AutomationText(o.settings.automatic_deletion, o.bouncing.bounce_all_deleted)));
    // -1 clears the glyph.
    SetGlyph(2, o.settings.minimize_to_system_tray ? 15 : -1);
    if (QAction* a = Action(MenuCommand::MinimizeAfterDeletion))
        a->setChecked(o.settings.minimize_to_system_tray);
    if (messageCenter_) messageCenter_->FollowOptions();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // The close box is "E&xit": the program decides when the window goes.
    event->ignore();
    emit exitRequested();
}

// ---------------------------------------------------------------- menus

QAction* TFrmMain::MakeAction(const MainMenuItem& item, QMenu* menu) {
    // One action per table item. The same QAction goes on the toolbars, so enabling or ticking it
    // shows everywhere.
    QAction* action = menu->addAction(Q(item.caption));
    // An empty shortcut text yields an empty QKeySequence, that is, no key.
    action->setShortcut(QKeySequence(Q(item.shortcut)));
    // ApplicationShortcut makes the key work whenever any window of the application is active, not
    // only this one.
    action->setShortcutContext(Qt::ApplicationShortcut);
    action->setVisible(!item.hidden);
    action->setCheckable(item.checkable);
    const MenuCommand command = item.command;
    connect(action, &QAction::triggered, this, [this, command] { Trigger(command); });
    // A later item with the same command would replace the earlier entry here.
    actions_[command] = action;
    return action;
}

void TFrmMain::BuildMenus() {
    const MainMenuTitles& t = MenuTitles();
    // Keyed by title text; each item finds its menu by the same text as its menu field.
    std::map<std::string_view, QMenu*> menus;
    for (std::string_view title :
         {t.file, t.view, t.operations, t.settings, t.delivery, t.message, t.help})
        menus[title] = menuBar()->addMenu(Q(title));
    messageMenu_ = menus[t.message];
    // Hidden until ArrangeToolbars shows it for the pages that want it.
    messageMenu_->menuAction()->setVisible(false);

    for (const MainMenuItem& item : MainMenuItems()) {
        QMenu* menu = menus[item.menu];
        if (!item.submenu) {
            MakeAction(item, menu);
            continue;
        }
        QMenu* sub = menu->addMenu(Q(item.caption));
        sub->menuAction()->setVisible(!item.hidden);
        // Submenus are stored by their menuAction, so Action() also finds them, for example to
        // attach the UseProfile menu.
        actions_[item.command] = sub->menuAction();
        // Kept so BuildAccountMenu and RefreshAccountMenus can fill it alongside accountPopup_.
        if (item.command == MenuCommand::GetAccount) accountSubmenu_ = sub;
    }

    // "&Operations" and "Sett&ings": built from the pages, each item a way to a page.
    using Choose = PageChange (NavigationModel::*)(std::size_t, bool);
    // Adds one action per page menu entry. The entry's index is what the chosen NavigationModel
    // member receives.
    auto fill = [this](QMenu* menu, const std::vector<MenuItem>& items, Choose choose) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            QString key = Q(items[i].shortcut);
            // The last override whose caption matches wins; without a match, the entry's own
            // shortcut stays.
            for (const ShortcutOverride& o : ShortcutOverrides())
                if (o.caption == items[i].caption) key = Q(o.shortcut);
            QAction* a = menu->addAction(Q(items[i].caption));
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::ApplicationShortcut);
            connect(a, &QAction::triggered, this, [this, i, choose] {
                if (GateAllows(Command::GoToPage))
                    ApplyPageChange((navigation_.get()->*choose)(i, tray_->HiddenInTray()));
            });
        }
    };
    fill(menus[t.operations], OperationsMenu(), &NavigationModel::ChooseOperation);
    fill(menus[t.settings], SettingsMenu(), &NavigationModel::ChooseSettings);

    // Opening "Vie&w" ticks what shows.
    connect(menus[t.view], &QMenu::aboutToShow, this, [this] {
        // Ticks are read from the widgets and settings each time the menu opens, so they need no
        // updating elsewhere.
        Action(MenuCommand::LeftBar)->setChecked(!leftPanel_->isHidden());
        Action(MenuCommand::ButtonBar)->setChecked(!toolBar1_->isHidden());
        if (!session_) return;
        const config::SettingsValues& s = session_->options().settings;
        Action(MenuCommand::TogglePreview)->setChecked(s.preview_pane_visible);
        Action(MenuCommand::DisplayHelpPanel)->setChecked(s.white_help_visible);
        Action(MenuCommand::MinimizeAfterDeletion)->setChecked(s.minimize_to_system_tray);
    });

    // The drop-down of the Get Mail tool button built in BuildToolbars.
    accountPopup_ = new QMenu(this);
    accountPopup_->setObjectName(QStringLiteral("PopmnAccounts"));
    // Both menus are filled the same way, so RefreshAccountMenus can walk them side by side by
    // index.
    BuildAccountMenu(accountPopup_);
    BuildAccountMenu(accountSubmenu_);
}

void TFrmMain::BuildAccountMenu(QMenu* menu) {
    if (!session_) return;
    const std::vector<config::Account>& accounts = session_->accounts().accounts;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        // The slot is the account's number if positive, else its 1-based position. For example,
        // numbers 0, 0 and 7 give slots 1, 2 and 7. The accounts start out shown as included.
        QAction* a = menu->addAction(Q(AccountMenuCaption(
            accounts[i].number > 0 ? accounts[i].number : static_cast<int>(i + 1),
            accounts[i].full_address, true)));
        a->setCheckable(true);
        const int tab = static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, tab] {
            // The account's index is passed to the cycle, gated and counted like any mail check.
            RunCycleCommand(Command::GetMail, [this, tab] { cycle_->MnsubAccountsClick(tab); });
        });
    }
    // The captions follow the ticks each time the menu opens, unless a
    // check runs (it activates accounts as it goes).
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // Without a cycle, the captions are always refreshed.
        if (!cycle_ || !cycle_->busy()) RefreshAccountMenus();
    });
}

void TFrmMain::RefreshAccountMenus() {
    if (!session_) return;
    const config::AccountBook& book = session_->accounts();
    for (QMenu* menu : {accountPopup_, accountSubmenu_}) {
        const QList<QAction*> items = menu->actions();
        // Stops at whichever is shorter, the menu's actions or the account list.
        for (qsizetype i = 0; i < items.size() && i < static_cast<qsizetype>(book.accounts.size());
             ++i) {
            const config::Account& a = book.accounts[static_cast<std::size_t>(i)];
            const int slot = a.number > 0 ? a.number : static_cast<int>(i + 1);
            items[i]->setText(Q(AccountMenuCaption(slot, a.full_address, a.included)));
            // Only the action whose index equals shown_tab is ticked; all others are unticked.
            items[i]->setChecked(i == book.shown_tab);
        }
    }
}

void TFrmMain::BuildTrayMenu() {
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("Popmntrayicon"));
    trayCurrentAccount_ = trayMenu_->addAction(QStringLiteral("Current account..."));
    // Disabled: it only shows the caption set by SetCurrentAccountCaption.
    trayCurrentAccount_->setEnabled(false);
    QMenu* trayProfiles = trayMenu_->addMenu(QStringLiteral("Use Profile"));
    connect(trayProfiles, &QMenu::aboutToShow, this, [this, trayProfiles] {
        // Rebuilt on every opening, so the profile list is current. Without an account page, it
        // stays empty.
        trayProfiles->clear();
        if (accountPage_)
            accountPage_->FillProfileMenu(*trayProfiles, config::ProfileMenuPlace::TrayMenu);
    });
    static const TrayItem items[] = {{"Get Mail Now", MenuCommand::GetMailNow},
                                     {"Get Next Account", MenuCommand::GetNextAccount},
                                     {"Delete Spam ", MenuCommand::DeleteSpam},
                                     {"Stop Timer ", MenuCommand::StopTimer}};
    for (const TrayItem& item : items) {
        const MenuCommand command = item.command;
        connect(trayMenu_->addAction(QString::fromLatin1(item.caption)), &QAction::triggered, this,
                [this, command] { Trigger(command); });
    }
    connect(trayMenu_->addAction(QStringLiteral("Restore Orvel &window")), &QAction::triggered,
            this, [this] {
                // Leaving the tray changes HiddenInTray, so the page bars are arranged again.
                tray_->Restore();
                ArrangeToolbars();
            });
    connect(trayMenu_->addAction(QStringLiteral("E&xit")), &QAction::triggered, this,
            [this] { emit exitRequested(); });
}

// ---------------------------------------------------------------- regions

void TFrmMain::BuildToolbars() {
    // Page bars hold caption-only actions. They get their meaning later from the Bind functions,
    // by index or by caption.
    auto bar = [this](const char* name, std::initializer_list<const char*> buttons) {
        QToolBar* toolbar = addToolBar(QString::fromLatin1(name));
        toolbar->setObjectName(QString::fromLatin1(name));
        toolbar->setMovable(false);
        for (const char* caption : buttons) toolbar->addAction(QString::fromLatin1(caption));
        return toolbar;
    };
    // Built by hand because it carries the menus' own actions and two tool buttons with
    // drop-downs.
    toolBar1_ = addToolBar(QStringLiteral("ToolBar1"));
    toolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar1_->setMovable(false);
    toolBar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* getMail = new QToolButton(toolBar1_);
    getMail->setDefaultAction(Action(MenuCommand::GetMailNow));
    // MenuButtonPopup: clicking the main part runs Get Mail Now, and the arrow opens the account
    // list.
    getMail->setMenu(accountPopup_);
    getMail->setPopupMode(QToolButton::MenuButtonPopup);
    toolBar1_->addWidget(getMail);
    toolBar1_->addAction(Action(MenuCommand::GetNextAccount));
    toolBar1_->addAction(Action(MenuCommand::DeleteSpam));
    auto* client = new QToolButton(toolBar1_);
    client->setText(QStringLiteral("Email Client"));
    client->setObjectName(QStringLiteral("ToolButtonEmailClient"));
    // The menu starts empty; BindEmailClients fills it through button->menu().
    client->setMenu(new QMenu(client));
    client->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the main part starts the current email client through Trigger, gated there.
    connect(client, &QToolButton::clicked, this, [this] { Trigger(MenuCommand::CurrentEmailer); });
    toolBar1_->addWidget(client);
    // The page bars: their buttons come with their pages.
    msgViewerBar_ = bar("TLBRMsgviewer", {"First", "Prev.", "Next", "Last", "Delete?", "Safe"});
    viewerMarkersBar_ = bar("tlbrviewdelbnc", {"D no B", "D'n'B", "B no D", "no D/B"});
    toolBar3_ = bar("ToolBar3", {"Rescue", "Bounce", "Quarantine", "Report", "Clear MQE"});
    delBounceBar_ = bar("TBDelBounce", {"D no B", "D'n'B", "B no D", "no D/B"});
}

// The header (image and elided text), the arrangement buttons and the side bar tree, stacked
// vertically. The panel is then put beside the pages in a splitter.
void TFrmMain::BuildLeftPanel() {
    leftPanel_ = new QWidget(this);
    leftPanel_->setObjectName(QStringLiteral("pnlleft"));
    auto* layout = new QVBoxLayout(leftPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(leftPanel_);
    header->setObjectName(QStringLiteral("DCOutHeader1"));
    auto* headerLayout = new QHBoxLayout(header);
    headerImage_ = new QLabel(header);
    headerText_ = new ElidedLabel(header);
    headerText_->setObjectName(QStringLiteral("SectionHeader"));
    QFont bold = headerText_->font();
    bold.setBold(true);
    headerText_->setFont(bold);
    headerLayout->addWidget(headerImage_);
    headerLayout->addWidget(headerText_, 1);
    layout->addWidget(header);

    auto* arrange = new QToolBar(leftPanel_);
    struct Button {
        Arrangement arrangement;
        ListsPicture picture;
        const char* tip;
    };
    // Order on the bar; each button's object name comes from ArrangementButton, so it can be found
    // again by name.
    static const Button buttons[] = {
        {Arrangement::OnlySpam, ListsPicture::OnlySpam, "Only \"Unauthorized Mail (Spam)\""},
        {Arrangement::Stacked, ListsPicture::Stacked, "One above the other"},
        {Arrangement::SideBySide, ListsPicture::SideBySide, "Side by side"},
        {Arrangement::OnlyFiltered, ListsPicture::OnlyFiltered, "Only \"Filtered Mail\""}};
    auto* group = new QActionGroup(arrange);
    for (const Button& b : buttons) {
        QAction* a = arrange->addAction(ArrangementIcon(b.picture), QString::fromLatin1(b.tip));
        a->setObjectName(Q(ArrangementButton(b.arrangement)));
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setCheckable(true);
        // Starts pressed for the navigation model's current arrangement.
        a->setChecked(b.arrangement == navigation_->CurrentArrangement());
        group->addAction(a);
        const Arrangement arrangement = b.arrangement;
        connect(a, &QAction::triggered, this, [this, arrangement] {
            if (!GateAllows(Command::ArrangeLists)) return;
            navigation_->Arrange(arrangement);
            // Stores the button name, which BindMessageCenter maps back with ArrangementOfButton.
            if (session_)
                config::SetOptionText(session_->options(), "Message Center Lay-out",
                                      ArrangementButton(arrangement));
        });
    }
    layout->addWidget(arrange);

    sideBar_ = new QTreeWidget(leftPanel_);
    sideBar_->setObjectName(QStringLiteral("ElSideBar1"));
    sideBar_->setHeaderHidden(true);
    for (const SideBarSection& section : SideBarSections()) {
        auto* top = new QTreeWidgetItem(sideBar_, QStringList{Q(section.caption)});
        for (std::string_view item : section.items) new QTreeWidgetItem(top, QStringList{Q(item)});
    }
    sideBar_->expandAll();
    // Widens the tree to its longest item.
    FitWidthToItems(*sideBar_);
    // The four arrangement buttons stay in view as well as the tree's items.
    leftPanel_->setMinimumWidth(std::max(arrange->sizeHint().width(), sideBar_->minimumWidth()));
    connect(sideBar_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Only child items navigate; section headers have no parent and are ignored.
        if (item && item->parent() && GateAllows(Command::GoToPage)) GoToPage(item->text(0));
    });
    layout->addWidget(sideBar_, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(leftPanel_);
    // addWidget moves pages_ into the splitter, so BuildPages must run before this.
    splitter->addWidget(pages_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 620});
    setCentralWidget(splitter);
}

void TFrmMain::BuildPages() {
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    for (std::size_t i = 0; i < kPageCount; ++i)
        pages_->addWidget(MakePage(static_cast<Page>(i), session_).release());
    BindPages();
}

void TFrmMain::RestoreLayout() {
    if (!session_) return;
    const config::SettingsValues& s = session_->options().settings;
    // Applied only when both values are stored and positive, and never smaller than the minimum
    // size hint. For example, a stored 600×400 with a hint of 700×500 gives 700×500.
    if (s.width && s.height && *s.width > 0 && *s.height > 0)
        resize(std::max(*s.width, minimumSizeHint().width()),
               std::max(*s.height, minimumSizeHint().height()));
    // A place on a screen that is no longer there is left to the window manager.
    if (s.left && s.top) {
        // The test uses the stored position with the current size.
        const QRect stored(*s.left, *s.top, width(), height());
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(stored)) {
                move(*s.left, *s.top);
                break;
            }
    }
    leftPanel_->setHidden(!s.left_bar_visible);
    if (!s.button_bar_visible) {
        // With toolBar1_ hidden, ArrangeToolbars hides the page bars as well.
        toolBar1_->hide();
        ArrangeToolbars();
    }
}

void TFrmMain::KeepGeometry() {
    if (!session_) return;
    config::Options& options = session_->options();
    // normalGeometry, when valid, keeps the restored rectangle of a maximized window rather than
    // its maximized one.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    config::SetOptionNumber(options, "Left Position", r.x());
    config::SetOptionNumber(options, "Top Position", r.y());
    config::SetOptionNumber(options, "Orvel Width", r.width());
    config::SetOptionNumber(options, "Orvel Height", r.height());
    // The message center stores its own layout as well.
    if (messageCenter_) messageCenter_->KeepLayout();
}

void TFrmMain::BindPages() {
    optionsPage_ = qobject_cast<OptionsPage*>(pages_->widget(static_cast<int>(Page::Options)));
    if (optionsPage_)
        // The page is the options' observer; what the window shows of them
        // (automation text, glyphs) follows through it.
        connect(optionsPage_, &OptionsPage::optionChanged, this, [this] { OptionChanged(); });
    // Both page pointers come from fixed stack slots; qobject_cast gives null if a slot holds
    // another type.
    accountPage_ = qobject_cast<AccountPage*>(pages_->widget(static_cast<int>(Page::AccountData)));
    if (!accountPage_) return;
    if (QAction* useProfile = Action(MenuCommand::UseProfile))
        useProfile->setMenu(accountPage_->UseProfileMenu());
    connect(accountPage_, &AccountPage::profileCaptionChanged, this,
            [this](const QString& caption) { SetSectionHeader(caption.toStdString()); });
}

void TFrmMain::BuildStatusBar() {
    // Panel 0 holds the automation text, panel 1 progress, panel 2 other status.
    struct Panel {
        int width;
        const char* hint;
    };
    static const Panel panels[3] = {{111, ""},
                                    {330, "[C] = Complete delivery, [I] = Incremental"},
                                    {50, "Icon presence = Minimize to system tray [CTRL+M]"}};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QWidget(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel reaches to the bar's right end, so a long progress
        // text is not cut at its nominal width.
        if (i == 2)
            panel->setMinimumWidth(panels[i].width);
        else
            panel->setFixedWidth(panels[i].width);
        panel->setToolTip(QString::fromLatin1(panels[i].hint));
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(2, 0, 2, 0);
        panelGlyph_[i] = new QLabel(panel);
        // -1 marks a panel without a glyph, the same value SetGlyph uses for clearing.
        panelGlyph_[i]->setProperty("glyph", -1);
        panelText_[i] = new QLabel(panel);
        panelText_[i]->setTextFormat(Qt::PlainText);
        layout->addWidget(panelGlyph_[i]);
        layout->addWidget(panelText_[i], 1);
        // Only the last panel gets stretch 1 and takes the remaining width.
        statusBar()->addWidget(panel, i == 2 ? 1 : 0);
    }
}

// A negative image clears the pixmap. The property keeps the shown image index on the label.
void TFrmMain::SetGlyph(int panel, int image) {
    panelGlyph_[panel]->setProperty("glyph", image);
    panelGlyph_[panel]->setPixmap(image < 0 ? QPixmap() : SmallImage(image));
}

// ---------------------------------------------------------------- navigation

void TFrmMain::GoToPage(const QString& caption) {
    // change.done false means the caption named no page that can be shown, and nothing happens.
    const PageChange change = navigation_->GoToPage(caption.toStdString(), tray_->HiddenInTray());
    if (!change.done) return;
    // WriteUs opens the contact address and leaves the current page as it is.
    if (change.followUp == PageFollowUp::WriteUs) {
        services_.OpenUrl(kVendorContact);
        return;
    }
    ApplyPageChange(change);
}

// In order: the options sub-page, the page itself with its bars, the header, then any follow-up.
void TFrmMain::ApplyPageChange(const PageChange& change) {
    if (!change.done) return;
    if (change.optionsPage && optionsPage_)
        optionsPage_->ShowSettingsPage(static_cast<int>(*change.optionsPage));
    ShowPage(change.page);
    SetSectionHeader(navigation_->Header());
    RunPageFollowUp(change);
}

void TFrmMain::RunPageFollowUp(const PageChange& change) {
    if (change.followUp == PageFollowUp::ReloadAddressBooks && session_ &&
        GateAllows(Command::ReloadAddressBooks))
        session_->LoadAddressBooks();
    if (change.followUp == PageFollowUp::CopyHeavyTemplateName) CopyHeavyTemplateName();
    if (change.followUp == PageFollowUp::ReloadBouncingCenter)
        if (auto* page = pages_->findChild<BouncingCenterPage*>()) page->Reload();
}

void TFrmMain::BindBouncingCenter() {
    auto* page = pages_->findChild<BouncingCenterPage*>();
    if (!page) return;
    // "Clear MQE" while the page is shown refills it.
    services_.SetBouncersLoader([page] { page->Reload(); });
    struct Button {
        const char* caption;
        Command command;
        void (BouncingCenterPage::*run)();
    };
    static const Button buttons[] = {
        {"Rescue", Command::SendBounces, &BouncingCenterPage::Rescue},
        {"Bounce", Command::SendBounces, &BouncingCenterPage::Bounce},
        {"Quarantine", Command::OpenMessageCopy, &BouncingCenterPage::OpenQuarantine},
        {"Report", Command::OpenMessageCopy, &BouncingCenterPage::Report},
    };
    // Actions are matched by caption text, which must equal the captions given in BuildToolbars.
    for (QAction* action : toolBar3_->actions()) {
        const QString caption = action->text();
        if (caption == QStringLiteral("Clear MQE")) {
            connect(action, &QAction::triggered, this, [this] {
                RunCycleCommand(Command::ClearMqe, [this] { cycle_->tlbtnClearMQEClick(); });
            });
            continue;
        }
        for (const Button& b : buttons)
            if (caption == QLatin1String(b.caption))
                connect(action, &QAction::triggered, page, [this, page, b] {
                    if (GateAllows(b.command)) (page->*b.run)();
                });
    }
}

void TFrmMain::CopyHeavyTemplateName() {
    // Does nothing if no such page is below the stack.
    if (auto* page = pages_->findChild<ZarovovezuPage*>()) page->CopyHeavyTemplateName();
}

void TFrmMain::BindEmailClients() {
    if (!session_) return;
    // Found by the object name given in BuildToolbars.
    auto* button = toolBar1_->findChild<QToolButton*>(QStringLiteral("ToolButtonEmailClient"));
    QMenu* other = Action(MenuCommand::OtherEmailClient)->menu();
    // Parented to the window, which owns it. The tool button's menu and the Other Email Client
    // submenu are filled through it.
    auto* clients = new EmailClientMenus(
        *session_, accountPage_, {button->menu(), other},
        [this](Command c) { return GateAllows(c); }, this);
    connect(Action(MenuCommand::AddEmailClient), &QAction::triggered, clients,
            &EmailClientMenus::AddClient);
    // The lambda dereferences session_, which is present here because of the check above.
    services_.SetEmailClientStarter([this] { session_->StartEmailClient(); });
}

void TFrmMain::ShowPage(Page page) {
    pages_->setCurrentIndex(static_cast<int>(page));
    // Each page wants its own bars, so every page change re-arranges them.
    ArrangeToolbars();
}

void TFrmMain::ArrangeToolbars() {
    // The tray check is guarded because the constructor's calls can come before tray_ exists.
    const Toolbars bars = navigation_->RefreshToolbars(tray_ && tray_->HiddenInTray());
    const bool buttonBar = !toolBar1_->isHidden();
    const std::pair<QToolBar*, bool> pageBars[] = {{msgViewerBar_, bars.msgViewer},
                                                   {viewerMarkersBar_, bars.viewerMarkers},
                                                   {toolBar3_, bars.toolBar3},
                                                   {delBounceBar_, bars.delBounce}};
    for (const auto& [bar, shows] : pageBars) {
        // Remembered on the bar so the ButtonBar toggle can restore exactly these bars.
        bar->setProperty("pageShows", shows);
        // A page bar shows only when its page wants it and the button bar is on.
        bar->setVisible(shows && buttonBar);
    }
    messageMenu_->menuAction()->setVisible(bars.messageMenu);
}

void TFrmMain::ShowMainWindow(bool toMessageCenter) {
    tray_->Restore();
    // Without toMessageCenter, the window returns to the page it had.
    if (toMessageCenter) ApplyPageChange(navigation_->TurnToPage(Page::MessageCenter));
    ArrangeToolbars();
}

void TFrmMain::ShowOptionsPage() { ApplyPageChange(navigation_->TurnToPage(Page::Options)); }

void TFrmMain::ShowFirstSettingsPage() {
    // Index 0 is the settings menu's first entry, as the Settings menu would choose it.
    ApplyPageChange(navigation_->ChooseSettings(0, tray_->HiddenInTray()));
}

void TFrmMain::ShowInteractiveWindow() {
    // Null until BindMessageCenter has created it.
    if (!interact_) return;
    interact_->show();
    interact_->raise();
}

void TFrmMain::BindMessageCenter() {
    messageCenter_ =
        qobject_cast<MessageCenterPage*>(pages_->widget(static_cast<int>(Page::MessageCenter)));
    if (!messageCenter_ || !cycle_ || !session_) return;
    // The stored arrangement, its button pressed.
    const Arrangement stored =
        ArrangementOfButton(session_->options().settings.message_center_layout)
            .value_or(Arrangement::SideBySide);
    navigation_->Arrange(stored);
    if (auto* button = leftPanel_->findChild<QAction*>(Q(ArrangementButton(stored))))
        button->setChecked(true);
    messageCenter_->Bind(*cycle_, *navigation_, [this](Command c) { return GateAllows(c); });
    messageCenter_->ShareMessageItems(*messageMenu_);
    connect(
        messageCenter_, &MessageCenterPage::arrangementRequested, this,
        [this](Arrangement arrangement) {
            if (auto* button = leftPanel_->findChild<QAction*>(Q(ArrangementButton(arrangement))))
                button->trigger();
        });
    connect(messageCenter_, &MessageCenterPage::viewMessageRequested, this,
            [this] { GoToPage(Q(PageCaption(Page::ViewMessage))); });
    // The lists' double click, preview and file commands act through the viewer.
    if (viewerModel_) messageCenter_->UseViewer(*viewerModel_);
    connect(messageCenter_, &MessageCenterPage::openCopyRequested, this, [this] {
        if (viewerPage_) viewerPage_->OpenCopy();
    });
    connect(messageCenter_, &MessageCenterPage::saveToDiskRequested, this, [this] {
        if (viewerPage_) viewerPage_->Save();
    });
    // "D no B", "D'n'B", "B no D", "no D/B".
    const ListCommand markers[] = {ListCommand::DeleteSelected, ListCommand::DeleteAndBounce,
                                   ListCommand::BounceSelected, ListCommand::NeitherMark};
    const QList<QAction*> buttons = delBounceBar_->actions();
    // Takes at most four buttons, pairing button i with markers[i].
    for (qsizetype i = 0; i < buttons.size() && i < 4; ++i) {
        const ListCommand command = markers[i];
        connect(buttons[i], &QAction::triggered, messageCenter_,
                [this, command] { messageCenter_->RunListCommand(command); });
        if (QWidget* button = delBounceBar_->widgetForAction(buttons[i]))
            messageCenter_->AcceptEntriesOn(*button, command);
    }
    // The interactive window's gate reads the cycle's run marks anew on each check.
    interact_ = new TFRMinteract(cycle_->center(), session_->options(),
                                 CommandGate([this] { return cycle_->runMarks(); }), this);
}

bool TFrmMain::BouncingCenterShown() const {
    // Hidden windows never count as showing the page.
    return isVisible() && navigation_->CurrentPage() == Page::BouncingCenter;
}

// ---------------------------------------------------------------- status

void TFrmMain::ShowProgress(ProgressKind kind, const std::string& text) {
    // Progress goes to panel 1; every other kind goes to panel 2.
    SetStatusPanel(kind == ProgressKind::Progress ? 1 : 2, text);
}

void TFrmMain::SetStatusPanel(int panel, const std::string& text) {
    // Panel 0 is left to OptionChanged; other panel numbers are ignored.
    if (panel == 1 || panel == 2) panelText_[panel]->setText(QString::fromStdString(text));
}

void TFrmMain::ClearStatus() {
    panelText_[1]->clear();
    panelText_[2]->clear();
}

void TFrmMain::SetSectionHeader(const std::string& text) {
    // The label elides to its width and keeps the full text.
    headerText_->SetFullText(QString::fromStdString(text));
}

void TFrmMain::SetSectionImage(int image) {
    headerImage_->setPixmap(image < 0 ? QPixmap() : SmallImage(image));
}

void TFrmMain::ShowTrayImageInSectionHeader() {
    // The tray's current icon, at 16×16.
    headerImage_->setPixmap(tray_->CurrentIcon().pixmap(16, 16));
}

void TFrmMain::RestoreCaption() {
    const bool paused = cycle_ && cycle_->timerPaused();
    setWindowTitle(Q(MainCaption(paused)));
    // Panel 0's glyph shows while paused and clears otherwise.
    SetGlyph(0, paused ? 14 : -1);
    if (QAction* a = Action(MenuCommand::StopTimer)) a->setChecked(paused);
}

void TFrmMain::SetCurrentAccountCaption(const std::string& caption) {
    trayCurrentAccount_->setText(QString::fromStdString(caption));
}

void TFrmMain::SetBusyCursor(bool busy) {
    // Repeated calls with the same value do nothing, so override cursors are pushed and popped in
    // pairs.
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFrmMain::SetCommandsEnabled(bool enabled) {
    for (MenuCommand c :
         {MenuCommand::GetMailNow, MenuCommand::DeleteSpam, MenuCommand::GetNextAccount})
        Action(c)->setEnabled(enabled);
    // The headers are refreshed just before the commands come back.
    if (messageCenter_) messageCenter_->RefreshHeaders();
}

void TFrmMain::ShowDeliveryMode(bool incremental) {
    Action(MenuCommand::Incremental)->setChecked(incremental);
    Action(MenuCommand::Complete)->setChecked(!incremental);
    // The panel 1 glyph follows the mode.
    SetGlyph(1, incremental ? 16 : 17);
}

ProgramIdentity OrvelIdentity() {
    // The resources are registered before the icon path into them is returned.
    InitAppResources();
    return {QStringLiteral("orvel"), QStringLiteral(":/orvel/orvel.png")};
}

}  // namespace orvel::gui
