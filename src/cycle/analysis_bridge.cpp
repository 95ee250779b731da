/*
 * Connects the check cycle to the analysis. Before each Analyze or Verdict it refreshes the
 * settings from the options (with the Heavy template when a templates port exists) and recompiles
 * the reference lists only when the lists' revision has moved. Both calls build the same
 * AnalysisContext from these, the personal lists as they stand now, and a forbidden-words cache
 * kept across messages.
 */
#include "cycle/analysis_bridge.hpp"

#include "analysis/analyze.hpp"
#include "analysis/attachment_checks.hpp"
#include "analysis/verdict.hpp"
#include "analysis_inputs/lists_adapter.hpp"
#include "analysis_inputs/options_adapter.hpp"

namespace orvel {

AnalysisBridge::AnalysisBridge(const config::Options& options, ListsModel& lists,
                               const TemplatesPort* templates)
    : options_(options), lists_(lists), templates_(templates) {}

void AnalysisBridge::Refresh() {
    // With keep_settings_ the settings are read only at the first Refresh, otherwise at every one.
    if (!keep_settings_ || !settings_taken_) {
        settings_ = SettingsFromOptions(options_);
        if (templates_) {
            settings_.heavy_template_name = templates_->CurrentName(TemplateKind::Heavy);
            settings_.heavy_template_lines = templates_->CurrentText(TemplateKind::Heavy);
        }
        settings_taken_ = true;
    }
    // The first call always compiles, since reference_ starts empty; after that only a changed
    // revision rebuilds.
    if (!reference_ || revision_ != lists_.Revision()) {
        reference_ = ReferenceFromLists(lists_);
        revision_ = lists_.Revision();
    }
}

void AnalysisBridge::Analyze(TTavMsg& m) {
    Refresh();
    const AnalysisContext ctx{settings_, PersonalFromLists(lists_), *reference_, &forbidden_cache_};
    AnalyzeAtLevel(m, ctx, settings_.level);
}

VerdictResult AnalysisBridge::Verdict(TTavMsg& m) {
    Refresh();
    const AnalysisContext ctx{settings_, PersonalFromLists(lists_), *reference_, &forbidden_cache_};
    const VerdictOutcome outcome = ScoreVerdict(m, ctx, addressBook);
    // Only the outcome's filtered flag and comment are passed on.
    return {outcome.filtered, outcome.comment};
}

bool AnalysisBridge::IsKnownNewsletter(const std::string& text) const {
    // Before any Analyze or Verdict no reference lists exist, so nothing counts as a known
    // newsletter.
    return reference_ && orvel::IsKnownNewsletter(*reference_, text);
}

bool AnalysisBridge::HasDangerousAttachment(const TTavMsg& m) const {
    return orvel::HasDangerousAttachment(m);
}

std::string AnalysisBridge::ShortDate(const std::string& date) const {
    return orvel::ShortDate(date);
}

int AnalysisBridge::MarkerIndex(const TTavMsg& m) const { return orvel::MarkerIndex(m); }

void AnalysisBridge::ProtectSender(const std::string& sender) {
    // An empty sender adds nothing to the Overtect list.
    if (!sender.empty()) lists_.AddFromTextBox(PersonalList::Overtect, sender);
}

}  // namespace orvel
