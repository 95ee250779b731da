/*
 * Keeps the program's word lists in memory and moves them between the lists folder, the built-in
 * resources and the user interface. The lists are four user-editable personal lists kept sorted,
 * the built-in topic dictionaries, and the spammers and newsletters lists. LoadAtStart reads the
 * personal list files, merges the two add-files into the override lists, unscrambles the
 * dictionaries and reads the spammers and newsletters files. SaveAtExit writes the personal lists
 * back and only then deletes the merge files left pending. Changes are recorded per list with
 * Mark, and the caption flag tracks the counters; Announce later reports both to observers in one
 * batch and clears them. A per-list held-back flag, set when a list file exists but cannot be
 * read, keeps merging and saving away from that list until it is edited through the model.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "lists/lists.hpp"
#include "lists/scramble.hpp"
#include "platform/prompt.hpp"
#include "platform/safe_file.hpp"

namespace orvel {
namespace fs = std::filesystem;

// Maps each topic to the name of its dictionary in the ResourceSet. ResourceSet::Find compares
// names exactly, so these must match the embedded names character for character, case included. An
// enum value outside the switch yields an empty view.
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

// Gives the file name of each personal list inside the lists folder. ResolveListFile turns it into
// a path for reading, saving and merging.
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

// Supplies the entries a fresh model starts with: the forbidden list gets a starter vocabulary,
// and each of the other three lists gets the sample domains. The lists are function-local statics,
// so the returned reference stays valid for the rest of the run.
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

// Routes a rule-panel button to the list it adds to. Forbid-in-headers goes to Forbidden, and ban
// or forbid-sender/server go to Overbid. Protect-in-headers goes to Protected, and over or
// protect-sender/server go to Overtect.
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
    // Reached only for a value outside the enum, which falls back to the forbidden list.
    return PersonalList::Forbidden;
}

// All four personal lists accept duplicates. The captions start as plain titles and carry counts
// only after RefreshCaptions has run.
ListsModel::ListsModel()
    : personal_{SortedStringList(SortedStringList::Duplicates::Accept),
                SortedStringList(SortedStringList::Duplicates::Accept),
                SortedStringList(SortedStringList::Duplicates::Accept),
                SortedStringList(SortedStringList::Duplicates::Accept)},
      captions_{" Current FORBIDDEN words ", " Current PROTECTED words ", " OVERRIDE forbid ",
                " OVERRIDE protect "} {
    // Fill marks each list whose defaults differ from its empty start. The flags are wiped next,
    // so the first Announce does not report the defaults as changes.
    for (PersonalList l : kPersonalLists) Fill(l, DefaultEntries(l));
    changed_ = {};  // nobody observes a model being made
}

// Replaces a personal list with `entries` sorted, duplicates kept. The list is marked only when
// the sorted lines differ from the current ones, so refilling it with the same content in any
// order raises no change notice. Fill neither announces nor touches the held-back flag; its
// callers decide both.
void ListsModel::Fill(PersonalList l, const StringList& entries) {
    SortedStringList sorted(SortedStringList::Duplicates::Accept);
    sorted.AddAll(entries);
    SortedStringList& list = personal_[Idx(l)];
    if (sorted.Lines() != list.Lines()) Mark(ListIdOf(l));
    list = std::move(sorted);
    Touch();
}

// Assigns a whole non-personal list and marks `list` only when the content differs, so reloading
// an unchanged file stays silent.
void ListsModel::Replace(StringList& target, StringList value, ListId list) {
    if (value != target) Mark(list);
    target = std::move(value);
}

// Both flag sets are taken and reset before observers run. Each change is therefore reported once,
// and marks raised during notification wait for the next Announce. Lists are reported in ListId
// order, then the counters.
void ListsModel::Announce() {
    const auto changed = std::exchange(changed_, {});
    const bool captions = std::exchange(captionsChanged_, false);
    observer_.Notify([&](ListsObserver& o) {
        for (std::size_t i = 0; i < changed.size(); ++i)
            if (changed[i]) o.ListChanged(static_cast<ListId>(i));
        if (captions) o.CountersChanged();
    });
}

// Handles a full replacement from the editor. It counts as an edit, so the list is saved at exit
// even when its file was unreadable at start.
void ListsModel::SetEntries(PersonalList l, const StringList& entries) {
    Fill(l, entries);
    Edited(l);
    Announce();
}

// Clearing heldBack_ hands the list back to SaveAtExit: once the list has been changed here, the
// in-memory content is what gets written.
void ListsModel::Edited(PersonalList l) {
    Touch();
    heldBack_[Idx(l)] = false;
}

// Appends the named resource's lines to `target`, unscrambling each line after the text is split.
// The scrambling leaves line breaks as they were, so the split must come first. Returns false and
// leaves `target` unchanged when the set has no such resource.
bool ListsModel::LoadListFromResource(std::string_view name, SortedStringList& target,
                                      const ResourceSet& resources) {
    const Resource* r = resources.Find(name);
    if (!r) return false;
    StringList entries = ParseListText(r->bytes);
    for (auto& line : entries) line = scramble::Unscramble(line);
    target.AddAll(std::move(entries));
    return true;
}

// Reads a list file from the folder. On failure it logs "path: reason" in loadProblems_ and, when
// asked, sets *heldBack, which SaveAtExit later obeys. On success *heldBack is left as it was.
bool ListsModel::ReadList(const std::string& folder, std::string_view name, StringList& out,
                          bool* heldBack) {
    const std::string path = ResolveListFile(folder, name);
    FileError error;
    if (ReadListFile(path, out, &error)) return true;
    loadProblems_.push_back(path + ": " + error.Text());
    // A missing file loses nothing when the exit writes the list; a file that
    // is there but unreadable holds the user's entries and must be kept.
    if (heldBack) *heldBack = !error.Missing();
    return false;
}

// Adds the lines of an add-file to a personal list. A missing add-file is normal and is not
// reported; a read error is. In Keep mode the add-file stays on disk and is remembered with its
// exact bytes for deletion after a successful save. In the other mode the list file is written at
// once and the add-file removed; if either step fails, the list goes back to its state before the
// merge.
void ListsModel::MergeFile(const std::string& folder, std::string_view name, PersonalList target,
                           MergeFiles mode) {
    const std::string path = ResolveListFile(folder, name);
    std::string bytes;
    FileError error;
    if (!ReadWholeFile(path, bytes, &error)) {
        if (!error.Missing()) loadProblems_.push_back(path + ": " + error.Text());
        return;
    }
    // Merged into a list whose own file could not be read, the entries would
    // be saved over that file; they wait for a start that can read it.
    if (HeldBack(target)) return;
    // Duplicates within the add-file collapse here, before the lines reach the list.
    SortedStringList merged(SortedStringList::Duplicates::Ignore);
    merged.AddAll(ParseListText(bytes));
    SortedStringList& list = personal_[Idx(target)];
    // This snapshot serves both the rollback below and the test of whether the list grew.
    const SortedStringList before = list;
    list.AddAll(merged.Lines());
    Touch();
    // Growth is judged by count alone; when nothing was added, no change is marked.
    const bool grew = list.Count() != before.Count();
    if (mode == MergeFiles::Keep) {
        if (grew) Mark(ListIdOf(target));
        pendingMerges_.push_back({path, std::move(bytes)});
        return;
    }
    const std::string listPath = ResolveListFile(folder, PersonalListFileName(target));
    std::error_code ec;
    if (WriteListFile(listPath, list.Lines())) {
        // The add-file is removed only after the list file holds its lines, so a failure between
        // the two steps leaves the entries on disk in at least one of them.
        if (fs::remove(path, ec) && !ec) {
            if (grew) Mark(ListIdOf(target));
            return;
        }
        // The merge file stays, so the list must not keep its entries: the
        // next start would add them a second time.
        WriteListFile(listPath, before.Lines());
    }
    // Reached when the list file cannot be written, or when the add-file could not be removed. The
    // in-memory list returns to its snapshot, so the add-file's entries are merged by a later
    // start rather than twice.
    loadProblems_.push_back(path + ": not merged, its list file cannot be written");
    list = before;
    Touch();
}

// Resets the problem log, the pending merges and the held-back flags, then loads in a fixed order.
// The personal lists come first, because MergeFile consults their held-back flags. Then come the
// two add-files, five topic dictionaries, the spammers and newsletters files, and the junk
// dictionary last. A failure is logged and makes the result false, but loading goes on. The single
// message is shown after observers have heard of all changes.
bool ListsModel::LoadAtStart(const std::string& folder, Prompt& prompt, MergeFiles merge,
                             const ResourceSet& resources) {
    loadProblems_.clear();
    pendingMerges_.clear();
    heldBack_ = {};
    bool ok = true;
    // A missing dictionary leaves that dictionary's previous content in place.
    auto loadDictionary = [&](Topic t) {
        SortedStringList dict(SortedStringList::Duplicates::Ignore);
        if (!LoadListFromResource(TopicResourceName(t), dict, resources)) {
            loadProblems_.push_back("built-in dictionary " + std::string(TopicResourceName(t)) +
                                    ": missing");
            ok = false;
            return;
        }
        Replace(dictionaries_[static_cast<int>(t)], dict.Lines(), ListIdOf(t));
    };
    for (PersonalList l : kPersonalLists) {
        StringList entries;
        // A list whose file fails keeps its current in-memory entries, which are the constructor's
        // defaults on a first load.
        if (ReadList(folder, PersonalListFileName(l), entries, &heldBack_[Idx(l)]))
            Fill(l, entries);
        else
            ok = false;
    }
    MergeFile(folder, kAddBidFile, PersonalList::Overbid, merge);
    MergeFile(folder, kAddTectFile, PersonalList::Overtect, merge);
    for (Topic t : {Topic::Adult, Topic::Internet, Topic::Health, Topic::Bargains, Topic::Finance})
        loadDictionary(t);

    StringList raw;
    // Spammers are sorted and deduplicated, while newsletters are kept in file order as read.
    if (ReadList(folder, kSpammersFile, raw)) {
        SortedStringList spammers(SortedStringList::Duplicates::Ignore);
        spammers.AddAll(std::move(raw));
        Replace(spammers_, spammers.Lines(), ListId::Spammers);
    } else {
        ok = false;
    }
    // `raw` may have been moved from above; clearing it puts it in a known empty state before
    // reuse.
    raw.clear();
    if (ReadList(folder, kNewslettersFile, raw))
        Replace(newsletters_, std::move(raw), ListId::Newsletters);
    else
        ok = false;

    loadDictionary(Topic::Junk);
    Touch();
    Announce();
    if (!ok) prompt.Message(std::string(kLoadFailureMessage));
    return ok;
}

// Writes every personal list that is not held back and keeps going past failures, so one bad file
// does not stop the others. *failedPath receives the first path that failed. Pending merge files
// are deleted only when all writes succeeded, because only then are their entries in the list
// files.
bool ListsModel::SaveAtExit(const std::string& folder, std::string* failedPath) {
    bool ok = true;
    for (PersonalList l : kPersonalLists) {
        if (HeldBack(l)) continue;
        const std::string path = ResolveListFile(folder, PersonalListFileName(l));
        if (!WriteListFile(path, Entries(l))) {
            if (ok && failedPath) *failedPath = path;
            ok = false;
        }
    }
    if (ok) DeletePendingMerges();
    return ok;
}

void ListsModel::DeletePendingMerges() {
    for (const PendingMerge& m : pendingMerges_) {
        // Only what was merged: entries added to the file since then stay in it.
        std::string now;
        std::error_code ec;
        // A file that cannot be read, or whose bytes changed since the merge, is left alone, and
        // removal errors are swallowed by `ec`. The pending list is cleared in every case.
        if (ReadWholeFile(m.path, now) && now == m.bytes) fs::remove(m.path, ec);
    }
    pendingMerges_.clear();
}

// Expands the adult dictionary on a copy and installs it through Replace. Observers hear of it
// only if the expansion changed something.
void ListsModel::CompleteAllLists() {
    StringList& adult = dictionaries_[static_cast<int>(Topic::Adult)];
    StringList expanded = adult;
    ExpandAdultDictionary(expanded);
    Replace(adult, std::move(expanded), ListId::AdultDictionary);
    Touch();
    Announce();
}

// Rebuilds each caption as its head plus the entry count; for example, a forbidden list of 30
// entries gets " Current FORBIDDEN [30] ". Returns whether any caption text differs from before.
bool ListsModel::RefreshCaptions() {
    static constexpr std::array<std::string_view, 4> kHeads = {
        " Current FORBIDDEN [", " Current PROTECTED [", " OVERRIDE Forbid [",
        " OVERRIDE Protect ["};
    bool changed = false;
    for (PersonalList l : kPersonalLists) {
        std::string caption =
            std::string(kHeads[Idx(l)]) + std::to_string(personal_[Idx(l)].Count()) + "] ";
        // The comparison stops being evaluated once a change is found, but every caption is still
        // reassigned on the next line.
        changed = changed || caption != captions_[Idx(l)];
        captions_[Idx(l)] = std::move(caption);
    }
    return changed;
}

void ListsModel::UpdateListNbs() {
    // RefreshCaptions runs first, so it always executes. OR-ing with the old flag keeps a caption
    // change that has not been announced yet from being lost.
    captionsChanged_ = RefreshCaptions() || captionsChanged_;
    Announce();
}

bool ListsModel::Holds(PersonalList l, std::string_view s) const {
    return personal_[Idx(l)].Contains(s);
}

// Adds the box text unless it is empty or already present, and returns whether it was added. An
// empty box still refreshes the captions and announces; text already present returns at once, with
// neither.
bool ListsModel::AddFromTextBox(PersonalList target, std::string_view boxText) {
    bool added = false;
    if (!boxText.empty()) {
        if (Holds(target, boxText)) return false;
        personal_[Idx(target)].Add(boxText);
        Edited(target);
        Mark(ListIdOf(target));
        added = true;
    }
    UpdateListNbs();
    return added;
}

bool ListsModel::AddFromRulePanel(RuleButton button, std::string_view boxText,
                                  std::string_view selectedText) {
    // Selected text in the message view takes precedence over the box text, and the button decides
    // the list. An entry already present is not added again.
    const std::string_view text = selectedText.empty() ? boxText : selectedText;
    const PersonalList target = RuleButtonTarget(button);
    bool added = false;
    if (!Holds(target, text)) {
        personal_[Idx(target)].Add(text);
        Edited(target);
        Mark(ListIdOf(target));
        added = true;
    }
    UpdateListNbs();
    return added;
}

// Joins a multi-line selection into one entry: CR is dropped and each LF becomes a blank, so
// "free\r\nmoney" becomes "free money". No duplicate check is made here.
bool ListsModel::AddSelection(PersonalList target, std::string_view selection) {
    if (selection.empty()) return false;
    std::string line;
    line.reserve(selection.size());
    for (char c : selection) {
        if (c == '\r') continue;
        line += (c == '\n') ? ' ' : c;
    }
    personal_[Idx(target)].Add(line);
    Edited(target);
    Mark(ListIdOf(target));
    UpdateListNbs();
    return true;
}

namespace {

// Valid selected indices, ascending, each once.
std::vector<std::size_t> CleanSelection(std::vector<std::size_t> selected, std::size_t count) {
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    // Indices at or past `count` are cut; for example, {5, 2, 2, 9} with count 6 becomes {2, 5}.
    selected.erase(std::lower_bound(selected.begin(), selected.end(), count), selected.end());
    return selected;
}

}  // namespace

void ListsModel::RemoveSelected(PersonalList list, const std::vector<std::size_t>& selected) {
    SortedStringList& entries = personal_[Idx(list)];
    const auto indices = CleanSelection(selected, entries.Count());
    // Deleting from the highest index down keeps the indices still to be removed valid; for
    // example, removing {1, 3} deletes 3 first, then 1.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) entries.Delete(*it);
    if (!indices.empty()) {
        Edited(list);
        Mark(ListIdOf(list));
    }
    UpdateListNbs();
}

// Moves the selected entries from `source` to `target`, skipping any entry the target already
// holds. It returns the new indices of the entries that stayed in `source`. When both lists are
// the same, nothing changes and the selection comes back as given, without cleaning.
std::vector<std::size_t> ListsModel::DropEntries(PersonalList source, PersonalList target,
                                                 const std::vector<std::size_t>& selected) {
    if (source == target) return selected;
    SortedStringList& from = personal_[Idx(source)];
    SortedStringList& to = personal_[Idx(target)];
    const auto indices = CleanSelection(selected, from.Count());
    std::vector<std::size_t> stayed;  // collected from the last to the first
    std::vector<std::size_t> moved;
    // Walking from the highest index keeps the lower indices valid while entries are deleted, and
    // it makes `moved` hold original source indices.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        // The entry is copied rather than referenced, because Delete removes it from `from`.
        const std::string entry = from[*it];
        if (Holds(target, entry)) {
            stayed.push_back(*it);
        } else {
            to.Add(entry);
            from.Delete(*it);
            moved.push_back(*it);
        }
    }
    if (!moved.empty()) {
        Edited(source);
        Edited(target);
        Mark(ListIdOf(source));
        Mark(ListIdOf(target));
    }
    UpdateListNbs();
    // Entries that stayed shift up by the number of moved entries above them.
    std::vector<std::size_t> result;
    // Take selection {1, 3, 5} where only 3 moves: `stayed` holds 5 then 1, and `moved` holds 3.
    // Entry 5 has one moved index below it and becomes 4, while 1 stays 1. Reading `stayed`
    // backwards gives ascending {1, 4}.
    for (auto it = stayed.rbegin(); it != stayed.rend(); ++it) {
        const auto above =
            std::count_if(moved.begin(), moved.end(), [&](std::size_t m) { return m < *it; });
        result.push_back(*it - static_cast<std::size_t>(above));
    }
    return result;
}

}  // namespace orvel
