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

// A normalised link is already lower case.
bool IsPicture(std::string_view normalized) {
    for (const char* ext : {".gif", ".ico", ".jpg", ".css", ".png"})
        if (normalized.find(ext) != std::string_view::npos) return true;
    return false;
}

// Adds a batch to a sorted list that ignores duplicates, with the result of
// adding its entries one after another: an entry already there, or seen
// earlier in the batch, wins over a later equal one. The merged list is
// rebuilt in order, and adding in order only ever appends.
void AddAll(SortedStringList& list, StringList batch) {
    if (batch.empty()) return;
    auto less = [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; };
    auto same = [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; };
    std::stable_sort(batch.begin(), batch.end(), less);
    batch.erase(std::unique(batch.begin(), batch.end(), same), batch.end());
    StringList merged;
    merged.reserve(list.Count() + batch.size());
    std::merge(list.begin(), list.end(), batch.begin(), batch.end(), std::back_inserter(merged),
               less);
    merged.erase(std::unique(merged.begin(), merged.end(), same), merged.end());
    list.Clear();
    for (const std::string& entry : merged) list.Add(entry);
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

void CollectLinks(TTavMsg& msg, std::string_view text) {
    LinkScan scan(msg);
    scan.Scan(text);
    scan.Finish();
}

void LinkScan::Scan(std::string_view text) {
    std::string work(text);
    work += ' ';  // guarantees that every link meets a stop character

    auto keep = [this](std::string link) {
        if (IsUnsubscribeLink(link)) unsubscribe_.push_back(link);
        links_.push_back(std::move(link));
    };

    // "www." links: counted, pictures told apart from pages.
    for (std::size_t at = work.find("www."); at != std::string::npos; at = work.find("www.", at)) {
        Add16(msg_.NbTotalLinks, 1);
        std::size_t end = at + 1;
        while (end < work.size() && !EndsLink(work[end])) ++end;
        std::string link = NormalizeLink(std::string_view(work).substr(at, end - at));
        at = end + 1;  // past the stop character
        if (IsPicture(link)) {
            Add16(msg_.NbPictures, 1);
            continue;
        }
        keep(std::move(link));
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
        keep(NormalizeLink(link));
    }
}

void LinkScan::Finish() {
    AddAll(msg_.HTMLlinks, std::move(links_));
    AddAll(msg_.Unsubstrings, std::move(unsubscribe_));
    links_.clear();
    unsubscribe_.clear();
}

}  // namespace orvel
