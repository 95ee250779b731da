// The analysis of one fetched message: a fixed sequence of tests that leaves
// a raw score in Percentage, the verdict marks in Reason ("<" then each mark
// with its own sign), and the counters and lists the verdict reads.
//
// Calling order for every fetched record: set AccountAddress, AnalyzeMessage,
// then RunBodySearch for the surveillance level (or AnalyzeAtLevel for both).
#pragma once

#include "analysis/analysis_context.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {

void AnalyzeMessage(TTavMsg& m, const AnalysisContext& ctx);
// "High": ScoreTopics; "Medium": CheckForbiddenBody; "Low": nothing.
void RunBodySearch(TTavMsg& m, const AnalysisContext& ctx, SurveillanceLevel level);
// Both, with the same results; at "High" one pass over the body can then
// serve the analysis' body words and the topic count.
void AnalyzeAtLevel(TTavMsg& m, const AnalysisContext& ctx, SurveillanceLevel level);
// Known newsletter: an entry of the newsletter list occurs in the upper-cased text.
bool IsKnownNewsletter(const ReferenceLists& reference, std::string_view text);
// The message-center icon of the two marks: 0 deletion only, 1 none, 2 both,
// 3 bouncing only.
int MarkerIndex(const TTavMsg& m);

}  // namespace orvel
