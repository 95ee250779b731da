#include "analysis/word_tests.hpp"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/integer.hpp"
#include "common/text.hpp"
#include "mail/score16.hpp"

namespace orvel {

namespace {

// The Forbidden list's matcher: the context's cached one, or one built now.
// `local` is made only when there is no cache: an empty set is no cheaper
// to make than its start filter is large.
const PatternSet& ForbiddenMatcher(const AnalysisContext& ctx, std::unique_ptr<PatternSet>& local) {
    if (ctx.forbidden_cache) return ctx.forbidden_cache->For(ctx.lists.forbidden);
    local = std::make_unique<PatternSet>(UpperCaseAll(ctx.lists.forbidden));
    return *local;
}

// Topic order of the subject and sender test.
constexpr Topic kHeaderOrder[] = {Topic::Adult,    Topic::Finance,  Topic::Health,
                                  Topic::Bargains, Topic::Internet, Topic::Junk};
// Topic order of the body count.
constexpr Topic kBodyOrder[] = {Topic::Adult, Topic::Health,  Topic::Bargains,
                                Topic::Junk,  Topic::Finance, Topic::Internet};

// Calls on_entry(i, count) for each entry i of topic t among the hits,
// from the last entry to the first, as the rule walks a dictionary.
template <typename OnEntry>
void ForHitsOfTopic(const ReferenceLists& ref, Topic t, const std::vector<PatternHit>& hits,
                    OnEntry&& on_entry) {
    const std::size_t first = ref.FirstId(t);
    auto below = [](const PatternHit& h, std::size_t id) { return h.id < id; };
    const auto lo = std::lower_bound(hits.begin(), hits.end(), first, below);
    const auto hi =
        std::lower_bound(hits.begin(), hits.end(), first + ref.Dictionary(t).size(), below);
    for (auto it = hi; it != lo;) {
        --it;
        on_entry(it->id - first, it->count);
    }
}

// The length of JoinLines(lines), without joining them.
std::size_t JoinedSize(const StringList& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) size += line.size() + 2;
    return size;
}

}  // namespace

const StringList& BodyLines(const TTavMsg& m) { return m.Text.empty() ? m.HTMLtoTEXT : m.Text; }

// Every line of a list is followed by CR LF in its text, so the text is empty
// exactly when the list is.
std::string BodyText(const TTavMsg& m) { return JoinLines(BodyLines(m)); }

bool FindForbiddenWords(TTavMsg& m, const AnalysisContext& ctx, std::string& words) {
    words.clear();
    bool result = false;
    // The matchers upper-case the texts as they read them.
    std::unique_ptr<PatternSet> local;
    const PatternSet& forbidden = ForbiddenMatcher(ctx, local);
    std::vector<char> in_headers(forbidden.Size(), 0);
    forbidden.Mark(m.Subject, in_headers);
    forbidden.Mark(m.From, in_headers);
    for (std::size_t i = ctx.lists.forbidden.size(); i-- > 0;) {
        if (!in_headers[i]) continue;
        const std::string& entry = ctx.lists.forbidden[i];
        m.BadWords.Add(entry);
        words += "-" + entry;
        Add16(m.Percentage, 90);
        result = true;
    }

    const ReferenceLists& ref = ctx.reference;
    std::vector<uint32_t> ids;
    ref.DictionaryWords().CollectIds(m.Subject, ids);
    ref.DictionaryWords().CollectIds(m.From, ids);
    // Found in either header counts once.
    const std::vector<PatternHit> hits = TallyHits(std::move(ids));
    for (Topic t : kHeaderOrder) {
        // Junk phrases in the headers count even when the topic is not ticked.
        if (t != Topic::Junk && !ctx.settings.IsChecked(Info(t).name)) continue;
        const StringList& dict = ref.Dictionary(t);
        ForHitsOfTopic(ref, t, hits, [&](std::size_t i, uint32_t) {
            const DictionaryEntry e = SplitEntry(dict[i]);
            m.BadWords.Add(e.word);
            Add16(m.Percentage, e.weight * 30);
        });
    }
    return result;
}

namespace {

// Whether any topic is ticked for the body count.
bool AnyTopicTicked(const AnalysisContext& ctx) {
    return std::any_of(std::begin(kBodyOrder), std::end(kBodyOrder),
                       [&](Topic t) { return ctx.settings.IsChecked(Info(t).name); });
}

// The text the body count reads: the body lines, or the raw lines of a body
// under 400 characters.
const StringList& CountedLines(const TTavMsg& m) {
    const StringList& body = BodyLines(m);
    return JoinedSize(body) < 400 ? m.RawMail : body;
}

// The hits of one pass of the cached joint matcher, split by list.
BodyHits SplitJointHits(std::vector<uint32_t> ids, const AnalysisContext& ctx) {
    const std::size_t dictionary = ctx.reference.DictionaryWords().Size();
    const std::size_t body_words_from = dictionary + ctx.lists.forbidden.size();
    BodyHits hits;
    std::vector<char> body_words(ctx.reference.BodyWordPatterns().size(), 0);
    for (const PatternHit& hit : TallyHits(std::move(ids))) {
        if (hit.id < dictionary)
            hits.dictionary.push_back(hit);
        else if (hit.id < body_words_from)
            hits.forbidden.push_back({static_cast<uint32_t>(hit.id - dictionary), hit.count});
        else
            body_words[hit.id - body_words_from] = 1;
    }
    hits.body_words = ctx.reference.BodyWordsFound(body_words);
    return hits;
}

// The dictionary and Forbidden hits of the body count over one text: one
// pass of the cached joint matcher, or a pass of each matcher without it.
BodyHits FindBodyHits(std::span<const std::string_view> text, const AnalysisContext& ctx,
                      bool with_dictionary) {
    const PatternSet& dictionary = ctx.reference.DictionaryWords();
    std::vector<uint32_t> ids;
    if (with_dictionary && ctx.forbidden_cache) {
        ctx.forbidden_cache->WithDictionary(ctx.lists.forbidden, ctx.reference)
            .CollectIds(text, ids);
        return SplitJointHits(std::move(ids), ctx);
    }
    BodyHits hits;
    if (with_dictionary) {
        dictionary.CollectIds(text, ids);
        hits.dictionary = TallyHits(std::move(ids));
        ids.clear();
    }
    std::unique_ptr<PatternSet> local;
    ForbiddenMatcher(ctx, local).CollectIds(text, ids);
    hits.forbidden = TallyHits(std::move(ids));
    return hits;
}

}  // namespace

std::optional<BodyHits> ScanBodyOnce(const TTavMsg& m, const AnalysisContext& ctx) {
    // The joint matcher holds the body words; a pass over the lines laid
    // together finds them as the pass line by line would, unless one holds
    // a line break.
    if (!ctx.forbidden_cache || !AnyTopicTicked(ctx) || ctx.reference.BodyWordsSpanLines())
        return std::nullopt;
    const StringList& lines = BodyLines(m);
    if (&CountedLines(m) != &lines) return std::nullopt;  // the count reads other lines
    return FindBodyHits(LinePieces(lines), ctx, true);
}

void CountTopicsInBody(TTavMsg& m, const AnalysisContext& ctx, const BodyHits* found) {
    // The matchers read the text upper-cased, as the rule compares it, and
    // take it in pieces: the lines are never copied together.
    const ReferenceLists& ref = ctx.reference;
    std::optional<BodyHits> searched;
    if (!found) searched = FindBodyHits(LinePieces(CountedLines(m)), ctx, AnyTopicTicked(ctx));
    const BodyHits& hits = found ? *found : *searched;
    for (Topic t : kBodyOrder) {
        if (!ctx.settings.IsChecked(Info(t).name)) continue;
        int16_t& counter = m.*(Info(t).counter);
        const StringList& dict = ref.Dictionary(t);
        ForHitsOfTopic(ref, t, hits.dictionary, [&](std::size_t i, uint32_t count) {
            const DictionaryEntry e = SplitEntry(dict[i]);
            Add16(counter, static_cast<int64_t>(e.weight) * count);
            m.BadWords.Add(UpperCase(e.word));
        });
    }

    // From the last entry to the first, as the rule walks the list.
    for (auto it = hits.forbidden.rbegin(); it != hits.forbidden.rend(); ++it) {
        Add16(m.CptePerso, static_cast<int64_t>(it->count));
        m.BadWords.Add(ctx.lists.forbidden[it->id]);
    }
}

void AppendTopicMarks(TTavMsg& m) {
    std::string marks;
    auto mark = [&](const char* label, int16_t value, int limit) {
        if (value > limit) marks += label + std::to_string(value);
    };
    mark("-ADLT: ", m.CpteSex, 8);
    mark("-HLTH: ", m.CpteHealth, 8);
    mark("-COMM: ", m.CpteBargains, 8);
    mark("-INET: ", m.CpteNet, 8);
    mark("-MONY: ", m.CpteFinance, 8);
    mark("-JUNK: ", m.cptejunk, 8);
    mark("-SPAM: ", m.CpteSpammers, 8);
    mark("-PRSN: ", m.CptePerso, 5);

    int16_t sum = 0;
    for (int16_t v : {m.CpteSex, m.CpteHealth, m.CpteBargains, m.CpteNet, m.CptePerso, m.cptejunk,
                      m.CpteSpammers, m.CpteFinance})
        Add16(sum, v);
    m.Cptegeneral = sum;

    m.Reason += marks;
    if (marks.find(':') != std::string::npos) {
        m.CheckforDeletion = true;
        Add16(m.Percentage, 90);
    }
}

void ScoreTopics(TTavMsg& m, const AnalysisContext& ctx, const BodyHits* found) {
    CountTopicsInBody(m, ctx, found);
    AppendTopicMarks(m);
}

void CheckForbiddenBody(TTavMsg& m, const AnalysisContext& ctx) {
    // The matcher reads the body upper-cased, as the rule compares it.
    std::unique_ptr<PatternSet> local;
    const PatternSet& forbidden = ForbiddenMatcher(ctx, local);
    std::vector<char> found(forbidden.Size(), 0);
    forbidden.Mark(LinePieces(BodyLines(m)), found);
    int n = 0;
    for (std::size_t i = ctx.lists.forbidden.size(); i-- > 0;) {
        if (!found[i]) continue;
        ++n;
        m.BadWords.Add(ctx.lists.forbidden[i]);
    }
    if (n == 0) return;

    // The density is taken over the lines of the text that was searched: the
    // plain-text lines, or the converted HTML lines when there are none.
    std::size_t lines = m.Text.size();
    if (lines == 0) lines = m.HTMLtoTEXT.size();
    if (lines == 0) lines = 1;
    const double density = static_cast<double>(n) / static_cast<double>(lines);
    if (density < 0.1 && n < 5) Add16(m.Percentage, 50);
    m.Reason += "-Forbid. body " + std::to_string(n) + " [" + DensityText(density) + "]";
}

std::string DensityText(double density) {
    // General format with 15 significant digits: fixed notation from 0.00001
    // up, scientific below (mantissa without trailing zeros, short exponent).
    char buf[64];
    std::string text;
    if (density == 0) {
        text = "0";
    } else if (std::fabs(density) >= 1e-5 && std::fabs(density) < 1e15) {
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(density))));
        const int decimals = std::max(0, 14 - exponent);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, density);
        text = buf;
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
    } else {
        std::snprintf(buf, sizeof buf, "%.14E", density);
        std::string s = buf;
        const std::size_t e = s.find('E');
        std::string mantissa = s.substr(0, e);
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
        const int exponent =
            ParseInteger<int>(std::string_view(s).substr(e + 1), {.minus = true, .plus = true})
                .value_or(0);
        text = mantissa + "E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
    }
    const lconv* lc = std::localeconv();
    if (lc && lc->decimal_point && std::strlen(lc->decimal_point) == 1) {
        if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = lc->decimal_point[0];
    }
    return text.substr(0, 4);
}

void CheckReferencedSpammers(TTavMsg& m, const AnalysisContext& ctx) {
    // The matcher upper-cases the texts as it reads them.
    if (ctx.reference.HasSpammerInLines(m.Headers) || ctx.reference.HasSpammerInLines(BodyLines(m)))
        MarkReferencedSpammer(m);
}

void MarkReferencedSpammer(TTavMsg& m) {
    m.Reason += "|Ref. spammer|";
    m.CpteSpammers = 9;
    Add16(m.Percentage, 50);
}

bool FindProtectedEntry(const TTavMsg& m, std::span<const std::string> protected_list,
                        std::string& entry) {
    const std::string from = UpperCase(m.From);
    const std::string subject = UpperCase(m.Subject);
    for (std::size_t i = protected_list.size(); i-- > 0;) {
        const std::string& e = protected_list[i];
        if (e.empty()) continue;
        const std::string upper = UpperCase(e);
        if (from.find(upper) != std::string::npos || subject.find(upper) != std::string::npos) {
            entry = e;
            return true;
        }
    }
    entry.clear();
    return false;
}

}  // namespace orvel
