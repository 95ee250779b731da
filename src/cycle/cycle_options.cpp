/*
 * Reads the log size setting as an integer, falling back to 250.
 */
#include "cycle/cycle_options.hpp"

#include "common/integer.hpp"
#include "common/text.hpp"

namespace orvel {

int LogFileSize(const config::Options& options) {
    return ParseInteger<int>(TrimView(options.settings.log_file_size)).value_or(250);
}

}  // namespace orvel
