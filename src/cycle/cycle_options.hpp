// Small readings of the options model that the check cycle needs.
#pragma once

#include "config/options.hpp"

namespace orvel {

// "Maximum number of messages stored in master log file" as a number
// (its spin box text); 250, the initial value, when it is not a number.
int LogFileSize(const config::Options& options);

}  // namespace orvel
