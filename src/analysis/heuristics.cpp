/*
 * Yes-or-no tests on one record's sender, recipients, subject, mailer, headers and body, using
 * only fixed words and character classes. The ratio tests count characters or words and compare
 * them with a fixed share. The marker and word tests search for substrings, and Contains treats an
 * empty part as absent.
 */
#include "analysis/heuristics.hpp"

#include <set>
#include <string>

#include "analysis/pattern_set.hpp"
#include "analysis/word_tests.hpp"
#include "common/text.hpp"

namespace orvel {

// One table for the markers of a reliable origin, so adding a provider is a
// one-line change: a sender-certification service, the originating-IP header
// of web mail, and the relays of five providers as their Received: lines
// name them.
const std::array<std::string_view, 7> kKnownOriginMarkers = {
    "www.habeas.com",
    "X-Originating-IP: [",
    ".mindspring.com (",
    ".earthlink.net (",
    ".btinternet.com with smtp",
    ") by smtp.easydns.com",
    "pickup service by hotmail.com ",
};

namespace {

// Control bytes, space and DEL separate words; punctuation such as commas stays inside a word.
bool IsWordBreak(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7F;
}

bool IsPhonyChar(char c) {
    switch (static_cast<unsigned char>(c)) {
        case ' ':
        case '!':
        case '"':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '+':
        case ',':
        case '-':
        case '.':
        case '/':
        case '0':
        case ':':
        case ';':
        case '=':
        case '^':
        case '_':
        case '|':
        case '~':
        case 164:
        case 167:
        case 168:
            return true;
        default:
            return false;
    }
}

bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

}  // namespace

bool IsIllegible(std::string_view text) {
    if (text.empty()) return false;
    std::size_t count = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 128 || (b >= '0' && b <= '9') || b == '?') ++count;
    }
    // "12ab" has 2 of 4 counted, and 2 is not more than 2.0, so it is legible.
    return static_cast<double>(count) > static_cast<double>(text.size()) * 5.0 / 10.0;
}

bool IsAlphabeticalBulkList(std::string_view list) {
    if (CountRecipients(std::string(list)) <= 5) return false;
    std::set<std::string> prefixes;
    std::size_t words = 0;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsWordBreak(list[i])) ++i;
        if (i >= list.size()) break;
        const std::size_t start = i;
        while (i < list.size() && !IsWordBreak(list[i])) ++i;
        ++words;
        // The prefix is the first one or two characters, lower-cased. Ten words that all begin
        // "aa" or "ab" give 2 prefixes, and 2/10 = 0.2 < 0.3 makes a bulk list.
        prefixes.insert(LowerCase(list.substr(start, std::min<std::size_t>(2, i - start))));
    }
    if (words == 0) return false;
    return static_cast<double>(prefixes.size()) / static_cast<double>(words) < 0.3;
}

bool IsOwnPostmaster(const TTavMsg& m, std::string_view prefix) {
    if (UpperCase(m.From).find(prefix) == std::string::npos) return false;
    const std::string& account = m.AccountAddress;
    const std::size_t at = account.find('@');
    const std::string_view domain =
        at == std::string::npos ? std::string_view(account) : std::string_view(account).substr(at);
    return Contains(m.From, domain);
}

bool HasUndisclosedRecipients(const TTavMsg& m) {
    const std::string cc = UpperCase(m.CC);
    // The To line is tested for "RECIPIENT" alone, while the copy line is tested for any of the
    // three words.
    return Contains(cc, "UNDISCLOSED") || Contains(cc, "CUSTOMER") || Contains(cc, "RECIPIENT") ||
           Contains(UpperCase(m.SendTo), "RECIPIENT");
}

bool IsMailingListWording(const std::array<char, 3>& found) {
    enum { kList, kUnsubscribe, kOpt };
    // LIST with OPT is a list; UNSUBSCRIBE alone is not.
    return found[kList] && (found[kUnsubscribe] || found[kOpt]);
}

bool IsMailingList(const TTavMsg& m) {
    // One pass over the body lines for the three words (none holds a line
    // break, so the lines can be searched one by one).
    static const PatternSet words(
        std::vector<std::string>(kMailingListWords.begin(), kMailingListWords.end()));
    // The set is built once, at the first call; it folds a-z in the text, so lower-case body words
    // match the upper-case ones.
    std::vector<char> found(kMailingListWords.size(), 0);
    words.MarkInLines(BodyLines(m), found);
    return IsMailingListWording({found[0], found[1], found[2]});
}

bool IsPhonySubject(std::string_view subject) {
    if (subject.empty()) return false;
    std::size_t count = 0;
    // The digit 0 counts as phony while other digits do not, and letters never count.
    for (char c : subject) count += IsPhonyChar(c);
    return static_cast<double>(count) > static_cast<double>(subject.size()) / 2.0;
}

bool HasKnownOrigin(const TTavMsg& m) {
    // No marker holds a line break: the header lines are searched one by one.
    for (const auto& line : m.Headers)
        for (auto marker : kKnownOriginMarkers)
            if (Contains(line, marker)) return true;
    return false;
}

bool IsSuspiciousMailer(std::string_view xmailer) {
    // Upper-cased first, so "FoxMail" matches "FOXMAIL".
    const std::string upper = UpperCase(xmailer);
    return Contains(upper, "JPFREE") || Contains(upper, "FOXMAIL") || Contains(upper, "EGROUPS");
}

}  // namespace orvel
