// The "List Center" page: the four personal lists with their counters, the
// text box with its four buttons, deletion and drag and drop between the
// lists. Every edit is the lists model's; the page shows it and forwards.
#pragma once

#include <QListWidget>
#include <QWidget>
#include <array>

#include "lists/lists.hpp"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace orvel::gui {

// A list box of one personal list: drops from another such box move entries
// through the model; the Delete key removes the selected entries.
class PersonalListBox : public QListWidget {
    Q_OBJECT
  public:
    PersonalListBox(ListsModel& lists, PersonalList list, QWidget* parent = nullptr);
    PersonalList List() const { return list_; }
    // The selected rows, in ascending order.
    std::vector<std::size_t> SelectedRows() const;
    void SelectRows(const std::vector<std::size_t>& rows);
    // Shows the model's entries again, keeping nothing selected.
    void Reload();
    // A drop of `source`'s selected entries here: the model moves them, and
    // `source` keeps selected the ones that stayed.
    void DropFrom(PersonalListBox& source);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    ListsModel& lists_;
    PersonalList list_;
};

class ListCenterPage : public QWidget, public ListsObserver {
    Q_OBJECT
  public:
    explicit ListCenterPage(ListsModel& lists, QWidget* parent = nullptr);
    ~ListCenterPage() override;

    PersonalListBox* Box(PersonalList l) const { return boxes_[static_cast<int>(l)]; }
    QGroupBox* Group(PersonalList l) const { return groups_[static_cast<int>(l)]; }
    QLineEdit* TextBox() const { return textBox_; }

    // ListsObserver
    void ListChanged(ListId list) override;
    void CountersChanged() override;

  private:
    ListsModel& lists_;
    std::array<PersonalListBox*, 4> boxes_{};
    std::array<QGroupBox*, 4> groups_{};
    QLineEdit* textBox_ = nullptr;
};

}  // namespace orvel::gui
