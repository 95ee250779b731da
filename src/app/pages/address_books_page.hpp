// The "Address Book(s)" page: the books to read (their ticks are the
// "Address books" setting), the reload button, the caption that counts the
// protected addresses and one row per loaded contact.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "contacts/address_books.hpp"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvel {
class DesktopServices;
namespace config {
class Options;
}
}  // namespace orvel

namespace orvel::gui {

class AddressBooksPage : public QWidget, public AddressBooksObserver {
    Q_OBJECT
  public:
    // `reload` runs LoadOutlook over the ticked books (the session's, so the
    // verdict gets the list); `services` opens folders and mailto: links.
    AddressBooksPage(AddressBooks& books, config::Options& options, std::function<void()> reload,
                     std::unique_ptr<DesktopServices> services, QWidget* parent = nullptr);
    ~AddressBooksPage() override;

    QLabel* Caption() const { return caption_; }
    QListWidget* BookList() const { return bookList_; }
    QTreeWidget* Rows() const { return rows_; }
    QPushButton* ReloadButton() const { return reloadButton_; }
    void Reload() { reload_(); }

    // AddressBooksObserver
    void AddressBooksLoaded() override;

  private:
    AddressBooks& books_;
    config::Options& options_;
    std::function<void()> reload_;
    std::unique_ptr<DesktopServices> services_;
    QLabel* caption_ = nullptr;
    QListWidget* bookList_ = nullptr;
    QPushButton* reloadButton_ = nullptr;
    QTreeWidget* rows_ = nullptr;
    std::string chosenAddress_;  // the row last selected

    void BookDoubleClicked(QListWidgetItem* item);
    void RowDoubleClicked();
};

}  // namespace orvel::gui
