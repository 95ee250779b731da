/*
 * Shows the four personal lists of a ListsModel in a grid of group boxes, each holding a
 * PersonalListBox and a delete button, above a text box with four add buttons. No widget edits a
 * list itself: delete keys, buttons, add buttons and drops all call the model. The page,
 * registered as the model's observer, reloads the affected box on ListChanged and retitles every
 * group on CountersChanged. Drags are accepted only when they come from a PersonalListBox, and
 * dropped entries are moved by the model rather than by Qt.
 */
#include "app/pages/list_center_page.hpp"

#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bridge/display_text.hpp"

namespace orvel::gui {

namespace {

// The object name for each list's box, also used to build its delete button's name. An
// out-of-range value gives an empty name.
const char* BoxName(PersonalList l) {
    switch (l) {
        case PersonalList::Forbidden:
            return "ListeInterdite";
        case PersonalList::Protected:
            return "Listeprotected";
        case PersonalList::Overbid:
            return "ListeOverbid";
        case PersonalList::Overtect:
            return "ListeOvertect";
    }
    return "";
}

}  // namespace

PersonalListBox::PersonalListBox(ListsModel& lists, PersonalList list, QWidget* parent)
    : QListWidget(parent), lists_(lists), list_(list) {
    setObjectName(QString::fromLatin1(BoxName(list)));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drag and drop is enabled in both directions, but dropEvent below decides what happens, so
    // the move action never removes rows by itself.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The box is filled from the model at construction.
    Reload();
}

std::vector<std::size_t> PersonalListBox::SelectedRows() const {
    std::vector<std::size_t> rows;
    // A single-column list gives one index per selected item. Sorting puts the rows in ascending
    // order whatever order they were clicked in.
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(static_cast<std::size_t>(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PersonalListBox::SelectRows(const std::vector<std::size_t>& rows) {
    // Rows beyond the end have no item and are skipped.
    clearSelection();
    for (std::size_t row : rows)
        if (QListWidgetItem* it = item(static_cast<int>(row))) it->setSelected(true);
}

void PersonalListBox::Reload() {
    // clear() also drops the selection, so a reload leaves nothing selected.
    clear();
    for (const std::string& entry : lists_.Entries(list_)) addItem(DisplayText(entry));
}

void PersonalListBox::keyPressEvent(QKeyEvent* event) {
    // The Delete key is consumed here and never reaches QListWidget's default handling.
    if (event->key() == Qt::Key_Delete) {
        // Nothing selected: only the counters are refreshed.
        lists_.RemoveSelected(list_, SelectedRows());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void PersonalListBox::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that come from a PersonalListBox are accepted, including one from this same box.
    // Drags from elsewhere are refused at entry and on each move.
    if (qobject_cast<PersonalListBox*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PersonalListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (qobject_cast<PersonalListBox*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PersonalListBox::dropEvent(QDropEvent* event) {
    auto* source = qobject_cast<PersonalListBox*>(event->source());
    if (!source) return event->ignore();
    // The model moves the entries; the boxes show the result (never Qt's own move).
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The source's selection is read before anything changes, and the model receives it as sorted
    // rows.
    DropFrom(*source);
}

void PersonalListBox::DropFrom(PersonalListBox& source) {
    // DropEntries returns the rows to keep selected in the source, and they are selected again
    // after the move.
    source.SelectRows(lists_.DropEntries(source.List(), list_, source.SelectedRows()));
}

ListCenterPage::ListCenterPage(ListsModel& lists, QWidget* parent)
    : QWidget(parent), lists_(lists) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 1);
    // Each list's enum value is both its grid column and its index in boxes_ and groups_, so each
    // value must be below 4.
    for (PersonalList l : kPersonalLists) {
        const int i = static_cast<int>(l);
        auto* group = new QGroupBox(DisplayText(lists.CounterCaption(l)), this);
        auto* groupLayout = new QVBoxLayout(group);
        auto* box = new PersonalListBox(lists, l, group);
        auto* remove = new QPushButton(QStringLiteral("Delete Selection"), group);
        // Gives names such as "Delete" followed by the box's name, e.g. "DeleteListeInterdite".
        remove->setObjectName(QStringLiteral("Delete%1").arg(QString::fromLatin1(BoxName(l))));
        groupLayout->addWidget(box, 1);
        groupLayout->addWidget(remove);
        grid->addWidget(group, 0, i);
        groups_[i] = group;
        boxes_[i] = box;
        // The box is looked up when the button is clicked, and its sorted selection is removed
        // through the model.
        connect(remove, &QPushButton::clicked, this,
                [this, l] { lists_.RemoveSelected(l, Box(l)->SelectedRows()); });
        // A click on an entry copies it into the text box; a click beside
        // the entries hits no item and changes nothing.
        connect(box, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { textBox_->setText(item->text()); });
    }

    // The text box starts with the model's default text.
    textBox_ = new QLineEdit(DisplayText(kListCenterBoxText), this);
    textBox_->setObjectName(QStringLiteral("EditListCenter"));
    layout->addWidget(textBox_);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // The button order on screen, each paired with the list it adds to.
    const std::pair<const char*, PersonalList> adders[] = {
        {"Protect in Headers", PersonalList::Protected},
        {"Forbid in Headers", PersonalList::Forbidden},
        {"Ban Anywhere", PersonalList::Overbid},
        {"Protect Anywhere", PersonalList::Overtect},
    };
    for (const auto& [caption, target] : adders) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        const PersonalList l = target;
        connect(button, &QPushButton::clicked, this,
                [this, l] { lists_.AddFromTextBox(l, textBox_->text().toStdString()); });
        buttons->addWidget(button);
    }
    // Registered only after all four boxes and groups exist, because both callbacks index boxes_
    // and groups_.
    lists_.SetObserver(this);
}

ListCenterPage::~ListCenterPage() { lists_.SetObserver(nullptr); }

// Only boxes whose list maps to the changed ListId are reloaded.
void ListCenterPage::ListChanged(ListId list) {
    for (PersonalList l : kPersonalLists)
        if (ListIdOf(l) == list) Box(l)->Reload();
}

void ListCenterPage::CountersChanged() {
    // Every group title is rebuilt from the model's counter caption.
    for (PersonalList l : kPersonalLists) Group(l)->setTitle(DisplayText(lists_.CounterCaption(l)));
}

}  // namespace orvel::gui
