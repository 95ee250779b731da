/*
 * Implements the list model's operations. Each change checks its row index and skips the work when
 * the value is already there. Structural changes are wrapped in the observer's before and after
 * calls, so a view sees each row whole. The focused position is kept in step with removals.
 */
#include "cycle/list_model.hpp"

#include <algorithm>

namespace orvel {

const std::string& ListRow::SubItem(std::size_t i) const {
    // A static empty string lets the method return a reference even for a sub-item the row lacks.
    static const std::string kEmpty;
    return i < subItems.size() ? subItems[i] : kEmpty;
}

std::size_t ListModel::Append(ListRow row) {
    const std::size_t at = rows_.size();
    observer_.Notify([&](ListObserver& o) { o.RowsAboutToBeInserted(at, at); });
    rows_.push_back(std::move(row));
    observer_.Notify([&](ListObserver& o) { o.RowsInserted(at, at); });
    return at;
}

void ListModel::SetChecked(std::size_t row, bool checked) {
    if (row >= rows_.size() || rows_[row].checked == checked) return;
    rows_[row].checked = checked;
    observer_.Notify([&](ListObserver& o) { o.RowChanged(row, RowPart::Check, 0); });
}

void ListModel::SetImage(std::size_t row, int image) {
    if (row >= rows_.size() || rows_[row].image == image) return;
    rows_[row].image = image;
    observer_.Notify([&](ListObserver& o) { o.RowChanged(row, RowPart::Image, 0); });
}

void ListModel::SetSubItem(std::size_t row, std::size_t i, const std::string& text) {
    if (row >= rows_.size()) return;
    StringList& items = rows_[row].subItems;
    if (i < items.size() && items[i] == text) return;
    // Missing sub-items are padded with empty strings: writing sub-item 2 on a row with one
    // sub-item leaves sub-item 1 empty.
    if (items.size() <= i) items.resize(i + 1);
    items[i] = text;
    observer_.Notify([&](ListObserver& o) { o.RowChanged(row, RowPart::SubItem, i); });
}

void ListModel::Remove(std::size_t row) {
    if (row >= rows_.size()) return;
    observer_.Notify([&](ListObserver& o) { o.RowsAboutToBeRemoved(row, row); });
    rows_.erase(rows_.begin() + static_cast<long>(row));
    observer_.Notify([&](ListObserver& o) { o.RowsRemoved(row, row); });
    const int removed = static_cast<int>(row);
    // Removing row 1 while row 3 is focused moves the focus to 2 without a notification; removing
    // the focused row itself clears the focus and tells the observer -1.
    if (focused_ == removed)
        Focus(-1);
    else if (focused_ > removed)
        --focused_;  // the same row keeps the focus: nothing for the view to move
}

void ListModel::Clear() {
    observer_.Notify([](ListObserver& o) { o.ModelAboutToBeReset(); });
    rows_.clear();
    focused_ = -1;
    observer_.Notify([](ListObserver& o) { o.ModelReset(); });
}

void ListModel::Focus(int index) {
    if (index == focused_) return;
    focused_ = index;
    observer_.Notify([&](ListObserver& o) { o.FocusChanged(index); });
}

int ListModel::FindCaption(const std::string& caption) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].caption == caption) return static_cast<int>(i);
    return -1;
}

// Out-of-range positions are dropped first, then sorting lets unique remove duplicates: {5, 1, 1,
// 9} with count 6 gives {1, 5}.
RowSelection ValidSelection(RowSelection selected, std::size_t count) {
    std::erase_if(selected, [&](std::size_t i) { return i >= count; });
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    return selected;
}

}  // namespace orvel
