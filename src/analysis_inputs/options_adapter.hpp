// Takes the analysis settings from the options model at the time of the check.
#pragma once

#include "analysis/analysis_settings.hpp"
#include "config/options.hpp"

namespace orvel {

AnalysisSettings SettingsFromOptions(const config::Options& options);

}  // namespace orvel
