/*
 * Builds the model's four check lists from their item tables (topics and filter options with a
 * second argument of true), turns the heavy-message limit text into a number, and forwards change
 * notices to the observer slot.
 */
#include "config/options.hpp"

#include <iterator>

#include "common/integer.hpp"
#include "common/text.hpp"

namespace orvel::config {

namespace {

template <std::size_t N>
std::vector<std::string> ItemsOf(const char* const (&items)[N]) {
    return std::vector<std::string>(std::begin(items), std::end(items));
}

}  // namespace

Options::Options()
    : topics(ItemsOf(kTopicItems), true),
      filter_options(ItemsOf(kFilterOptionItems), true),
      address_books(ItemsOf(kAddressBookItems)),
      alphabet_groups(ItemsOf(kAlphabetGroupItems)) {}

int Options::MaxHeavySizeKb() const {
    const std::optional<int> value = ParseInteger<int>(TrimView(bouncing.max_heavy_size));
    // Surrounding spaces are trimmed first. For example, " 300 " gives 300, while "", "abc" or
    // "-5" give kDefaultMaxHeavySizeKb.
    return value && *value >= 0 ? *value : kDefaultMaxHeavySizeKb;
}

void Options::Changed(std::string_view value_name) const {
    observer_.Notify([&](OptionsObserver& o) { o.OptionChanged(value_name); });
}

}  // namespace orvel::config
