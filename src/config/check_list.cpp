/*
 * Converts tick vectors to and from one-character-per-item strings and keeps a CheckList's item
 * ticks and group box consistent: unticking any item clears the group, and ticking the group fills
 * every item.
 */
#include "config/check_list.hpp"

#include <utility>

namespace orvel::config {

std::string MakeTickString(const std::vector<bool>& ticks) {
    std::string text;
    text.reserve(ticks.size());
    for (bool t : ticks) text += t ? '1' : '0';
    return text;
}

void ApplyTickString(std::string_view text, std::vector<bool>& ticks) {
    // Example: applying "10" to ticks [0,1,1] gives [1,0,1].
    for (std::size_t i = 0; i < text.size() && i < ticks.size(); ++i) ticks[i] = text[i] == '1';
}

// group_ticked_ copies has_group, so a list without a group box always reports it unticked.
CheckList::CheckList(std::vector<std::string> items, bool has_group)
    : items_(std::move(items)),
      ticks_(items_.size(), false),
      has_group_(has_group),
      group_ticked_(has_group) {}

int CheckList::IndexOf(std::string_view item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return static_cast<int>(i);
    return -1;
}

void CheckList::SetTicked(std::size_t i, bool ticked) {
    ticks_[i] = ticked;
    if (!ticked) group_ticked_ = false;
}

void CheckList::SetGroupTicked(bool ticked) {
    if (!has_group_) return;
    group_ticked_ = ticked;
    if (ticked) ticks_.assign(ticks_.size(), true);
}

bool CheckList::AnyTickedContaining(std::string_view part) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (ticks_[i] && items_[i].find(part) != std::string::npos) return true;
    return false;
}

// Goes straight to the tick vector, not through SetTicked, so loaded zeros leave the group box as
// it was.
void CheckList::ApplyTicks(std::string_view tick_string) { ApplyTickString(tick_string, ticks_); }

}  // namespace orvel::config
