// A string list kept in case-blind order (see CompareNoCase).
//
// With Duplicates::Ignore an entry equal to an existing one without regard to
// A-Z case is not added (the message record's link, word and unsubscribe
// lists). With Duplicates::Accept equal entries are kept side by side, after
// the existing ones (the personal lists).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace orvel {

class SortedStringList {
  public:
    enum class Duplicates { Ignore, Accept };

    explicit SortedStringList(Duplicates d = Duplicates::Ignore) : duplicates_(d) {}

    // Returns the position of the new entry, or -1 when it was a duplicate and left out.
    int Add(std::string_view s);
    // Adds the entries in their order, leaving the list exactly as one Add
    // per entry would, with one sort in place of an insert per entry.
    void AddAll(StringList entries);
    // Position of an entry equal without regard to case, or -1.
    int IndexOf(std::string_view s) const;
    bool Contains(std::string_view s) const { return IndexOf(s) >= 0; }
    void Delete(std::size_t index) { items_.erase(items_.begin() + static_cast<long>(index)); }
    void Clear() { items_.clear(); }

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const std::string& operator[](std::size_t i) const { return items_[i]; }
    const StringList& Lines() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::string Text() const { return JoinLines(items_); }

  private:
    Duplicates duplicates_;
    StringList items_;
};

}  // namespace orvel
