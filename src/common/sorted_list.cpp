#include "common/sorted_list.hpp"

#include <algorithm>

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

int SortedStringList::IndexOf(std::string_view s) const {
    auto it = std::lower_bound(
        items_.begin(), items_.end(), s,
        [](const std::string& a, std::string_view b) { return CompareNoCase(a, b) < 0; });
    if (it != items_.end() && CompareNoCase(*it, s) == 0)
        return static_cast<int>(it - items_.begin());
    return -1;
}

}  // namespace orvel
