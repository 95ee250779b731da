// Everything the analysis of one message reads besides the record itself.
#pragma once

#include "analysis/analysis_settings.hpp"
#include "analysis/reference_lists.hpp"

namespace orvel {

struct AnalysisContext {
    const AnalysisSettings& settings;
    PersonalLists lists;
    const ReferenceLists& reference;
    // Keeps the Forbidden list's matcher from one message to the next; without
    // it the matcher is built for each body search.
    ForbiddenWordsCache* forbidden_cache = nullptr;
};

}  // namespace orvel
