/*
 * Turns the ticked alphabet groups into a flat list of rejected charset tokens on the record,
 * reads the charset a message declares from its joined headers, and compares the two.
 * LoadForbiddenCharsets fills the list that IsForbiddenCharset reads, so it must run first.
 */
#include "analysis/charsets.hpp"

#include "common/text.hpp"

namespace orvel {

// Entry g answers to settings.alphabet_groups[g], so the order here must match the settings.
const std::array<AlphabetGroup, 12> kAlphabetGroups = {{
    {"Arabic", "iso-8859-6#28596#windows-1256#1256#"},
    {"Baltic", "iso-8859-4#28594#windows-1257#1257#"},
    {"CentralEuropean", "iso-8859-2#28592#windows-1250#1250#"},
    {"Chinese", "gb2312#936#hz-gb-2312#52936#big5#950#"},
    {"Cyrillic", "iso-8859-5#28595#koi8-r#20866#koi8-u#21866#windows-1251#1251#"},
    {"Greek", "iso-8859-7#28597#windows-1253#1253#"},
    {"Hebrew", "iso-8859-8-i#38598#windows-1255#1255#"},
    {"Japanese", "euc-jp#51932#iso-2022-jp#50220#csISO2022JP#50221#iso-2022-jp#932#"},
    {"Korean", "ks_c_5601-1987#949#euc-kr#51949#"},
    {"Thai", "windows-874#874#"},
    {"Turkish", "iso-8859-9#28599#windows-1254#1254#"},
    {"Vietnamese", "windows-1258#1258#"},
}};

void LoadForbiddenCharsets(TTavMsg& m, const AnalysisSettings& settings) {
    // Cleared first, so a second load neither duplicates tokens nor keeps those of a group that
    // has since been unticked.
    m.SLForbiddenInternetCodes.clear();
    for (std::size_t g = 0; g < kAlphabetGroups.size(); ++g) {
        if (!settings.alphabet_groups[g]) continue;
        std::string token;
        for (const char* p = kAlphabetGroups[g].tokens; *p; ++p) {
            // Each "#" closes a token, and an empty one, as from "##", is dropped:
            // "windows-874#874#" gives "windows-874" and "874".
            if (*p == '#') {
                if (!token.empty()) m.SLForbiddenInternetCodes.push_back(token);
                token.clear();
            } else {
                token += *p;
            }
        }
        // A last token without its "#" is kept too.
        if (!token.empty()) m.SLForbiddenInternetCodes.push_back(token);
    }
}

std::string DetectCharset(const TTavMsg& m) {
    const std::string headers = JoinLines(m.Headers);
    std::string result;

    static constexpr std::string_view kQuoted = "charset=\"";
    // Case is ignored, so `Charset="big5"` gives "big5"; an unquoted charset=big5 is not read
    // here.
    if (auto at = FindNoCase(headers, kQuoted); at != std::string::npos) {
        const std::size_t from = at + kQuoted.size();
        const std::size_t close = headers.find('"', from);
        // No closing quote: nothing usable was declared.
        if (close != std::string::npos) result = headers.substr(from, close - from);
    }

    static constexpr std::string_view kEncodedSubject = "subject: =?";
    if (result.empty()) {
        // Falls back to the name between "=?" and the next "?": "Subject: =?koi8-r?B?...?=" gives
        // "koi8-r".
        if (auto at = FindNoCase(headers, kEncodedSubject); at != std::string::npos) {
            const std::size_t from = at + kEncodedSubject.size();
            const std::size_t mark = headers.find('?', from);
            if (mark != std::string::npos) result = headers.substr(from, mark - from);
        }
    }
    return result;
}

bool IsForbiddenCharset(const TTavMsg& m, std::string_view charset) {
    // An empty charset never matches, since no empty token is ever stored.
    for (const auto& token : m.SLForbiddenInternetCodes)
        if (EqualsNoCase(token, charset)) return true;
    return false;
}

}  // namespace orvel
