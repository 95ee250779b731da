#include "analysis/analyze.hpp"

#include <optional>

#include "analysis/attachment_checks.hpp"
#include "analysis/charsets.hpp"
#include "analysis/heuristics.hpp"
#include "analysis/word_tests.hpp"
#include "common/text.hpp"
#include "mail/links.hpp"
#include "mail/score16.hpp"

namespace orvel {

namespace {

// Four tests weigh more when the user has ticked the matching filter option.
int OptionWeight(const AnalysisContext& ctx, std::string_view phrase) {
    return ctx.settings.IsOptionChecked(phrase) ? 50 : 33;
}

void Mark(TTavMsg& m, std::string_view mark, int weight) {
    m.Reason += mark;
    Add16(m.Percentage, weight);
}

// The end of the body, where the text of illegible spam sits: the last 513
// characters, or all of a shorter text.
std::string_view BodyTail(std::string_view text) {
    return text.size() > 513 ? text.substr(text.size() - 513) : text;
}

}  // namespace

namespace {

// The analysis; `one_pass`, when given, gets what ScanBodyOnce finds, which
// serves the body words here and the body count after.
void Analyze(TTavMsg& m, const AnalysisContext& ctx, std::optional<BodyHits>* one_pass) {
    m.Reason.assign(1, '<');  // (not = "<": GCC 12 warns falsely on that form)
    LoadForbiddenCharsets(m, ctx.settings);
    m.CharSet = DetectCharset(m);

    if (!m.CharSet.empty() && IsForbiddenCharset(m, m.CharSet)) Mark(m, "-Alphabet", 50);

    if (LowerCase(m.Precedence).find("bulk") != std::string::npos ||
        LowerCase(m.MessageId).find("bulk") != std::string::npos)
        Mark(m, "Bulk", 33);

    if (HasDangerousAttachment(m)) {
        m.VirusAlert = true;
        Mark(m, "-Poss. Virus", 33);
    }

    const std::string text = JoinLines(m.Text);
    std::optional<std::string> converted;
    if (text.empty()) {
        m.Reason += "-Suspicious";
        InspectFirstAttachment(m, &converted);
        Add16(m.Percentage, OptionWeight(ctx, "suspicious e-mail"));
    }
    // An empty body is also a short one: the attachment is inspected again.
    if (text.size() < 400) InspectFirstAttachment(m, &converted);

    CollectLinks(m, text);
    CollectLinks(m, JoinLines(m.HTMLtoTEXT));
    try {
        ScanHtmlAttachmentLinks(m);
    } catch (...) {
        // A broken attachment must not stop the analysis of its message.
    }

    if (ctx.settings.IsOptionChecked("non-Latin characters")) {
        if (IsIllegible(m.Subject)) Mark(m, "-Illegible subj.", 50);
        if (!text.empty()) {
            if (IsIllegible(BodyTail(text))) Mark(m, "-Illegible body", 50);
        } else if (IsIllegible(JoinLines(m.HTMLtoTEXT))) {
            Mark(m, "-Illegible body", 50);
        }
    }

    if (IsAlphabeticalBulkList(m.CC) || IsAlphabeticalBulkList(m.SendTo))
        Mark(m, "-Alpha. bulk", 50);

    if (IsOwnPostmaster(m, "WEBMASTER@") || IsOwnPostmaster(m, "POSTMASTER@"))
        Add16(m.Percentage, OptionWeight(ctx, "email from my postmaster"));

    if (!m.AccountAddress.empty() && m.From == m.AccountAddress)
        Add16(m.Percentage, OptionWeight(ctx, "send email to myself"));

    if (!m.AccountAddress.empty() && m.Subject.find(m.AccountAddress) != std::string::npos)
        Mark(m, "-Self subj.", OptionWeight(ctx, "my email address in any email subject"));

    std::string words;
    if (FindForbiddenWords(m, ctx, words)) m.Reason += "-Forbid. word: " + words;

    if (CountRecipients(m.CC) > 10) Mark(m, "-Too many rec.", 33);
    if (HasUndisclosedRecipients(m)) Mark(m, "-Undiscl. Rec.", 33);
    // The body lines are final now: one pass finds the mailing-list words and
    // a referenced spammer, whose test comes last (at "High", the pass that
    // also counts the topic words, when ScanBodyOnce can make it).
    if (one_pass) *one_pass = ScanBodyOnce(m, ctx);
    const ReferenceLists::BodyWords body_words =
        one_pass && *one_pass ? (*one_pass)->body_words : ctx.reference.FindBodyWords(BodyLines(m));
    if (IsMailingListWording(body_words.mailing_list)) Mark(m, "-Prof. List", 33);
    // One pass over the raw lines finds a newsletter, and a referenced
    // spammer in the header lines for the last test.
    const ReferenceLists::RawWords raw_words = ctx.reference.FindRawWords(m.RawMail, m.Headers);
    if (raw_words.newsletter) Mark(m, "-News", -33);
    if (IsPhonySubject(m.Subject)) Mark(m, "-Phony subj.", 50);

    // Large messages are rarely spam; nothing after this test applies to them.
    if (m.Size > 100000) {
        Mark(m, "+Large Msg", -50);
        return;
    }

    if (IsSuspiciousMailer(m.XMailer)) Mark(m, "Susp. Orig.: " + m.XMailer, 50);
    if (raw_words.origin_marker_possible && HasKnownOrigin(m)) Mark(m, "+Origin OK", -19);
    if (m.NbLegitlinks > 5) m.Reason += "-NLetter?";
    if (raw_words.spammer_in_headers || body_words.spammer) MarkReferencedSpammer(m);
}

}  // namespace

void AnalyzeMessage(TTavMsg& m, const AnalysisContext& ctx) { Analyze(m, ctx, nullptr); }

void AnalyzeAtLevel(TTavMsg& m, const AnalysisContext& ctx, SurveillanceLevel level) {
    if (level != SurveillanceLevel::High) {
        AnalyzeMessage(m, ctx);
        RunBodySearch(m, ctx, level);
        return;
    }
    std::optional<BodyHits> one_pass;
    Analyze(m, ctx, &one_pass);
    ScoreTopics(m, ctx, one_pass ? &*one_pass : nullptr);
}

void RunBodySearch(TTavMsg& m, const AnalysisContext& ctx, SurveillanceLevel level) {
    switch (level) {
        case SurveillanceLevel::High:
            ScoreTopics(m, ctx);
            break;
        case SurveillanceLevel::Medium:
            CheckForbiddenBody(m, ctx);
            break;
        case SurveillanceLevel::Low:
            break;
    }
}

bool IsKnownNewsletter(const ReferenceLists& reference, std::string_view text) {
    return reference.IsKnownNewsletter(text);
}

int MarkerIndex(const TTavMsg& m) {
    if (m.CheckforDeletion) return m.Checkforbounce ? 2 : 0;
    return m.Checkforbounce ? 3 : 1;
}

}  // namespace orvel
