// The personal rule lists, the topic dictionaries and the reference lists.
//
// `ListsModel` owns every word list the analysis and the verdict read and the
// "List Center" edits: the four personal lists (forbidden, protected,
// override-forbid, override-protect), the six built-in topic dictionaries, the
// referenced-spammers list and the newsletter list. It loads them at start,
// saves the personal lists at exit, and carries the editing operations of the
// list windows, so the windows only show the model and forward clicks.
//
// Orders the readers rely on:
// - Personal lists: case-blind sorted (CompareNoCase), duplicates KEPT, equal
//   entries in the order they were added. "From the last to the first" walks
//   go from index Count()-1 down to 0 of this order.
// - Topic dictionaries: case-blind sorted without duplicates, except Adult
//   after CompleteAllLists(): unsorted, duplicates kept.
// - Referenced spammers: case-blind sorted without duplicates.
// - Newsletters: file order, duplicates kept.
// Entries are stored exactly as written (bytes, blanks included); an empty
// entry can occur and matches nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/observer_slot.hpp"
#include "common/sorted_list.hpp"
#include "common/text.hpp"
#include "lists/list_file.hpp"
#include "lists/resources.hpp"

namespace orvel {

class Prompt;

enum class PersonalList { Forbidden = 0, Protected = 1, Overbid = 2, Overtect = 3 };
inline constexpr std::array<PersonalList, 4> kPersonalLists = {
    PersonalList::Forbidden, PersonalList::Protected, PersonalList::Overbid,
    PersonalList::Overtect};

// In the order the dictionaries are created at start.
enum class Topic { Adult = 0, Internet = 1, Health = 2, Bargains = 3, Finance = 4, Junk = 5 };
inline constexpr std::array<Topic, 6> kTopics = {Topic::Adult,    Topic::Internet, Topic::Health,
                                                 Topic::Bargains, Topic::Finance,  Topic::Junk};

// Every list the model keeps, as its observer names it.
enum class ListId {
    Forbidden,
    Protected,
    Overbid,
    Overtect,
    AdultDictionary,
    InternetDictionary,
    HealthDictionary,
    BargainsDictionary,
    FinanceDictionary,
    JunkDictionary,
    Spammers,
    Newsletters,
};
inline constexpr std::size_t kListIdCount = 12;
constexpr ListId ListIdOf(PersonalList l) { return static_cast<ListId>(static_cast<int>(l)); }
constexpr ListId ListIdOf(Topic t) {
    return static_cast<ListId>(static_cast<int>(ListId::AdultDictionary) + static_cast<int>(t));
}

// Told after the model changed, once per call for each list the call
// changed (a drop changes two) and never for a call that changed nothing.
class ListsObserver {
  public:
    virtual ~ListsObserver() = default;
    // The entries of `list` changed: added, removed, replaced, loaded,
    // merged or expanded. A bound list box reads the list again.
    virtual void ListChanged(ListId list) = 0;
    // The text of at least one counter caption changed (CounterCaption).
    virtual void CountersChanged() = 0;
};

// Built-in resource name of a topic's dictionary: "DICTAD", "DictIT", "DictHZ",
// "DictBG", "DictFN", "DictJK".
std::string_view TopicResourceName(Topic t);
// File name of a personal list: "Forbidden.orvel", "Protected.orvel",
// "Overbid.orvel", "Overtect.orvel".
std::string_view PersonalListFileName(PersonalList l);

inline constexpr std::string_view kAddBidFile = "AddBid.orvel";
inline constexpr std::string_view kAddTectFile = "AddTect.orvel";
inline constexpr std::string_view kSpammersFile = "spammers.orvel";
inline constexpr std::string_view kNewslettersFile = "newsletters.orvel";

// What a start-up load does with the merge files "AddBid.orvel" and "AddTect.orvel".
enum class MergeFiles {
    // orvel: the entries are merged, the list file is written at once, and
    // only then is the merge file deleted, so no moment exists in which the
    // entries are in neither file.
    Consume,
    // Commands that never save the lists: the entries are merged in memory
    // and the merge files stay for the program.
    Keep,
};

// The load failure message: two lines separated by a carriage return.
inline constexpr std::string_view kLoadFailureMessage =
    "Can't load thesaurus! Can't work!\rPlease reinstall Brennix' Orvel Guard!";

// Initial texts of the edit boxes of the "List Center" and of the
// "Set More Rules" panel.
inline constexpr std::string_view kListCenterBoxText =
    "Enter text here. Advice: expressions should not be too long. Singular rather than "
    "plural. More advice on our web site...";
inline constexpr std::string_view kRuleSubjectBoxText = "Edit in part if necessary";
inline constexpr std::string_view kRuleSenderBoxText = "Should be name or email, not both";
inline constexpr std::string_view kRuleServerBoxText = "@example.com";

// Initial content of each personal list (what stays when its file cannot be read).
const StringList& DefaultEntries(PersonalList l);

// The buttons of the "Set More Rules" panel.
enum class RuleButton {
    ForbidInHeaders,   // subject box -> forbidden
    Ban,               // subject box -> override-forbid
    ForbidSender,      // sender box -> override-forbid
    ForbidServer,      // server box -> override-forbid
    ProtectInHeaders,  // subject box -> protected
    Over,              // subject box -> override-protect
    ProtectSender,     // sender box -> override-protect
    ProtectServer,     // server box -> override-protect
};
PersonalList RuleButtonTarget(RuleButton b);

// Expands an Adult dictionary in place with its punctuation, line-break and
// quote variants (see CompleteAllLists). Exposed for tests and tools.
void ExpandAdultDictionary(StringList& dict);

class ListsModel {
  public:
    // Personal lists hold their defaults; dictionaries and reference lists are empty.
    ListsModel();

    // ---- Loading and saving ------------------------------------------------

    // The start-up load. Every file and dictionary is read on its own, in
    // this order, so one that cannot be read costs only its own list:
    //  1. the four personal list files replace the lists' contents;
    //  2. "AddBid.orvel" / "AddTect.orvel", when present, are merged into the
    //     override-forbid / override-protect list (see MergeFiles); a merge
    //     file that cannot be read, or whose list could not be read, stays
    //     for the next start;
    //  3. dictionaries Adult, Internet, Health, Bargains, Finance from `resources`;
    //  4. "spammers.orvel", then "newsletters.orvel";
    //  5. the Junk dictionary.
    // When anything of 1, 3, 4 or 5 failed, shows kLoadFailureMessage through
    // `prompt` once and returns false; a list that was not read keeps its
    // initial content. `folder` ends with "/" (normally GetAppPath()).
    bool LoadAtStart(const std::string& folder, Prompt& prompt,
                     MergeFiles merge = MergeFiles::Consume,
                     const ResourceSet& resources = EmbeddedResources());

    // What the last LoadAtStart could not read, one text per file or
    // resource, with the reason ("/p/Forbidden.orvel: permission denied").
    const StringList& LoadProblems() const { return loadProblems_; }

    // True when the list's file exists but could not be read at start: the
    // list shows its initial entries, and SaveAtExit leaves the user's file
    // alone unless the list has been changed since.
    bool HeldBack(PersonalList l) const { return heldBack_[Idx(l)]; }

    // Writes the four personal lists, forbidden, protected, override-forbid,
    // override-protect, each in its list order, leaving out the held-back
    // ones. A file that cannot be written does not stop the others; the
    // first one's path goes to `failedPath`, and the result is false. Once
    // every list is written, the merge files a MergeFiles::Keep load merged
    // are deleted (when they still hold what was merged).
    bool SaveAtExit(const std::string& folder, std::string* failedPath = nullptr);

    // Expands the Adult dictionary (called once, later in start-up).
    void CompleteAllLists();

    // Unscrambles one built-in dictionary into `target` (case-blind sorted,
    // duplicates ignored). False when the resource does not exist.
    static bool LoadListFromResource(std::string_view name, SortedStringList& target,
                                     const ResourceSet& resources = EmbeddedResources());

    // ---- Read access (analysis, verdict, viewer) ----------------------------

    const StringList& Entries(PersonalList l) const { return personal_[Idx(l)].Lines(); }
    const StringList& Forbidden() const { return Entries(PersonalList::Forbidden); }
    const StringList& Protected() const { return Entries(PersonalList::Protected); }
    const StringList& Overbid() const { return Entries(PersonalList::Overbid); }
    const StringList& Overtect() const { return Entries(PersonalList::Overtect); }
    const StringList& Dictionary(Topic t) const { return dictionaries_[static_cast<int>(t)]; }
    const StringList& Spammers() const { return spammers_; }
    const StringList& Newsletters() const { return newsletters_; }

    // Goes up by one at every change of any list: readers that precompute
    // matchers over the lists rebuild them when it moves.
    std::uint64_t Revision() const { return revision_; }

    // ---- Counters ("List Center" group captions) ----------------------------

    // The caption of a list's group box: its design caption (" Current FORBIDDEN
    // words ", ...) until the first UpdateListNbs(), then " Current FORBIDDEN [n] ",
    // " Current PROTECTED [n] ", " OVERRIDE Forbid [n] ", " OVERRIDE Protect [n] ".
    const std::string& CounterCaption(PersonalList l) const { return captions_[Idx(l)]; }
    // Refreshes the four captions (updatelistnbs); the observer hears of it
    // when a caption's text changed.
    void UpdateListNbs();

    // The observer of every change; null to stop. Not owned.
    void SetObserver(ListsObserver* observer) { observer_.Set(observer); }

    // ---- Editing ----------------------------------------------------------

    // "List Center" text box buttons: an empty text only refreshes the counters;
    // otherwise the text is added when the list has no entry equal to it without
    // regard to case. True when added.
    bool AddFromTextBox(PersonalList target, std::string_view boxText);

    // "Set More Rules" buttons: the selected part of the box when there is one,
    // else the whole box text (an empty text included), added when the target
    // list lacks it (case-blind). Counters refreshed. True when added.
    bool AddFromRulePanel(RuleButton button, std::string_view boxText,
                          std::string_view selectedText = {});

    // Selection popup of the message texts: nothing when `selection` is empty;
    // else made one line (LF -> blank, CR dropped) and added even when already
    // listed. True when added.
    bool AddSelection(PersonalList target, std::string_view selection);

    // Delete key / "Delete Selection": removes the entries at the selected
    // indices (out-of-range and repeated indices are ignored). Counters always
    // refreshed.
    void RemoveSelected(PersonalList list, const std::vector<std::size_t>& selected);

    // Drag and drop of the selected entries of `source` onto `target`: each
    // (from the last to the first) that `target` lacks (case-blind) moves over;
    // the others stay. Returns the indices, in `source` after the move, of the
    // entries that stayed: the selection the source list box keeps. A drop on
    // the source list itself changes nothing and returns `selected`.
    std::vector<std::size_t> DropEntries(PersonalList source, PersonalList target,
                                         const std::vector<std::size_t>& selected);

    // Replaces a list's content (tests, imports). Does not refresh the counters.
    void SetEntries(PersonalList l, const StringList& entries);

  private:
    // A merge file merged in memory only, as it was read.
    struct PendingMerge {
        std::string path;
        std::string bytes;
    };

    static int Idx(PersonalList l) { return static_cast<int>(l); }
    void Touch() { ++revision_; }
    // A change of a personal list: it will be saved, even when held back.
    void Edited(PersonalList l);
    // Notes that `list` changed in this call; Announce tells the observer.
    void Mark(ListId list) { changed_[static_cast<std::size_t>(list)] = true; }
    // Replaces `target` with `value`, marking `list` when they differ.
    void Replace(StringList& target, StringList value, ListId list);
    // Tells the observer what the call changed, each list once, then the
    // captions; every public operation that changes the model ends with it.
    void Announce();
    // Recomputes the captions; true when a caption's text changed.
    bool RefreshCaptions();
    void Fill(PersonalList l, const StringList& entries);
    bool Holds(PersonalList l, std::string_view s) const;
    bool ReadList(const std::string& folder, std::string_view name, StringList& out,
                  bool* heldBack = nullptr);
    void MergeFile(const std::string& folder, std::string_view name, PersonalList target,
                   MergeFiles mode);
    void DeletePendingMerges();

    std::array<SortedStringList, 4> personal_;
    std::array<StringList, 6> dictionaries_;
    StringList spammers_;
    StringList newsletters_;
    std::array<std::string, 4> captions_;
    ObserverSlot<ListsObserver> observer_;
    std::array<bool, kListIdCount> changed_{};
    bool captionsChanged_ = false;
    std::uint64_t revision_ = 0;
    std::array<bool, 4> heldBack_{};
    StringList loadProblems_;
    std::vector<PendingMerge> pendingMerges_;
};

}  // namespace orvel
