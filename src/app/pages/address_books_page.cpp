/*
 * Shows the address books named in the options as a checkable list, a reload button, a caption and
 * one row per loaded contact. The page registers as the books' observer, and AddressBooksLoaded
 * refills the caption, ticks and rows after each load, including once at construction. Ticking a
 * book writes the tick straight into the options and announces the "Address books" setting as
 * changed. A double click on a book opens its folder, and a double click on a contact opens a
 * mailto: link for the address stored with that row. The destructor unregisters the observer.
 */
#include "app/pages/address_books_page.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/bridge/display_text.hpp"
#include "config/options.hpp"
#include "cycle/desktop_views.hpp"

namespace orvel::gui {

namespace {

// The setting name passed to options_.Changed whenever a book's tick is changed from this page.
constexpr const char* kAddressBooksValue = "Address books";

}  // namespace

AddressBooksPage::AddressBooksPage(AddressBooks& books, config::Options& options,
                                   std::function<void()> reload,
                                   std::unique_ptr<DesktopServices> services, QWidget* parent)
    : QWidget(parent),
      books_(books),
      options_(options),
      reload_(std::move(reload)),
      services_(std::move(services)) {
    auto* layout = new QVBoxLayout(this);
    // Plain text, so a caption containing markup characters is shown as written.
    caption_ = new QLabel(DisplayText(books.Caption()), this);
    caption_->setObjectName(QStringLiteral("LabelProtect"));
    caption_->setTextFormat(Qt::PlainText);
    layout->addWidget(caption_);

    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    bookList_ = new QListWidget(this);
    bookList_->setObjectName(QStringLiteral("CheckListAddressBooks"));
    // One item per CheckList entry, in the same order, so a list row number is also the CheckList
    // index used by the itemChanged handler and by AddressBooksLoaded.
    const config::CheckList& ticks = options.address_books;
    for (std::size_t i = 0; i < ticks.Count(); ++i) {
        auto* item = new QListWidgetItem(DisplayText(ticks.Item(i)), bookList_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticks.Ticked(i) ? Qt::Checked : Qt::Unchecked);
    }
    // About three rows tall: a 20-pixel row gives a 60-pixel limit.
    bookList_->setMaximumHeight(bookList_->sizeHintForRow(0) * 3);
    top->addWidget(bookList_, 1);
    reloadButton_ = new QPushButton(QStringLiteral("Reload Addresses..."), this);
    top->addWidget(reloadButton_);

    rows_ = new QTreeWidget(this);
    rows_->setObjectName(QStringLiteral("LVAddresses"));
    rows_->setRootIsDecorated(false);
    rows_->setHeaderLabels(
        {QStringLiteral("Origin"), QStringLiteral("Full Name"), QStringLiteral("Email address")});
    layout->addWidget(rows_, 1);

    // itemChanged also fires for changes other than the tick, so comparing with the stored tick
    // keeps the setting from being announced as changed when the tick stayed the same.
    connect(bookList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = bookList_->row(item);
        // row() is -1 for an item that no longer belongs to the list.
        if (i < 0) return;
        const bool ticked = item->checkState() == Qt::Checked;
        if (options_.address_books.Ticked(static_cast<std::size_t>(i)) == ticked) return;
        options_.address_books.SetTicked(static_cast<std::size_t>(i), ticked);
        options_.Changed(kAddressBooksValue);
    });
    connect(bookList_, &QListWidget::itemDoubleClicked, this, &AddressBooksPage::BookDoubleClicked);
    connect(reloadButton_, &QPushButton::clicked, this, [this] { reload_(); });
    connect(rows_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // A null current item, as when the rows are cleared, leaves chosenAddress_ alone. The raw
        // email stored in column 2's user data is used rather than the displayed text.
        if (current) chosenAddress_ = current->data(2, Qt::UserRole).toByteArray().toStdString();
    });
    connect(rows_, &QTreeWidget::itemDoubleClicked, this, [this] { RowDoubleClicked(); });
    // Registered before the first AddressBooksLoaded call, and undone in the destructor so the
    // books never call a destroyed page.
    books_.SetObserver(this);
    AddressBooksLoaded();
}

AddressBooksPage::~AddressBooksPage() { books_.SetObserver(nullptr); }

void AddressBooksPage::AddressBooksLoaded() {
    caption_->setText(DisplayText(books_.Caption()));
    rows_->clear();
    // rows_->clear() can report a null current item, which the handler ignores, so the address is
    // cleared here explicitly. A mailto: then needs a newly chosen row.
    chosenAddress_.clear();
    // The ticks may have been changed on the options page since.
    const QSignalBlocker quiet(bookList_);
    // The blocker above keeps these setCheckState calls from reaching the itemChanged handler,
    // which would otherwise treat them as user edits.
    for (int i = 0; i < bookList_->count(); ++i)
        bookList_->item(i)->setCheckState(options_.address_books.Ticked(static_cast<std::size_t>(i))
                                              ? Qt::Checked
                                              : Qt::Unchecked);
    // The origin column's tooltip names the file the contact came from.
    for (const AddressRow& row : books_.Rows()) {
        auto* item = new QTreeWidgetItem(
            rows_, {DisplayText(row.origin), DisplayText(row.fullName), DisplayText(row.email)});
        item->setData(2, Qt::UserRole, QByteArray::fromStdString(row.email));
        item->setToolTip(0, DisplayText(row.file));
    }
}

void AddressBooksPage::BookDoubleClicked(QListWidgetItem* item) {
    // Row 0 opens the contacts folder from Places, and any other row opens the mail client's book
    // folder. An empty folder string opens nothing.
    const std::string folder =
        bookList_->row(item) == 0 ? books_.Places().contactsFolder : books_.MailClientBookFolder();
    if (!folder.empty()) services_->OpenUrl("file://" + folder);
}

void AddressBooksPage::RowDoubleClicked() {
    // Nothing happens until a row has been chosen since the last load.
    if (!chosenAddress_.empty()) services_->OpenUrl("mailto:" + chosenAddress_);
}

}  // namespace orvel::gui
