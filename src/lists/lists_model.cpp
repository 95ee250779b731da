#include <algorithm>
#include <filesystem>
#include <system_error>

#include "lists/lists.hpp"
#include "lists/scramble.hpp"
#include "platform/prompt.hpp"

namespace orvel {
namespace fs = std::filesystem;

std::string_view TopicResourceName(Topic t) {
    switch (t) {
        case Topic::Adult:
            return "DICTAD";
        case Topic::Internet:
            return "DictIT";
        case Topic::Health:
            return "DictHZ";
        case Topic::Bargains:
            return "DictBG";
        case Topic::Finance:
            return "DictFN";
        case Topic::Junk:
            return "DictJK";
    }
    return {};
}

std::string_view PersonalListFileName(PersonalList l) {
    switch (l) {
        case PersonalList::Forbidden:
            return "Forbidden.orvel";
        case PersonalList::Protected:
            return "Protected.orvel";
        case PersonalList::Overbid:
            return "Overbid.orvel";
        case PersonalList::Overtect:
            return "Overtect.orvel";
    }
    return {};
}

const StringList& DefaultEntries(PersonalList l) {
    static const StringList forbidden = {
        "$",         "adult",         "breast",       "bulk",        "buy",     "cell phone",
        "claim you", "credit",        "debt",         "descrambler", "fortune", "free vacation",
        "inkjet",    "interest rate", "investigator", "lower",       "money",   "mortgage",
        "new car",   "penis",         "porn",         "save",        "sex",     "slut",
        "teen",      "viagra",        "wager",        "weight",      "xxx",     "[TAI]"};
    // Reserved example domains: harmless whether a list protects or bans them,
    // and they show the user the "@domain" form an entry can take.
    static const StringList samples = {"@example.com", "@example.net", "@example.org"};
    return l == PersonalList::Forbidden ? forbidden : samples;
}

PersonalList RuleButtonTarget(RuleButton b) {
    switch (b) {
        case RuleButton::ForbidInHeaders:
            return PersonalList::Forbidden;
        case RuleButton::Ban:
        case RuleButton::ForbidSender:
        case RuleButton::ForbidServer:
            return PersonalList::Overbid;
        case RuleButton::ProtectInHeaders:
            return PersonalList::Protected;
        case RuleButton::Over:
        case RuleButton::ProtectSender:
        case RuleButton::ProtectServer:
            return PersonalList::Overtect;
    }
    return PersonalList::Forbidden;
}

ListsModel::ListsModel()
    : personal_{SortedStringList(SortedStringList::Duplicates::Accept),
                SortedStringList(SortedStringList::Duplicates::Accept),
                SortedStringList(SortedStringList::Duplicates::Accept),
                SortedStringList(SortedStringList::Duplicates::Accept)},
      captions_{" Current FORBIDDEN words ", " Current PROTECTED words ", " OVERRIDE forbid ",
                " OVERRIDE protect "} {
    for (PersonalList l : kPersonalLists) SetEntries(l, DefaultEntries(l));
}

void ListsModel::SetEntries(PersonalList l, const StringList& entries) {
    SortedStringList& list = personal_[Idx(l)];
    list.Clear();
    for (const auto& e : entries) list.Add(e);
    Touch();
}

bool ListsModel::LoadListFromResource(std::string_view name, SortedStringList& target,
                                      const ResourceSet& resources) {
    const Resource* r = resources.Find(name);
    if (!r) return false;
    for (const auto& line : ParseListText(r->bytes)) target.Add(scramble::Unscramble(line));
    return true;
}

void ListsModel::MergeFile(const std::string& folder, std::string_view name, PersonalList target) {
    std::error_code ec;
    const std::string path = ResolveListFile(folder, name);
    if (!fs::exists(path, ec)) return;
    StringList raw;
    if (!ReadListFile(path, raw)) return;
    SortedStringList merged(SortedStringList::Duplicates::Ignore);
    for (const auto& e : raw) merged.Add(e);
    // The file goes first: a merge file that cannot be deleted would otherwise be
    // merged again at every start, adding its entries once more each time.
    if (!fs::remove(path, ec) || ec) return;
    for (const auto& e : merged) personal_[Idx(target)].Add(e);
    Touch();
}

bool ListsModel::LoadAtStart(const std::string& folder, Prompt& prompt,
                             const ResourceSet& resources) {
    auto loadDictionary = [&](Topic t) {
        SortedStringList dict(SortedStringList::Duplicates::Ignore);
        if (!LoadListFromResource(TopicResourceName(t), dict, resources)) return false;
        dictionaries_[static_cast<int>(t)] = dict.Lines();
        return true;
    };
    auto sequence = [&]() {
        for (PersonalList l : kPersonalLists) {
            StringList entries;
            if (!ReadListFile(ResolveListFile(folder, PersonalListFileName(l)), entries))
                return false;
            SetEntries(l, entries);
        }
        MergeFile(folder, kAddBidFile, PersonalList::Overbid);
        MergeFile(folder, kAddTectFile, PersonalList::Overtect);
        for (Topic t :
             {Topic::Adult, Topic::Internet, Topic::Health, Topic::Bargains, Topic::Finance})
            if (!loadDictionary(t)) return false;

        StringList raw;
        if (!ReadListFile(ResolveListFile(folder, kSpammersFile), raw)) return false;
        SortedStringList spammers(SortedStringList::Duplicates::Ignore);
        for (const auto& e : raw) spammers.Add(e);
        spammers_ = spammers.Lines();

        if (!ReadListFile(ResolveListFile(folder, kNewslettersFile), raw)) return false;
        newsletters_ = std::move(raw);

        return loadDictionary(Topic::Junk);
    };
    const bool ok = sequence();
    Touch();
    if (!ok) prompt.Message(std::string(kLoadFailureMessage));
    return ok;
}

bool ListsModel::SaveAtExit(const std::string& folder, std::string* failedPath) const {
    for (PersonalList l : kPersonalLists) {
        const std::string path = ResolveListFile(folder, PersonalListFileName(l));
        if (!WriteListFile(path, Entries(l))) {
            if (failedPath) *failedPath = path;
            return false;
        }
    }
    return true;
}

void ListsModel::CompleteAllLists() {
    ExpandAdultDictionary(dictionaries_[static_cast<int>(Topic::Adult)]);
    Touch();
}

void ListsModel::UpdateListNbs() {
    static constexpr std::array<std::string_view, 4> kHeads = {
        " Current FORBIDDEN [", " Current PROTECTED [", " OVERRIDE Forbid [",
        " OVERRIDE Protect ["};
    for (PersonalList l : kPersonalLists)
        captions_[Idx(l)] =
            std::string(kHeads[Idx(l)]) + std::to_string(personal_[Idx(l)].Count()) + "] ";
    if (countersListener_) countersListener_();
}

bool ListsModel::Holds(PersonalList l, std::string_view s) const {
    return personal_[Idx(l)].Contains(s);
}

bool ListsModel::AddFromTextBox(PersonalList target, std::string_view boxText) {
    bool added = false;
    if (!boxText.empty()) {
        if (Holds(target, boxText)) return false;
        personal_[Idx(target)].Add(boxText);
        Touch();
        added = true;
    }
    UpdateListNbs();
    return added;
}

bool ListsModel::AddFromRulePanel(RuleButton button, std::string_view boxText,
                                  std::string_view selectedText) {
    const std::string_view text = selectedText.empty() ? boxText : selectedText;
    const PersonalList target = RuleButtonTarget(button);
    bool added = false;
    if (!Holds(target, text)) {
        personal_[Idx(target)].Add(text);
        Touch();
        added = true;
    }
    UpdateListNbs();
    return added;
}

bool ListsModel::AddSelection(PersonalList target, std::string_view selection) {
    if (selection.empty()) return false;
    std::string line;
    line.reserve(selection.size());
    for (char c : selection) {
        if (c == '\r') continue;
        line += (c == '\n') ? ' ' : c;
    }
    personal_[Idx(target)].Add(line);
    Touch();
    UpdateListNbs();
    return true;
}

namespace {

// Valid selected indices, ascending, each once.
std::vector<std::size_t> CleanSelection(std::vector<std::size_t> selected, std::size_t count) {
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    selected.erase(std::lower_bound(selected.begin(), selected.end(), count), selected.end());
    return selected;
}

}  // namespace

void ListsModel::RemoveSelected(PersonalList list, const std::vector<std::size_t>& selected) {
    SortedStringList& entries = personal_[Idx(list)];
    const auto indices = CleanSelection(selected, entries.Count());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) entries.Delete(*it);
    if (!indices.empty()) Touch();
    UpdateListNbs();
}

std::vector<std::size_t> ListsModel::DropEntries(PersonalList source, PersonalList target,
                                                 const std::vector<std::size_t>& selected) {
    if (source == target) return selected;
    SortedStringList& from = personal_[Idx(source)];
    SortedStringList& to = personal_[Idx(target)];
    const auto indices = CleanSelection(selected, from.Count());
    std::vector<std::size_t> stayed;  // collected from the last to the first
    std::vector<std::size_t> moved;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const std::string entry = from[*it];
        if (Holds(target, entry)) {
            stayed.push_back(*it);
        } else {
            to.Add(entry);
            from.Delete(*it);
            moved.push_back(*it);
        }
    }
    if (!moved.empty()) Touch();
    UpdateListNbs();
    // Entries that stayed shift up by the number of moved entries above them.
    std::vector<std::size_t> result;
    for (auto it = stayed.rbegin(); it != stayed.rend(); ++it) {
        const auto above =
            std::count_if(moved.begin(), moved.end(), [&](std::size_t m) { return m < *it; });
        result.push_back(*it - static_cast<std::size_t>(above));
    }
    return result;
}

}  // namespace orvel
