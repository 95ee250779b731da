#include "mail/links.hpp"

#include <algorithm>
#include <iterator>

#include "common/text.hpp"
#include "mail/score16.hpp"
#include "mail/tav_msg.hpp"

namespace orvel {

namespace {

bool EndsLink(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '"' || c == '\'' || c == ')' || c == '>';
}

// Where a written link ends: where the scan ends one, and also at any other
// control character (a CR before the line break, a NUL) and at "<", which
// in HTML starts the next tag.
bool EndsWrittenLink(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return EndsLink(c) || byte < 0x20 || byte == 0x7F || c == '<';
}

// Punctuation that closes the sentence a link stands in, not the link.
bool EndsSentence(char c) {
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?';
}

// A normalised link is already lower case.
bool IsPicture(std::string_view normalized) {
    for (const char* ext : {".gif", ".ico", ".jpg", ".css", ".png"})
        if (normalized.find(ext) != std::string_view::npos) return true;
    return false;
}

bool LessNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }
bool SameNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

// Adds a batch of normalised links to a sorted list that ignores duplicates,
// with the result of adding its entries one after another: an entry already
// there, or seen earlier in the batch, wins over a later equal one, and so
// does its written text. The merged list is rebuilt in order, and adding in
// order only ever appends.
void AddAll(SortedStringList& list, WrittenLinks& written, std::vector<LinkScan::Found> batch) {
    if (batch.empty()) return;
    auto byLink = [](const LinkScan::Found& a, const LinkScan::Found& b) {
        return LessNoCase(a.first, b.first);
    };
    auto sameLink = [](const LinkScan::Found& a, const LinkScan::Found& b) {
        return SameNoCase(a.first, b.first);
    };
    std::stable_sort(batch.begin(), batch.end(), byLink);
    batch.erase(std::unique(batch.begin(), batch.end(), sameLink), batch.end());
    StringList links;
    links.reserve(batch.size());
    for (LinkScan::Found& found : batch) {
        written.Remember(found.first, found.second);
        links.push_back(std::move(found.first));
    }
    StringList merged;
    merged.reserve(list.Count() + links.size());
    std::merge(list.begin(), list.end(), links.begin(), links.end(), std::back_inserter(merged),
               LessNoCase);
    merged.erase(std::unique(merged.begin(), merged.end(), SameNoCase), merged.end());
    list.Clear();
    for (const std::string& entry : merged) list.Add(entry);
}

StringList WrittenOf(const SortedStringList& list, const WrittenLinks& written) {
    StringList out;
    out.reserve(list.Count());
    for (const std::string& entry : list)
        if (const std::string* text = written.Find(entry)) out.push_back(*text);
    return out;
}

}  // namespace

std::string NormalizeLink(std::string_view link) {
    std::string out;
    out.reserve(link.size());
    for (char c : link) {
        c = LowerAZ(c);
        if ((c >= 'a' && c <= 'z') || c == '.' || c == '/' || c == ':' || c == '?' || c == '@' ||
            c == '_')
            out += c;
    }
    return out;
}

bool IsUnsubscribeLink(std::string_view normalized) {
    if (ContainsNoCase(normalized, "unsub")) return true;
    const std::string lower = LowerCase(normalized);
    for (const char* mark : {"changesub", "optout", "subchange", "rem.", "remove."})
        if (lower.find(mark) != std::string::npos) return true;
    return false;
}

std::string WrittenLinkAt(std::string_view text, std::size_t start) {
    if (start > text.size()) return {};
    // The part the scan looked for ("www." or "mailto:") is never cut off.
    std::size_t keep = StartsWithNoCase(text.substr(start), "mailto:") ? 7 : 4;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (start >= scheme.size() &&
            EqualsNoCase(text.substr(start - scheme.size(), scheme.size()), scheme)) {
            start -= scheme.size();
            keep += scheme.size();
            break;
        }
    }
    std::size_t end = start;
    while (end < text.size() && !EndsWrittenLink(text[end])) ++end;
    while (end > start + keep && EndsSentence(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

void WrittenLinks::Remember(std::string_view entry, std::string_view written) {
    written_.try_emplace(LowerCase(entry), written);
}

const std::string* WrittenLinks::Find(std::string_view entry) const {
    const auto it = written_.find(LowerCase(entry));
    return it == written_.end() ? nullptr : &it->second;
}

StringList WrittenHtmlLinks(const TTavMsg& msg) {
    return WrittenOf(msg.HTMLlinks, msg.HTMLlinksWritten);
}

StringList WrittenUnsubscribeLinks(const TTavMsg& msg) {
    return WrittenOf(msg.Unsubstrings, msg.UnsubstringsWritten);
}

std::optional<std::string> UrlToOpen(std::string_view written) {
    std::string_view link = TrimView(written);
    if (link.size() >= 2 && link.front() == '<' && link.back() == '>')
        link = TrimView(link.substr(1, link.size() - 2));
    for (char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
    }
    for (std::string_view scheme : {"http://", "https://", "mailto:"})
        if (StartsWithNoCase(link, scheme) && link.size() > scheme.size()) return std::string(link);
    if (StartsWithNoCase(link, "www.") && link.size() > 4) return "http://" + std::string(link);
    return std::nullopt;
}

void AddWrittenUnsubscribe(TTavMsg& msg, std::string_view text) {
    msg.Unsubstrings.Add(text);
    msg.UnsubstringsWritten.Remember(text, text);
}

void CollectLinks(TTavMsg& msg, std::string_view text) {
    LinkScan scan(msg);
    scan.Scan(text);
    scan.Finish();
}

void LinkScan::Scan(std::string_view text) {
    std::string work(text);
    work += ' ';  // guarantees that every link meets a stop character

    auto keep = [this](std::string link, std::string written) {
        if (IsUnsubscribeLink(link)) unsubscribe_.emplace_back(link, written);
        links_.emplace_back(std::move(link), std::move(written));
    };

    // "www." links: counted, pictures told apart from pages.
    for (std::size_t at = work.find("www."); at != std::string::npos; at = work.find("www.", at)) {
        Add16(msg_.NbTotalLinks, 1);
        const std::size_t start = at;
        std::size_t end = at + 1;
        while (end < work.size() && !EndsLink(work[end])) ++end;
        std::string link = NormalizeLink(std::string_view(work).substr(at, end - at));
        at = end + 1;  // past the stop character
        if (IsPicture(link)) {
            Add16(msg_.NbPictures, 1);
            continue;
        }
        keep(std::move(link), WrittenLinkAt(work, start));
        Add16(msg_.NbLegitlinks, 1);
    }

    // "mailto:" links: listed, never counted.
    for (std::size_t at = work.find("mailto:"); at != std::string::npos;
         at = work.find("mailto:", at + 1)) {
        std::size_t end = work.find(' ', at + 1);
        if (end == std::string::npos) end = work.size();
        std::string_view link = std::string_view(work).substr(at, end - at);
        link = link.substr(0, link.find('\r'));
        link = link.substr(0, link.find('\0'));
        keep(NormalizeLink(link), WrittenLinkAt(work, at));
    }
}

void LinkScan::Finish() {
    AddAll(msg_.HTMLlinks, msg_.HTMLlinksWritten, std::move(links_));
    AddAll(msg_.Unsubstrings, msg_.UnsubstringsWritten, std::move(unsubscribe_));
    links_.clear();
    unsubscribe_.clear();
}

}  // namespace orvel
