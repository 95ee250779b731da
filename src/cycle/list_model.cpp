#include "cycle/list_model.hpp"

namespace orvel {

const std::string& ListRow::SubItem(std::size_t i) const {
    static const std::string kEmpty;
    return i < subItems.size() ? subItems[i] : kEmpty;
}

void ListRow::SetSubItem(std::size_t i, const std::string& text) {
    if (subItems.size() <= i) subItems.resize(i + 1);
    subItems[i] = text;
}

ListRow& ListModel::Add() { return rows_.emplace_back(); }

void ListModel::Clear() {
    rows_.clear();
    focused_ = -1;
}

void ListModel::Delete(std::size_t index) {
    rows_.erase(rows_.begin() + static_cast<long>(index));
    if (focused_ == static_cast<int>(index))
        focused_ = -1;
    else if (focused_ > static_cast<int>(index))
        --focused_;
}

int ListModel::FindCaption(const std::string& caption) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].caption == caption) return static_cast<int>(i);
    return -1;
}

}  // namespace orvel
