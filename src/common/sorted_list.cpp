#include "common/sorted_list.hpp"

#include <algorithm>
#include <iterator>

namespace orvel {

int SortedStringList::Add(std::string_view s) {
    // upper_bound keeps equal entries in insertion order when duplicates are accepted.
    auto it = std::upper_bound(
        items_.begin(), items_.end(), s,
        [](std::string_view a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    if (duplicates_ == Duplicates::Ignore && it != items_.begin() &&
        CompareNoCase(*(it - 1), s) == 0)
        return -1;
    it = items_.emplace(it, s);
    return static_cast<int>(it - items_.begin());
}

void SortedStringList::AddAll(StringList entries) {
    const auto less = [](const std::string& a, const std::string& b) {
        return CompareNoCase(a, b) < 0;
    };
    // Stable throughout, so that equal entries keep the order Add gives them:
    // those already in the list first, then the new ones as they came.
    // Lists written by this program come sorted, and the check spares the sort.
    if (!std::is_sorted(entries.begin(), entries.end(), less))
        std::stable_sort(entries.begin(), entries.end(), less);
    const auto old = static_cast<long>(items_.size());
    if (old == 0) {
        items_ = std::move(entries);
    } else {
        items_.insert(items_.end(), std::make_move_iterator(entries.begin()),
                      std::make_move_iterator(entries.end()));
        std::inplace_merge(items_.begin(), items_.begin() + old, items_.end(), less);
    }
    // Add leaves out an entry once an equal one is in: the first of each run stays.
    if (duplicates_ == Duplicates::Ignore)
        items_.erase(std::unique(items_.begin(), items_.end(),
                                 [](const std::string& a, const std::string& b) {
                                     return CompareNoCase(a, b) == 0;
                                 }),
                     items_.end());
}

int SortedStringList::IndexOf(std::string_view s) const {
    auto it = std::lower_bound(
        items_.begin(), items_.end(), s,
        [](const std::string& a, std::string_view b) { return CompareNoCase(a, b) < 0; });
    if (it != items_.end() && CompareNoCase(*it, s) == 0)
        return static_cast<int>(it - items_.begin());
    return -1;
}

}  // namespace orvel
