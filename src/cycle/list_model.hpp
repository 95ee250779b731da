// A list-view model without a window: rows with a caption, a check box, an
// image and sub-items. The message-center lists, the interactive list and the
// delivery queue are all of this shape; the GUI only renders them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/text.hpp"

namespace orvel {

struct ListRow {
    std::string caption;
    bool checked = false;
    int image = -1;
    StringList subItems;
    bool selected = false;

    // Sub-item i, or "" when the row has fewer.
    const std::string& SubItem(std::size_t i) const;
    void SetSubItem(std::size_t i, const std::string& text);
};

class ListModel {
  public:
    ListRow& Add();
    void Clear();
    void Delete(std::size_t index);
    std::size_t Count() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }
    ListRow& operator[](std::size_t i) { return rows_[i]; }
    const ListRow& operator[](std::size_t i) const { return rows_[i]; }
    auto begin() { return rows_.begin(); }
    auto end() { return rows_.end(); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    // Position of the first row with this caption, or -1.
    int FindCaption(const std::string& caption) const;
    // The focused row, or -1 (the delivery queue marks the account being visited).
    int Focused() const { return focused_; }
    void Focus(int index) { focused_ = index; }

    std::vector<int> columnWidths;

  private:
    std::vector<ListRow> rows_;
    int focused_ = -1;
};

}  // namespace orvel
