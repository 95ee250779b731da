/*
 * Builds the setup wizard dialog: a hint label, a picture, a stack of pages and Previous, Next and
 * Finish buttons, kept in step with setup::WizardModel. Each page builder creates its widgets and
 * connects their edits straight into the model's fields or setters. Navigation goes through the
 * model, after which ShowPage reads the current page, button states, hint and picture back from
 * it; Next also rewrites the key account and SMTP fields from the model. Every close, whether by
 * Finish or Escape, ends in closeEvent, which runs the model's Close once with the context's
 * prompt, store, folder and starter.
 */
#include "wizard/main_window.hpp"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <iterator>

#include "app/bridge/qt_prompt.hpp"
#include "config/options.hpp"
#include "contacts/desktop_entries.hpp"
#include "contacts/email_clients.hpp"
#include "contacts/program_start.hpp"
#include "platform/paths.hpp"
#include "qtsupport/plain_text.hpp"
#include "wizard/wizard_pictures.hpp"

namespace orvel::gui {

namespace {

using setup::WizardPage;

// Uses the view's explicit length, so the text needs no terminating null.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* Title(const char* text, QWidget& page) {
    QLabel* label = MakePlainLabel(QString::fromUtf8(text), page);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

// Wraps words so a long paragraph breaks across lines within the page rather than needing one wide
// line.
QLabel* Text(const char* text, QWidget& page) {
    QLabel* label = MakePlainLabel(QString::fromUtf8(text), page);
    label->setWordWrap(true);
    return label;
}

// A page with a vertical layout; the caller fills it.
QWidget* NewPage(const char* name, QVBoxLayout*& layout) {
    // The object name lets findChild locate the page; the new layout is handed back through the
    // reference so the caller can add widgets to it.
    auto* page = new QWidget;
    page->setObjectName(QString::fromUtf8(name));
    layout = new QVBoxLayout(page);
    return page;
}

constexpr const char* kPhilosophyText =
    "Brennix' Orvel reads the first lines of every message waiting on your server, before your "
    "email client fetches it, and judges it with a heuristic engine of more than 5000 words and "
    "expressions, grouped by topic.\n\n"
    "Four filters follow one another in a minus-plus-minus-plus succession: the words you forbid "
    "in the headers count against a message, the words you protect in the headers count for it, "
    "the words you ban anywhere condemn it, and the words you protect anywhere save it, whatever "
    "came before.\n\n"
    "Your address books come last, so that a known sender is never lost; by option they come "
    "first, before any filter.";

constexpr const char* kProtectAnywhereText =
    "Spammers write to millions of people: they cannot know the names that only your mail "
    "carries. Protect words that are yours: the products you sell or buy, your company's name, "
    "your suppliers and customers, the newsletters you subscribed to. A message holding one of "
    "them anywhere is never marked as spam.";

}  // namespace

// context_ is declared before model_, so it has already been moved in when the model is built from
// its imported accounts and client names.
TWizardForm::TWizardForm(WizardContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      context_(std::move(context)),
      model_(context_.imported, context_.clients) {
    setObjectName(QStringLiteral("PagesDlg"));
    setWindowTitle(QStringLiteral("Brennix' Orvel Setup Wizard"));
    // With no prompt given, the dialog makes its own and keeps it in ownPrompt_; from here on
    // every message goes through context_.prompt either way.
    if (!context_.prompt) {
        ownPrompt_ = std::make_unique<QtPrompt>(this);
        context_.prompt = ownPrompt_.get();
    }

    // The 48-pixel minimum keeps room above the pages for a hint of several lines, even while the
    // current page's hint is short or empty.
    hint_ = MakePlainLabel({}, *this);
    hint_->setObjectName(QStringLiteral("hintLabel"));
    hint_->setWordWrap(true);
    hint_->setMinimumHeight(48);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("picture"));
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("PageControl1"));
    // Fills the stack and sets every field pointer that ShowPage and ShowKeyFields dereference, so
    // it has to run before either of them.
    BuildPages();

    previous_ = new QPushButton(QStringLiteral("<< &Previous"), this);
    previous_->setObjectName(QStringLiteral("btnPrevious"));
    next_ = new QPushButton(QStringLiteral("&Next >>"), this);
    next_->setObjectName(QStringLiteral("btnNext"));
    // As the default button, Next is what Enter presses while the dialog has focus.
    next_->setDefault(true);
    finish_ = new QPushButton(QStringLiteral("&Finish"), this);
    finish_->setObjectName(QStringLiteral("btnFinish"));
    // Previous leaves the field texts alone; only Next copies the model's key account and SMTP
    // values back into their fields.
    connect(previous_, &QPushButton::clicked, this, [this] {
        model_.Previous();
        ShowPage();
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        model_.Next();
        ShowPage();
        ShowKeyFields();
    });
    // Finish only closes; the model's Close is called from closeEvent, which Escape also reaches
    // through reject.
    connect(finish_, &QPushButton::clicked, this, &QWidget::close);

    auto* middle = new QHBoxLayout;
    middle->addWidget(picture_, 0, Qt::AlignTop);
    middle->addWidget(stack_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addSpacing(24);
    buttons->addWidget(finish_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint_);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(720, 440);

    // Shows the first page and fills the key fields from the imported values before the dialog
    // appears.
    ShowPage();
    ShowKeyFields();
    // The zero-delay timer posts the failure message to the event loop, so it appears once the
    // dialog is running instead of blocking inside the constructor.
    if (model_.ImportFailed())
        QTimer::singleShot(0, this,
                           [this] { context_.prompt->Message(setup::kImportFailedMessage); });
}

TWizardForm::~TWizardForm() = default;

void TWizardForm::BuildPages() {
    using config::kAlphabetGroupItems;
    using config::kFilterOptionItems;
    using config::kTopicItems;
    // In the order of setup::WizardPage, so a page's number is its index here.
    stack_->addWidget(ImportPage());
    stack_->addWidget(KeyAccountPage());
    stack_->addWidget(MoreAccountsPage());
    // Each check-list page binds its items to a vector inside model_ by reference; that vector
    // must have at least as many entries as the item table, since the page reads ticks[i] for
    // every item.
    stack_->addWidget(CheckListPage("alphabets", "Language formats/Exclusions", kAlphabetGroupItems,
                                    std::size(kAlphabetGroupItems), model_.alphabets, nullptr));
    stack_->addWidget(CheckListPage(
        "topics", "Topics", kTopicItems, std::size(kTopicItems), model_.topics,
        "Tick all the topics for the strongest protection. If you work in computing, untick "
        "INTERNET; if you are a pharmacist, untick HEALTH. Never untick JUNK."));
    stack_->addWidget(CheckListPage(
        "filterOptions", "Filter options", kFilterOptionItems, std::size(kFilterOptionItems),
        model_.filterOptions,
        "Tick the mailing-list option and protect the lists you really subscribe to. Untick the "
        "non-Latin option if you read Asian languages. Leave the last option unticked during "
        "your first weeks, so that suspicious mail is asked about rather than marked for "
        "deletion."));
    stack_->addWidget(PhilosophyPage());
    stack_->addWidget(ProtectAnywherePage());
    stack_->addWidget(OvertectPage());
    stack_->addWidget(SmtpPage());
    stack_->addWidget(DeliveryPage());
    stack_->addWidget(FinalPage());
}

QWidget* TWizardForm::ImportPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("importPage", layout);
    importList_ = new QTreeWidget(page);
    importList_->setObjectName(QStringLiteral("importList"));
    importList_->setRootIsDecorated(false);
    importList_->setHeaderLabels({QStringLiteral("Email Address"),
                                  QStringLiteral("Mail-Pop Server"), QStringLiteral("User Name"),
                                  QStringLiteral("Origin")});
    // One row per imported account, in the order of model_.Rows(), with a check box in the first
    // column showing whether it is ticked.
    for (const setup::ImportedAccount& row : model_.Rows()) {
        auto* item = new QTreeWidgetItem(
            importList_, {Q(row.address), Q(row.server), Q(row.user), Q(row.origin)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    importList_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Connected after the rows are filled, so setting their initial check states does not call
    // SetTicked; a row's top-level index equals its index in Rows() because rows are added in that
    // order.
    connect(importList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        model_.SetTicked(static_cast<std::size_t>(importList_->indexOfTopLevelItem(item)),
                         item->checkState(0) == Qt::Checked);
    });
    layout->addWidget(importList_, 1);
    layout->addWidget(
        Text("You will nonetheless need to input the account passwords from within the program "
             "later, simply by pressing ALT+A when you run Brennix' Orvel for the first time. "
             "Please note that the first account will always be the primary key for bouncing...",
             *page));
    return page;
}

// page must already have a layout, as NewPage gives it; the caption goes in first and the edit
// below it.
QLineEdit* TWizardForm::AddField(QWidget& page, const char* caption, const char* name,
                                 const char* sample) {
    page.layout()->addWidget(Text(caption, page));
    auto* edit = new QLineEdit(&page);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setPlaceholderText(QString::fromUtf8(sample));
    // A click takes the whole text, so a sample or an imported value is typed over at once.
    edit->installEventFilter(this);
    page.layout()->addWidget(edit);
    return edit;
}

// The fields start empty here; ShowKeyFields fills them from model_.key once the whole stack is
// built.
QWidget* TWizardForm::KeyAccountPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("keyAccountPage", layout);
    address_ = AddField(*page,
                        "Key (primary) account: full name of account as you would give it to a "
                        "friend:",
                        "editAddress", setup::kSampleAddress);
    server_ =
        AddField(*page, "Account POP server (could be second part of the above):", "editServer",
                 setup::kSampleServer);
    user_ =
        AddField(*page, "Account identification (could be first part of the above):", "editUser",
                 setup::kSampleUser);
    password_ = AddField(*page, "Account password (will be encrypted):", "editPassword",
                         setup::kSamplePassword);
    // Hides the typed characters only on screen; the plain text still goes to model_.key.password.
    password_->setEchoMode(QLineEdit::Password);
    layout->addWidget(Text("Email client for this account (e.g. Outlook Express):", *page));
    emailer_ = new QComboBox(page);
    emailer_->setObjectName(QStringLiteral("comboEmailer"));
    for (const std::string& client : model_.Clients()) emailer_->addItem(Q(client));
    layout->addWidget(emailer_);
    layout->addWidget(
        Text("Please note that Orvel doesn't support HTML-based clients (AOL, Hotmail...)", *page));
    layout->addStretch(1);
    // textEdited fires only for the user's typing, not for setText, so ShowKeyFields writing these
    // fields does not echo back into the model.
    connect(address_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.key.address = t.toStdString(); });
    connect(server_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.key.server = t.toStdString(); });
    connect(user_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.key.user = t.toStdString(); });
    connect(password_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.key.password = t.toStdString(); });
    // Unlike textEdited this fires on programmatic changes too, so ShowKeyFields choosing an entry
    // writes that same name back into model_.key.emailer.
    connect(emailer_, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { model_.key.emailer = t.toStdString(); });
    return page;
}

QWidget* TWizardForm::MoreAccountsPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("moreAccountsPage", layout);
    layout->addWidget(Title("More accounts?", *page));
    layout->addWidget(
        Text("To set up more accounts, press ALT-A from within \n"
             "Orvel... You can have a total of 25 accounts in this \n"
             "version of the software...",
             *page));
    layout->addStretch(1);
    return page;
}

QWidget* TWizardForm::CheckListPage(const char* name, const char* title, const char* const* items,
                                    std::size_t count, std::vector<bool>& ticks,
                                    const char* advice) {
    QVBoxLayout* layout;
    QWidget* page = NewPage(name, layout);
    layout->addWidget(Title(title, *page));
    auto* list = new QListWidget(page);
    list->setObjectName(QString::fromUtf8(name) + QStringLiteral("List"));
    // ticks[i] is read without a bounds check here, unlike in the handler below.
    for (std::size_t i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(QString::fromUtf8(items[i]), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticks[i] ? Qt::Checked : Qt::Unchecked);
    }
    // The handler checks the row against the vector's size, so an item with no matching entry is
    // ignored instead of written past the end.
    connect(list, &QListWidget::itemChanged, this, [list, &ticks](QListWidgetItem* item) {
        const int row = list->row(item);
        if (row >= 0 && static_cast<std::size_t>(row) < ticks.size())
            ticks[static_cast<std::size_t>(row)] = item->checkState() == Qt::Checked;
    });
    layout->addWidget(list, 1);
    // A null advice, as the alphabets page passes, leaves the page without a closing paragraph.
    if (advice) layout->addWidget(Text(advice, *page));
    return page;
}

QWidget* TWizardForm::PhilosophyPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("philosophyPage", layout);
    layout->addWidget(Title("General Philosophy", *page));
    layout->addWidget(Text(kPhilosophyText, *page));
    layout->addStretch(1);
    // Opens setup::kTipsPage through the desktop's URL handler.
    auto* web = new QPushButton(QStringLiteral("Go to web site for a concrete example"), page);
    web->setObjectName(QStringLiteral("btnWebSite"));
    connect(web, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(setup::kTipsPage))); });
    layout->addWidget(web, 0, Qt::AlignLeft);
    return page;
}

QWidget* TWizardForm::ProtectAnywherePage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("protectAnywherePage", layout);
    layout->addWidget(Title("Protect words anywhere in a message...", *page));
    layout->addWidget(Text(kProtectAnywhereText, *page));
    layout->addStretch(1);
    return page;
}

// Entries are removed with DEL through eventFilter and added from the text box by either the +
// button or Return.
QWidget* TWizardForm::OvertectPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("overtectPage", layout);
    layout->addWidget(Title("Protection Override (OverTect)", *page));
    overtect_ = new QListWidget(page);
    overtect_->setObjectName(QStringLiteral("overtectList"));
    // Several rows can be selected, but DEL removes only the current row.
    overtect_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    overtect_->setToolTip(PlainToolTip(QStringLiteral("DEL to delete a line")));
    overtect_->installEventFilter(this);
    layout->addWidget(overtect_, 1);
    auto* row = new QHBoxLayout;
    overtectText_ = new QLineEdit(page);
    overtectText_->setObjectName(QStringLiteral("editOvertect"));
    overtectText_->setPlaceholderText(QString::fromUtf8(setup::kSampleOvertectText));
    overtectText_->installEventFilter(this);
    auto* add = new QPushButton(QStringLiteral("+"), page);
    add->setObjectName(QStringLiteral("btnAdd"));
    connect(add, &QPushButton::clicked, this, &TWizardForm::AddOvertectEntry);
    connect(overtectText_, &QLineEdit::returnPressed, this, &TWizardForm::AddOvertectEntry);
    row->addWidget(overtectText_, 1);
    row->addWidget(add);
    layout->addLayout(row);
    // Shows whatever entries the model holds when the page is built.
    ShowOvertect();
    return page;
}

QWidget* TWizardForm::SmtpPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("smtpPage", layout);
    layout->addWidget(Title("Bouncing settings", *page));
    smtp_ = AddField(*page, "Account SMTP server to send bouncers automatically:", "editSmtp",
                     setup::kSampleSmtpServer);
    // Goes through SetSmtp rather than a field, and ShowKeyFields reads the value back through
    // Smtp().
    connect(smtp_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.SetSmtp(t.toStdString()); });
    layout->addWidget(
        Text("To enforce SMTP Authentication, please use the appropriate box in \n"
             "the Settings section [ALT+B]",
             *page));
    layout->addStretch(1);
    return page;
}

QWidget* TWizardForm::DeliveryPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("deliveryPage", layout);
    layout->addWidget(Title("Mail collection mode", *page));
    auto* box = new QGroupBox(QStringLiteral(" Delivery Method "), page);
    auto* boxLayout = new QVBoxLayout(box);
    incremental_ = new QRadioButton(
        QStringLiteral("Incremental - one approved message is never received twice"), box);
    incremental_->setObjectName(QStringLiteral("rbIncremental"));
    auto* complete = new QRadioButton(
        QStringLiteral("Complete - all messages on server received each time Orvel connects"), box);
    complete->setObjectName(QStringLiteral("rbComplete"));
    // Both buttons are set before the connect below, so the initial state is not written back into
    // the model.
    incremental_->setChecked(model_.incremental);
    complete->setChecked(!model_.incremental);
    // Only Incremental is connected: the two buttons share a parent and radio buttons are
    // auto-exclusive, so checking Complete unchecks Incremental, whose toggled(false) sets
    // incremental to false.
    connect(incremental_, &QRadioButton::toggled, this,
            [this](bool on) { model_.incremental = on; });
    boxLayout->addWidget(incremental_);
    boxLayout->addWidget(complete);
    layout->addWidget(box);
    layout->addWidget(
        Text("Go to \"Delivery\" in Main Menu to change this setting when Orvel is "
             "running...",
             *page));
    layout->addStretch(1);
    return page;
}

QWidget* TWizardForm::FinalPage() {
    QVBoxLayout* layout;
    QWidget* page = NewPage("finalPage", layout);
    layout->addWidget(Title("Thank you very much!", *page));
    // One label per line; the empty strings give blank lines between the groups.
    for (const char* line :
         {"You are now ready to use Brennix' Orvel...", "",
          "From the main screen:", "Press F5 to retrieve your message list",
          "Press ALT-G for more options", "Press ALT-T to set the timer interval",
          "Press F1 to open the help file", "", "Now press FINISH to save your data..."})
        layout->addWidget(Text(line, *page));
    layout->addStretch(1);
    return page;
}

// The stack index equals the model's current page because BuildPages adds pages in WizardPage
// order.
void TWizardForm::ShowPage() {
    stack_->setCurrentIndex(static_cast<int>(model_.Current()));
    previous_->setEnabled(model_.PreviousEnabled());
    next_->setEnabled(model_.NextEnabled());
    hint_->setText(QString::fromUtf8(model_.Hint()));
    // The model's picture number chooses between the two drawings of WizardPicture.
    picture_->setPixmap(WizardPicture(model_.Picture()));
    next_->setDefault(true);
}

// Overwrites every key field with the model's values, including anything typed that the model did
// not keep.
void TWizardForm::ShowKeyFields() {
    address_->setText(Q(model_.key.address));
    server_->setText(Q(model_.key.server));
    user_->setText(Q(model_.key.user));
    password_->setText(Q(model_.key.password));
    // findText gives -1 for a name the box lacks, and the current choice is then left as it is.
    const int client = emailer_->findText(Q(model_.key.emailer));
    if (client >= 0) emailer_->setCurrentIndex(client);
    smtp_->setText(Q(model_.Smtp()));
}

// Rebuilds the whole list from the model, so list row i is model entry i, which the DEL handler
// relies on.
void TWizardForm::ShowOvertect() {
    overtect_->clear();
    for (const std::string& entry : model_.Overtect()) overtect_->addItem(Q(entry));
}

// The list is redrawn only when the model accepts the text; the text box is left as it was either
// way.
void TWizardForm::AddOvertectEntry() {
    if (model_.AddOvertect(overtectText_->text().toStdString())) ShowOvertect();
}

// Selecting on a mouse press is deferred with a zero timer because the line edit's own press
// handling, which runs after this filter, places the cursor and would undo an immediate selectAll.
bool TWizardForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (watched == overtect_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // E.g. with three entries and row 2 current, DEL leaves two and the current row becomes
        // min(2, 1) = 1; deleting the only entry gives min(0, -1) = -1, so no row is current.
        const int row = overtect_->currentRow();
        if (row >= 0) {
            model_.RemoveOvertect(static_cast<std::size_t>(row));
            ShowOvertect();
            overtect_->setCurrentRow(std::min(row, overtect_->count() - 1));
        }
        // DEL is consumed even with no current row, so the list never handles it itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Routing Escape through close() makes it save through closeEvent like Finish.
void TWizardForm::reject() { close(); }

// closed_ makes the model's Close run at most once, however many close events arrive.
void TWizardForm::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        model_.Close(*context_.prompt, context_.store, context_.programFolder, context_.startOrvel);
    }
    // Not QDialog's own handler: it would reject(), which closes again.
    event->accept();
}

// No prompt is set, so the dialog makes its own QtPrompt; the store is only borrowed and may be
// null.
std::unique_ptr<TWizardForm> MakeUserWizard(store::SettingsStore* store) {
    WizardContext context;
    // Only the client names are kept, in the order Getemailclientlist returns them, as the combo
    // box's entries.
    context.imported = setup::LoadAccounts(setup::ImportPlaces::ForUser(), store);
    for (const EmailClient& c :
         Getemailclientlist(store, FindMailtoApplications(ApplicationFolders())).clients)
        context.clients.push_back(c.name);
    context.store = store;
    context.programFolder = GetAppPath();
    // Left for the model to call on Close; the returned text is empty when the start succeeded.
    context.startOrvel = [] { return StartSiblingProgram("orvel"); };
    return std::make_unique<TWizardForm>(std::move(context));
}

}  // namespace orvel::gui
