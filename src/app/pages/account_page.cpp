/*
 * Presents the account book as two sub-pages, the account tabs over one shared form and the
 * profiles, and keeps every control a mirror of the book. The page registers itself as the book's
 * observer, and each AccountsChanged notice rebuilds the part it names; the refreshing_ flag keeps
 * those writes from being taken for user edits. User actions go the other way: form edits reach
 * the book as a whole changed copy of the form, while profile and account saves go to the settings
 * store at once when one was given, with failures reported through the prompt.
 */
#include "app/pages/account_page.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "app/bridge/qt_event_pump.hpp"
#include "config/store_layout.hpp"
#include "cycle/account_book_port.hpp"
#include "cycle/account_test.hpp"
#include "platform/prompt.hpp"
#include "pop3/pop_security.hpp"
#include "qtsupport/plain_text.hpp"
#include "store/settings_store.hpp"

namespace orvel::gui {

namespace {

// Converts from std::string, taking its bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Sets a line edit's text without moving the cursor of an unchanged field.
void Show(QLineEdit& field, const std::string& text) {
    // setText would put the cursor at the end; since the page rewrites the fields on its
    // refreshes, an unchanged field is left alone so the cursor stays where the user left it.
    const QString shown = Q(text);
    if (field.text() != shown) field.setText(shown);
}

// The choice a stored text stands for; a text of no known kind reads as
// Automatic, as the connection reads it.
int SecurityIndex(const std::string& stored) {
    // Goes through the parsed kind's own name, so any text that parses to a kind finds that kind's
    // choice; index 0 is the result when no choice's stored text matches.
    const std::optional<PopSecurity> security = ParsePopSecurity(stored);
    const std::string name = security ? PopSecurityName(*security) : std::string();
    for (std::size_t i = 0; i < std::size(config::kSecurityChoices); ++i)
        if (name == config::kSecurityChoices[i].stored) return static_cast<int>(i);
    return 0;
}

}  // namespace

// The sub-pages are built before the observer is registered and before the first refreshes,
// because the refresh methods write every control through its pointer.
AccountPage::AccountPage(config::AccountBook& book, store::SettingsStore* store, Prompt& prompt,
                         QWidget* parent)
    : QWidget(parent),
      book_(book),
      store_(store),
      prompt_(prompt),
      useProfileMenu_("Use Profile...") {
    subPages_ = new QTabWidget(this);
    subPages_->setObjectName("accountSubPages");
    subPages_->addTab(BuildAccountsPage(), "Accounts");
    subPages_->addTab(BuildProfilesPage(), "Profiles");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(subPages_);
    useProfileMenu_.setObjectName("useProfileMenu");

    // From here on the book calls AccountsChanged; the three refreshes then draw the state the
    // book already holds.
    book_.SetObserver(this);
    RefreshTable();
    RefreshForm();
    RefreshProfiles();
}

// Unregisters, so the book never calls into a destroyed page.
AccountPage::~AccountPage() { book_.SetObserver(nullptr); }

QWidget* AccountPage::BuildAccountsPage() {
    auto* page = new QWidget;
    accountTabs_ = new QTabBar(page);
    accountTabs_->setObjectName("accountTabs");
    accountTabs_->setUsesScrollButtons(true);
    // Tab index i - 1 shows account number i; elsewhere shown_tab + 1 is taken as the account
    // number, so tab 0 is account 1.
    for (int i = 1; i <= config::kAccountSlots; ++i) {
        const int tab = accountTabs_->addTab("#" + QString::number(i));
        accountTabs_->setTabToolTip(tab, "#" + QString::number(i));
    }
    connect(accountTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        // currentChanged also fires when RefreshForm selects the book's tab; refreshing_ drops
        // that echo, and -1 (no current tab) is ignored.
        if (!refreshing_ && tab >= 0) book_.ShowAccount(tab, prompt_);
    });

    auto lineEdit = [page](const char* name) {
        auto* field = new QLineEdit(page);
        field->setObjectName(name);
        return field;
    };
    fullAddress_ = lineEdit("fullAddress");
    postOffice_ = lineEdit("postOffice");
    postOffice_->setPlaceholderText("host, host:port or [IPv6 address]:port");
    user_ = lineEdit("user");
    password_ = lineEdit("password");
    password_->setEchoMode(QLineEdit::Password);
    // Pointers to members pair each field with its member of the form, so one loop wires all four.
    const std::pair<QLineEdit*, std::string config::AccountForm::*> texts[] = {
        {fullAddress_, &config::AccountForm::full_address},
        {postOffice_, &config::AccountForm::post_office},
        {user_, &config::AccountForm::user},
        {password_, &config::AccountForm::password},
    };
    // textEdited: typing, pasting, undo; never the page filling the field.
    for (const auto& [field, member] : texts)
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            // The member pointer is captured by value, so each connection keeps its own field's
            // member after the loop has ended.
            EditForm([&](config::AccountForm& f) { f.*member = text.toStdString(); });
        });

    emailer_ = new QComboBox(page);
    emailer_->setObjectName("emailer");
    emailer_->setEditable(true);
    // NoInsert: a typed client name is not added to the list; the typed text still reaches the
    // form through the line edit's textEdited.
    emailer_->setInsertPolicy(QComboBox::NoInsert);
    connect(emailer_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        EditForm([&](config::AccountForm& f) { f.emailer = text.toStdString(); });
    });
    // activated comes only from a choice by the user, so the refresh's setEditText never lands
    // here.
    connect(emailer_, &QComboBox::activated, this, [this](int) {
        EditForm(
            [&](config::AccountForm& f) { f.emailer = emailer_->currentText().toStdString(); });
    });
    callClient_ =
        new QCheckBox("Call Emailer above (if you checked the main box in General Options)", page);
    callClient_->setObjectName("callClient");
    // clicked, unlike toggled, is not sent by setChecked, so the refresh's writes don't come back
    // as edits; the same holds for included_ below.
    connect(callClient_, &QCheckBox::clicked, this,
            [this](bool on) { EditForm([&](config::AccountForm& f) { f.call_client = on; }); });

    security_ = new QComboBox(page);
    security_->setObjectName("security");
    for (const config::SecurityChoice& c : config::kSecurityChoices) security_->addItem(c.caption);
    connect(security_, &QComboBox::activated, this, [this](int index) { ChooseSecurity(index); });

    included_ = new QCheckBox("Included in checks of selected accounts", page);
    included_->setObjectName("included");
    // Goes straight to the book with the account number (tab + 1) and the store, which may be
    // null, instead of through the form.
    connect(included_, &QCheckBox::clicked, this,
            [this](bool on) { book_.SetIncluded(book_.shown_tab + 1, on, store_); });

    saveAccount_ = new QPushButton("Save Current Account Data Now!", page);
    saveAccount_->setObjectName("saveAccount");
    connect(saveAccount_, &QPushButton::clicked, this, [this] { SaveAccount(); });
    testAccount_ = new QPushButton("Test account", page);
    testAccount_->setObjectName("testAccount");
    testAccount_->setToolTip(
        "Logs in with the fields above, counts the waiting messages and says whether the "
        "connection is encrypted. Nothing is fetched or deleted.");
    connect(testAccount_, &QPushButton::clicked, this, [this] { TestAccount(); });
    testResult_ = MakePlainLabel({}, *page);
    testResult_->setObjectName("testResult");
    testResult_->setWordWrap(true);
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow("Full Address", fullAddress_);
    form->addRow("Post Office", postOffice_);
    form->addRow("User ID:", user_);
    form->addRow("Password:", password_);
    form->addRow("Email client:", emailer_);
    form->addRow(QString(), callClient_);
    form->addRow("Connection security:", security_);
    form->addRow(QString(), included_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveAccount_);
    buttons->addWidget(testAccount_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(accountTabs_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(testResult_);
    layout->addStretch();
    return page;
}

QWidget* AccountPage::BuildProfilesPage() {
    auto* page = new QWidget;
    profileBox_ = new QComboBox(page);
    profileBox_->setObjectName("profileBox");
    connect(profileBox_, &QComboBox::activated, this,
            [this](int index) { UseProfile(profileBox_->itemText(index)); });

    // The action is a generic parameter, so each button can take a lambda of its own type.
    auto button = [this, page](const char* caption, const char* name, auto action) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    newProfile_ = button("New Profile", "newProfile", [this] { book_.NewProfile(prompt_); });
    saveProfile_ = button("Save Profile", "saveProfile", [this] {
        // Without a store the button does nothing; RefreshProfiles keeps it disabled then.
        if (store_) ReportStoreFailure(book_.SaveProfile(*store_), "the profile");
    });
    deleteProfile_ = button("Delete Profile", "deleteProfile", [this] {
        // Unlike a save, a failed delete is not reported.
        if (store_) book_.DeleteProfile(*store_);
    });

    profileChecks_ = new QListWidget(page);
    profileChecks_->setObjectName("profileChecks");
    connect(profileChecks_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // RefreshProfiles adds items and sets their check states, which also sends itemChanged;
        // refreshing_ skips those, and without a store a tick reaches nothing.
        if (refreshing_ || !store_) return;
        // The row is the entry's position in profile_checks, the order in which RefreshProfiles
        // added the items.
        const int row = profileChecks_->row(item);
        // Failures are of no consequence here: the list shows what is in force.
        book_.TickProfileEntry(static_cast<std::size_t>(row), item->checkState() == Qt::Checked,
                               *store_);
    });
    connect(profileChecks_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = profileChecks_->row(item);
        // Switches to the Accounts sub-page first, then asks the book to show the account whose
        // tab index is the row.
        ShowAccountsSubPage();
        book_.ShowAccount(row, prompt_);
    });

    auto* top = new QHBoxLayout;
    top->addWidget(profileBox_, 1);
    top->addWidget(newProfile_);
    top->addWidget(saveProfile_);
    top->addWidget(deleteProfile_);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(profileChecks_);
    return page;
}

// Each notice rebuilds only the part of the page it names.
void AccountPage::AccountsChanged(config::AccountsPart part) {
    switch (part) {
        case config::AccountsPart::Table:
            RefreshTable();
            break;
        case config::AccountsPart::Form:
            RefreshForm();
            break;
        case config::AccountsPart::Profiles:
            RefreshProfiles();
            break;
    }
}

void AccountPage::RefreshTable() {
    // std::exchange keeps the flag's previous value, so a refresh run inside another one leaves
    // refreshing_ set for the outer one when it returns.
    const bool was = std::exchange(refreshing_, true);
    // shown_tab counts from 0 and account numbers from 1: tab 0 is account 1. An empty slot gives
    // null, and the box is then disabled and unticked.
    const config::Account* shown = book_.FindAccount(book_.shown_tab + 1);
    included_->setEnabled(shown != nullptr);
    included_->setChecked(shown && shown->included);
    refreshing_ = was;
}

void AccountPage::RefreshForm() {
    const bool was = std::exchange(refreshing_, true);
    const config::AccountForm& f = book_.form;
    // Selecting the tab sends currentChanged, which refreshing_ keeps from asking the book to show
    // the account again.
    accountTabs_->setCurrentIndex(book_.shown_tab);
    Show(*fullAddress_, f.full_address);
    Show(*postOffice_, f.post_office);
    Show(*user_, f.user);
    Show(*password_, f.password);
    // Compared first for the same reason as Show: rewriting an unchanged text would disturb the
    // user's typing.
    if (emailer_->currentText() != Q(f.emailer)) emailer_->setEditText(Q(f.emailer));
    callClient_->setChecked(f.call_client);
    security_->setCurrentIndex(SecurityIndex(f.security));
    const bool hasAccount = book_.FindAccount(book_.shown_tab + 1) != nullptr;
    // Saving is enabled only when the book finds an account for the shown tab.
    saveAccount_->setEnabled(hasAccount);
    refreshing_ = was;
    // Runs after the flag is restored; RefreshTable sets and restores it itself.
    RefreshTable();  // the included tick follows the account shown
}

void AccountPage::RefreshProfiles() {
    const bool was = std::exchange(refreshing_, true);
    // The box and the list are emptied and rebuilt from the book on every notice.
    profileBox_->clear();
    const QString box = Q(book_.profile_box);
    // The box may name a profile not stored yet (the standard name at first,
    // a new one before its save): it is shown as a choice of its own.
    bool listed = false;
    for (const std::string& name : book_.profiles) {
        profileBox_->addItem(Q(name));
        listed = listed || Q(name) == box;
    }
    // Inserted at the top: with stored profiles A and B and a box naming C, the box reads C, A, B
    // with C selected.
    if (!listed) profileBox_->insertItem(0, box);
    profileBox_->setCurrentText(box);
    // Deleting needs both a store and the book's permission; saving needs only a store.
    deleteProfile_->setEnabled(store_ && book_.delete_profile_enabled);
    saveProfile_->setEnabled(store_ != nullptr);

    profileChecks_->clear();
    for (const config::ProfileEntry& e : book_.profile_checks) {
        auto* item = new QListWidgetItem(Q(e.label), profileChecks_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(e.ticked ? Qt::Checked : Qt::Unchecked);
    }
    // The File menu's profile list is rebuilt along with the rest, so its ticks and shortcuts
    // follow the book.
    FillProfileMenu(useProfileMenu_, config::ProfileMenuPlace::FileMenu);
    refreshing_ = was;
    // Sent on every profiles refresh, even when the caption did not change.
    emit profileCaptionChanged(Q(book_.ProfileCaption()));
}

void AccountPage::FillProfileMenu(QMenu& menu, config::ProfileMenuPlace place) {
    // Cleared first, so filling the same menu each time it is shown never doubles its entries.
    menu.clear();
    for (const config::ProfileMenuItem& item : config::ProfileMenu(book_, place)) {
        QAction* action = menu.addAction(Q(item.caption));
        action->setCheckable(true);
        action->setChecked(item.checked);
        if (!item.shortcut.empty()) action->setShortcut(QKeySequence(Q(item.shortcut)));
        // The caption, captured by value, is the name UseProfile receives; the connection holds
        // its own copy once item is gone.
        const QString name = Q(item.caption);
        connect(action, &QAction::triggered, this, [this, name] { UseProfile(name); });
    }
}

void AccountPage::SetEmailClients(const QStringList& names) {
    const bool was = std::exchange(refreshing_, true);
    // clear() empties the edit text too, so the form's client is written back afterwards.
    emailer_->clear();
    emailer_->addItems(names);
    emailer_->setEditText(Q(book_.form.emailer));
    refreshing_ = was;
}

// The indexes follow the order of addTab in the constructor: 0 is Accounts, 1 is Profiles.
void AccountPage::ShowAccountsSubPage() { subPages_->setCurrentIndex(0); }
void AccountPage::ShowProfilesSubPage() { subPages_->setCurrentIndex(1); }

void AccountPage::EditForm(const std::function<void(config::AccountForm&)>& edit) {
    // Ignored while the page writes its own controls.
    if (refreshing_) return;
    // The edit works on a copy; the book gets the whole changed form in one call, not a single
    // field.
    config::AccountForm changed = book_.form;
    edit(changed);
    book_.EditForm(changed);
}

void AccountPage::ChooseSecurity(int index) {
    // An index outside the choices is ignored.
    if (index < 0 || index >= static_cast<int>(std::size(config::kSecurityChoices))) return;
    const std::string stored = config::kSecurityChoices[index].stored;
    // Asks only on a switch to None from another choice: if the form is at index 0 and the user
    // picks None, then a No leaves the form unchanged and RefreshForm puts the box back on index
    // 0; picking None while it is already in force asks nothing.
    if (index == SecurityIndex("None") && SecurityIndex(book_.form.security) != index &&
        !prompt_.AskYesNo(config::kNoSecurityWarning)) {
        RefreshForm();  // back to the choice in force
        return;
    }
    EditForm([&](config::AccountForm& f) { f.security = stored; });
}

void AccountPage::SaveAccount() {
    const int number = book_.shown_tab + 1;
    // The shown form goes into its slot first; the store then gets the account only if the book
    // now finds one under that number.
    book_.SaveShownAccount(book_.shown_tab);
    // Kept at once, so an account typed in survives whatever ends the program.
    if (store_ && book_.FindAccount(number))
        ReportStoreFailure(config::SaveOneAccount(*store_, book_, number),
                           "account #" + std::to_string(number));
}

void AccountPage::TestAccount() {
    // The number and the fields are read before the test, so the report names the account that was
    // tested.
    const int number = book_.shown_tab + 1;
    const AccountFields fields = AccountBookPort(book_, prompt_).Shown();
    testAccount_->setEnabled(false);
    testResult_->setText(Q(AccountTestRunningText(fields)));
    // The event pump below processes events while the server is asked, so the page may be
    // destroyed meanwhile; the QPointer then turns null and no member is touched.
    QPointer<AccountPage> alive(this);
    QtEventPump pump;  // the window stays alive while the server is asked
    const AccountTestResult result = orvel::TestAccount(
        fields, {.pump = &pump, .prompt = &prompt_, .timeout_ms = testTimeoutMs_});
    if (!alive) return;
    testResult_->setText(Q(AccountTestReport(number, fields, result)));
    testAccount_->setEnabled(true);
}

void AccountPage::UseProfile(const QString& name) {
    // Without a store, choosing a profile does nothing.
    if (store_) book_.UseProfile(name.toStdString(), *store_);
}

void AccountPage::ReportStoreFailure(bool ok, const std::string& what) {
    if (ok) return;
    // The store's last error, when there is a store, follows the message.
    prompt_.Message("Could not write " + what +
                    " to the settings store: " + (store_ ? store_->LastError() : std::string()));
}

}  // namespace orvel::gui
