// A list-view model without a window: rows with a caption, a check box, an
// image and sub-items. The message-center lists, the interactive list and the
// delivery queue are all of this shape; the GUI only renders them.
//
// A row changes only through the model's operations, and each change is told
// to the model's observer: a view bound to the model sees a row appear only
// between "about to be inserted" and "inserted", and whole at that moment.
// The selection belongs to the view: commands on selected rows take the
// selected positions from the caller.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/observer_slot.hpp"
#include "common/text.hpp"

namespace orvel {

struct ListRow {
    std::string caption;
    bool checked = false;
    int image = -1;
    StringList subItems;

    // Sub-item i, or "" when the row has fewer.
    const std::string& SubItem(std::size_t i) const;
};

// Positions of rows, as a view's selection gives them.
using RowSelection = std::vector<std::size_t>;

// What of a row changed.
enum class RowPart { Caption, Check, Image, SubItem };

// Told of every change of a list model. Positions count from 0; `last` is
// the last row of the range, inclusive (as Qt's item models count).
class ListObserver {
  public:
    virtual ~ListObserver() = default;
    virtual void RowsAboutToBeInserted(std::size_t first, std::size_t last) = 0;
    virtual void RowsInserted(std::size_t first, std::size_t last) = 0;
    virtual void RowsAboutToBeRemoved(std::size_t first, std::size_t last) = 0;
    virtual void RowsRemoved(std::size_t first, std::size_t last) = 0;
    // `subItem` tells which sub-item when `part` is RowPart::SubItem.
    virtual void RowChanged(std::size_t row, RowPart part, std::size_t subItem) = 0;
    virtual void ModelAboutToBeReset() = 0;
    virtual void ModelReset() = 0;
    // The focused row moved; -1 for none.
    virtual void FocusChanged(int row) = 0;
};

class ListModel {
  public:
    // Who listens is not part of the list: a view may watch a list it may
    // not change (the delivery queue, which only the cycle fills).
    void SetObserver(ListObserver* observer) const { observer_.Set(observer); }

    // Adds a complete row at the end; returns its position.
    std::size_t Append(ListRow row);
    void SetChecked(std::size_t row, bool checked);
    void SetImage(std::size_t row, int image);
    void SetSubItem(std::size_t row, std::size_t i, const std::string& text);
    void Remove(std::size_t row);
    void Clear();

    std::size_t Count() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }
    const ListRow& operator[](std::size_t i) const { return rows_[i]; }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    // Position of the first row with this caption, or -1.
    int FindCaption(const std::string& caption) const;
    // The focused row, or -1 (the delivery queue marks the account being visited).
    int Focused() const { return focused_; }
    void Focus(int index);

    std::vector<int> columnWidths;

  private:
    std::vector<ListRow> rows_;
    int focused_ = -1;
    mutable ObserverSlot<ListObserver> observer_;
};

// The selected positions that name rows of a model of `count` rows, each
// once, in ascending order.
RowSelection ValidSelection(RowSelection selected, std::size_t count);

}  // namespace orvel
