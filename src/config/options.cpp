#include "config/options.hpp"

#include <charconv>
#include <iterator>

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
    const std::string_view text = TrimView(bouncing.max_heavy_size);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return kDefaultMaxHeavySizeKb;
    return value;
}

void Options::Changed(std::string_view value_name) const {
    observer_.Notify([&](OptionsObserver& o) { o.OptionChanged(value_name); });
}

}  // namespace orvel::config
