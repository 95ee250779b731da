#include "cycle/cycle_options.hpp"

#include <charconv>

#include "common/text.hpp"

namespace orvel {

int LogFileSize(const config::Options& options) {
    const std::string_view text = TrimView(options.settings.log_file_size);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 250;
    return value;
}

}  // namespace orvel
