/*
 * Decides whether a topic or filter option counts as ticked by a case-sensitive substring search
 * over the ticked item texts.
 */
#include "analysis/analysis_settings.hpp"

namespace orvel {

namespace {

bool AnyItemContains(const StringList& items, std::string_view part) {
    for (const auto& item : items)
        if (item.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

bool AnalysisSettings::IsChecked(std::string_view name) const {
    return AnyItemContains(ticked_topics, name);
}

bool AnalysisSettings::IsOptionChecked(std::string_view phrase) const {
    return AnyItemContains(ticked_options, phrase);
}

}  // namespace orvel
