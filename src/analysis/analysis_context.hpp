// Everything the analysis of one message reads besides the record itself.
#pragma once

#include "analysis/analysis_settings.hpp"
#include "analysis/reference_lists.hpp"

namespace orvel {

struct AnalysisContext {
    const AnalysisSettings& settings;
    PersonalLists lists;
    const ReferenceLists& reference;
};

}  // namespace orvel
