/*
 * Applies the last scoring to an analysed message. The topic total is added and clamped, then the
 * picture and link rules, the Protected list, the address book and the two override lists move the
 * percentage. A second clamp follows, and the clamped score sets the deletion mark and the target
 * list. The file also builds the comment and date columns.
 */
#include "analysis/verdict.hpp"

#include "analysis/word_tests.hpp"
#include "common/text.hpp"
#include "mail/score16.hpp"

namespace orvel {

namespace {

// The last entry, going from the last to the first, that one of the texts
// contains, case ignored (both sides upper-cased); null when none does.
const std::string* LastFoundIn(std::span<const std::string> entries,
                               std::initializer_list<const std::string*> texts) {
    // Entries are tried from last to first, each against every text in turn, so the latest
    // matching list entry wins whichever text holds it.
    for (std::size_t i = entries.size(); i-- > 0;)
        for (const std::string* text : texts)
            if (!entries[i].empty() && ContainsNoCase(*text, entries[i])) return &entries[i];
    return nullptr;
}

}  // namespace

int16_t Clamp100(int16_t percentage) {
    if (percentage > 100) return 100;
    if (percentage < 0) return 0;
    return percentage;
}

int LinesTenth(std::size_t lines) {
    const std::size_t whole = lines / 10;
    const std::size_t rest = lines % 10;
    // Half to even: 25 lines give 2, 35 give 4, 26 give 3.
    if (rest > 5 || (rest == 5 && whole % 2 == 1)) return static_cast<int>(whole + 1);
    return static_cast<int>(whole);
}

VerdictOutcome ScoreVerdict(TTavMsg& m, const AnalysisContext& ctx,
                            std::span<const std::string> address_book) {
    VerdictOutcome out;
    Add16(m.Percentage, m.Cptegeneral);
    // Clamping before the link rules makes them adjust a 0..100 base rather than a raw topic
    // total.
    m.Percentage = Clamp100(m.Percentage);

    // A body of 26 lines allows 3 pictures, so 4 pictures add 66.
    if (m.NbPictures > LinesTenth(m.Text.size())) {
        m.Reason += "+PicLnks";
        Add16(m.Percentage, 66);
    }
    if (m.NbLegitlinks < 2 * m.NbPictures) {
        m.Reason += "+MktPack";
        Add16(m.Percentage, 33);
    }
    // Many distinct links is how real newsletters and discussions look.
    if (m.HTMLlinks.Count() >= 15)
        Add16(m.Percentage, -69);
    else if (m.HTMLlinks.Count() >= 8)
        Add16(m.Percentage, -51);

    std::string entry;
    if (FindProtectedEntry(m, ctx.lists.protected_list, entry)) {
        m.Reason += "+{Protected: " + entry + "}";
        Add16(m.Percentage, -51);
    }

    const std::string& from = m.From;
    const std::string& subject = m.Subject;
    if (ctx.settings.use_address_books) {
        if (const std::string* e = LastFoundIn(address_book, {&m.Sender, &from})) {
            out.filtered = true;
            m.Reason += "+[ADD.BOOK: " + *e + "]";
            Add16(m.Percentage, -71);
        }
    }

    // The override lists search the whole body text as well as the headers.
    const std::string text = JoinLines(m.Text);
    if (const std::string* e = LastFoundIn(ctx.lists.overbid, {&text, &from, &subject})) {
        out.filtered = false;
        m.BadWords.Add(*e);
        m.Reason += "-[OVERBID: " + *e + "]";
        Add16(m.Percentage, 71);
    }
    // Overtect runs after Overbid, so when both match their scores cancel (+71, -71) and filtered
    // ends true.
    if (const std::string* e = LastFoundIn(ctx.lists.overtect, {&text, &from, &subject})) {
        out.filtered = true;
        m.Reason += "+[OVERTECT: " + *e + "]";
        Add16(m.Percentage, -71);
    }

    m.Percentage = Clamp100(m.Percentage);
    out.comment = VerdictComment(m, ctx.settings.display_info);

    m.CheckforDeletion = m.Percentage > 49;
    // At 30 or more the message goes to the spam list whatever the address book or overrides
    // decided.
    if (m.Percentage >= 30) out.filtered = false;
    m.WhichListView = out.filtered;

    if (ctx.settings.bounce_all_heavy && SizeInKB(m.Size) > ctx.settings.max_heavy_size_kb) {
        m.Checkforbounce = true;
        m.Bouncecategory = ctx.settings.heavy_template_name;
        m.Bouncelines = ctx.settings.heavy_template_lines;
    }
    return out;
}

std::string VerdictComment(const TTavMsg& m, int display_info) {
    const std::string percent = "{" + std::to_string(m.Percentage) + "%}";
    switch (display_info) {
        case 0:
            return percent;
        case 1:
            return m.Reason + ">";
        case 2:
            return percent + "-" + m.Reason + ">";
        default:
            return {};
    }
}

std::string ShortDate(std::string_view date) {
    if (date.empty()) return {};
    std::size_t start = 0;
    // With a leading weekday the search starts at its first blank, which counts as one of the
    // four: only day, month and year remain, behind a leading blank. A leading digit keeps the
    // time as well.
    if (!(date[0] >= '0' && date[0] <= '9')) {
        start = date.find(' ');
        // Neither a day nor a weekday before a blank: the text is shown as it is.
        if (start == std::string_view::npos) return std::string(date);
    }
    std::size_t blanks = 0;
    for (std::size_t i = start; i < date.size(); ++i) {
        if (date[i] == ' ' && ++blanks == 4) return std::string(date.substr(start, i - start));
    }
    return std::string(date.substr(start));
}

}  // namespace orvel
