// The word-based tests: the Forbidden list and the topic dictionaries against
// the subject and the sender, the two body searches the surveillance level
// picks, the referenced-spammer test and the Protected list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_context.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {

// Forbidden entries and dictionary words in Subject or From. `words` gets
// "-" + entry for each Forbidden entry found; the result tells whether any
// was. Dictionary hits add their weight x 30 silently.
bool FindForbiddenWords(TTavMsg& m, const AnalysisContext& ctx, std::string& words);

// What one pass over the body finds for the body count, and (when the pass
// looked for them too) for the analysis' body-word tests.
struct BodyHits {
    std::vector<PatternHit> dictionary;  // none when no topic is ticked
    std::vector<PatternHit> forbidden;
    ReferenceLists::BodyWords body_words;  // of ScanBodyOnce only
};
// The body count's hits and the body words in one pass, when the body count
// will read the body lines with the cached joint matcher (a topic ticked);
// nothing otherwise. The body lines must be final.
std::optional<BodyHits> ScanBodyOnce(const TTavMsg& m, const AnalysisContext& ctx);

// Level "High": topic counters from the body, then the topic marks; `found`
// is what ScanBodyOnce found for the same message, or null to search now.
void ScoreTopics(TTavMsg& m, const AnalysisContext& ctx, const BodyHits* found = nullptr);
void CountTopicsInBody(TTavMsg& m, const AnalysisContext& ctx, const BodyHits* found = nullptr);
void AppendTopicMarks(TTavMsg& m);

// Level "Medium": Forbidden entries in the body, with their density.
void CheckForbiddenBody(TTavMsg& m, const AnalysisContext& ctx);

// The last test of the analysis: a referenced spammer in the headers or body.
void CheckReferencedSpammers(TTavMsg& m, const AnalysisContext& ctx);
// Its mark, when the headers and body were searched already.
void MarkReferencedSpammer(TTavMsg& m);

// The last Protected entry found in From or Subject (case ignored).
bool FindProtectedEntry(const TTavMsg& m, std::span<const std::string> protected_list,
                        std::string& entry);

// The lines of Text, or of HTMLtoTEXT when Text has none; BodyText is their text.
const StringList& BodyLines(const TTavMsg& m);
std::string BodyText(const TTavMsg& m);
// A density as the body mark shows it: the first four characters of the
// number in general format, with the locale's decimal separator.
std::string DensityText(double density);

}  // namespace orvel
