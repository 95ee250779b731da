// A check list of the options pages: items with ticks, optionally under a
// group box ("All filters", "Default") that ticks them all at once.
//
// The tick string is how a list travels through the store: one character per
// item, "1" ticked, anything else unticked. The account profiles use the same
// text, so the two conversions live here as free functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::config {

// "1" or "0" per entry, in order; no entries give the empty text.
std::string MakeTickString(const std::vector<bool>& ticks);
// Sets entry i from character i ("1" ticks, any other character unticks).
// Entries past the end of a short text keep their state; characters past the
// last entry are ignored.
void ApplyTickString(std::string_view text, std::vector<bool>& ticks);

class CheckList {
  public:
    // Every item starts unticked; the group box (when the list has one) starts ticked.
    explicit CheckList(std::vector<std::string> items, bool has_group = false);

    std::size_t Count() const { return items_.size(); }
    const std::string& Item(std::size_t i) const { return items_[i]; }
    const std::vector<std::string>& Items() const { return items_; }
    // Position of the item with exactly this text, or -1.
    int IndexOf(std::string_view item) const;

    bool Ticked(std::size_t i) const { return ticks_[i]; }
    // A tick by the user or by loading: unticking an item also unticks the
    // group box; ticking changes nothing else.
    void SetTicked(std::size_t i, bool ticked);

    bool HasGroup() const { return has_group_; }
    bool GroupTicked() const { return group_ticked_; }
    // Ticking the group box ticks every item; unticking it leaves the items alone.
    void SetGroupTicked(bool ticked);

    // True when a ticked item's text contains `part`. Letter case counts, so
    // the caller's spelling decides which item matches.
    bool AnyTickedContaining(std::string_view part) const;

    std::string TickString() const { return MakeTickString(ticks_); }
    void ApplyTicks(std::string_view tick_string);

  private:
    std::vector<std::string> items_;
    std::vector<bool> ticks_;
    bool has_group_;
    bool group_ticked_;
};

}  // namespace orvel::config
