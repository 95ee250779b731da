/*
 * Adapts a core ListModel to Qt's table interface by staying the list's observer for its whole
 * life. The core's before and after notices become Qt's begin and end calls, and each row change
 * becomes a dataChanged for one cell. Reads go straight to the list on every request. A tick goes
 * to the installed check handler or to the list's SetChecked, and the view changes only when the
 * core's notice comes back.
 */
#include "app/bridge/list_table_model.hpp"

#include "app/bridge/display_text.hpp"

namespace orvel::gui {
namespace {

int Row(std::size_t row) { return static_cast<int>(row); }

}  // namespace

// Empty headers still give one untitled column, so the caption and its check box always have a
// place.
ListTableModel::ListTableModel(ListModel& list, QStringList headers, CheckBoxes checkBoxes,
                               QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      editable_(&list),
      headers_(headers.isEmpty() ? QStringList{QString()} : std::move(headers)),
      checkBoxes_(checkBoxes) {
    list_.SetObserver(this);
}

// editable_ stays null, so setData refuses every tick.
ListTableModel::ListTableModel(const ListModel& list, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      editable_(nullptr),
      headers_(headers.isEmpty() ? QStringList{QString()} : std::move(headers)),
      checkBoxes_(CheckBoxes::Hidden) {
    list_.SetObserver(this);
}

// Unregistering stops the list from calling a destroyed model.
ListTableModel::~ListTableModel() { list_.SetObserver(nullptr); }

int ListTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.Count());
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

// checkIndex rejects an index from another model, one out of the row or column range, or one with
// a valid parent, so data and flags never read past the list.
bool ListTableModel::Shows(const QModelIndex& index) const {
    return index.isValid() && checkIndex(index, CheckIndexOption::ParentIsInvalid);
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
    if (!Shows(index)) return {};
    const ListRow& row = list_[static_cast<std::size_t>(index.row())];
    const bool caption = index.column() == 0;
    switch (role) {
        case Qt::DisplayRole:
            // An installed cell text wins when it returns a value. nullopt falls back to the row's
            // own bytes decoded by DisplayText, with column n reading sub-item n-1.
            if (cellText_)
                if (std::optional<QString> shown = cellText_(row, index.column())) return *shown;
            return DisplayText(caption ? row.caption
                                       : row.SubItem(static_cast<std::size_t>(index.column() - 1)));
        case Qt::CheckStateRole:
            if (caption && checkBoxes_ == CheckBoxes::Shown)
                return row.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case kImageIndexRole:
            if (caption) return row.image;
            return {};
        default:
            return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= headers_.size())
        return {};
    return headers_[section];
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const {
    if (!Shows(index)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0 && checkBoxes_ == CheckBoxes::Shown) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ListTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only a check-state change on column 0 of an editable list with boxes shown is accepted. True
    // here does not mean the box changed: the core decides, and only its notice updates the view.
    if (!Shows(index) || index.column() != 0 || role != Qt::CheckStateRole ||
        checkBoxes_ != CheckBoxes::Shown || !editable_)
        return false;
    // The core decides; its change notice updates the views.
    const auto row = static_cast<std::size_t>(index.row());
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    if (checkHandler_)
        checkHandler_(row, checked);
    else
        editable_->SetChecked(row, checked);
    return true;
}

void ListTableModel::RowsAboutToBeInserted(std::size_t first, std::size_t last) {
    beginInsertRows({}, Row(first), Row(last));
}

void ListTableModel::RowsInserted(std::size_t, std::size_t) { endInsertRows(); }

void ListTableModel::RowsAboutToBeRemoved(std::size_t first, std::size_t last) {
    beginRemoveRows({}, Row(first), Row(last));
}

void ListTableModel::RowsRemoved(std::size_t, std::size_t) { endRemoveRows(); }

void ListTableModel::RowChanged(std::size_t row, RowPart part, std::size_t subItem) {
    int column = 0;
    QList<int> roles;
    switch (part) {
        case RowPart::Caption:
            roles = {Qt::DisplayRole};
            break;
        case RowPart::Check:
            roles = {Qt::CheckStateRole};
            break;
        case RowPart::Image:
            // An image change also invalidates DecorationRole, since a proxy can derive its icon
            // from the image index.
            roles = {kImageIndexRole, Qt::DecorationRole};
            break;
        case RowPart::SubItem:
            column = static_cast<int>(subItem) + 1;
            roles = {Qt::DisplayRole};
            break;
    }
    // For example, sub-item 5 with four headers gives column 6, which is not below 4, so no notice
    // is sent.
    if (column >= columnCount()) return;  // a sub-item no column shows
    const QModelIndex at = index(Row(row), column);
    emit dataChanged(at, at, roles);
}

void ListTableModel::ModelAboutToBeReset() { beginResetModel(); }

void ListTableModel::ModelReset() { endResetModel(); }

void ListTableModel::FocusChanged(int row) { emit focusChanged(row); }

}  // namespace orvel::gui
