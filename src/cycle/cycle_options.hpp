// Small readings of the options model that the check cycle needs.
#pragma once

#include "config/options.hpp"

namespace orvel {

// Lines TOP fetches per message at a surveillance level: 128, 32 or 4.
int LinesForLevel(int level);

// "Maximum number of messages stored in master log file" as a number
// (its spin box text); 250, the initial value, when it is not a number.
int LogFileSize(const config::Options& options);

}  // namespace orvel
