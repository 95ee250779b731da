// The Adult dictionary's expansion. Its words mostly stand alone (" word "),
// and in mail such a word is as often followed by punctuation or a line break,
// or preceded by a quote or a break, as by a blank; the variants let a plain
// substring search catch those places too.
//
// The insertion point is deliberate and must not be "fixed": each variant goes
// just before the list's current last entry, so the entry that was last before
// the expansion is pushed along and never expanded itself, while the first
// variant inserted takes its place in the pass (and is expanded in turn).
#include <string>

#include "lists/lists.hpp"

namespace orvel {
namespace {

constexpr std::string_view kEndChars = "!?.;:\",\r\n";
constexpr std::string_view kStartChars = "\"\r\n\t";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool WeightThenBlank(const std::string& e) { return e.size() >= 2 && IsDigit(e[0]) && e[1] == ' '; }

void InsertBeforeLast(StringList& dict, std::string entry) {
    dict.insert(dict.end() - 1, std::move(entry));
}

}  // namespace

void ExpandAdultDictionary(StringList& dict) {
    const std::size_t n = dict.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string e = dict[i];  // a copy: insertions move the vector
        if (!e.empty() && e.back() == ' ') {
            std::string t = e.substr(0, e.size() - 1);
            for (char c : kEndChars) {
                InsertBeforeLast(dict, t + c);
                if (WeightThenBlank(e)) {
                    // The digit joined to the word: characters 3 to one before the last.
                    t = e.substr(0, 1) + e.substr(2, e.size() >= 3 ? e.size() - 3 : 0);
                    InsertBeforeLast(dict, t + c);
                }
            }
        }
        if (WeightThenBlank(e))
            for (char c : kStartChars) InsertBeforeLast(dict, e.substr(0, 1) + c + e.substr(2));
        if (!e.empty() && e.front() == ' ')
            for (char c : kStartChars) InsertBeforeLast(dict, c + e.substr(1));
    }
}

}  // namespace orvel
