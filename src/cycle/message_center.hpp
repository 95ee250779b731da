// The message center: the global message list of the current check, the two
// lists "Filtered Mail" (lvin) and "Unauthorized Mail (Spam)" (lvout), the
// interactive window's list, and the verdict handling that files each
// analysed message as an entry.
//
// An entry's caption is the position of its message in the global message
// list: the only link from an entry to its message.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cycle/cycle_options.hpp"
#include "cycle/cycle_ports.hpp"
#include "cycle/desktop_views.hpp"
#include "cycle/list_model.hpp"
#include "cycle/progress_kind.hpp"
#include "mail/tav_msg.hpp"
#include "platform/prompt.hpp"

namespace orvel {

// One entry of the global message list: the account list and its message.
struct GlobalEntry {
    TTavMsgList* list = nullptr;
    TTavMsg* message = nullptr;
};

// The list the user last selected in or whose header they last clicked.
enum class ListView { None, In, Out };

class MessageCenter {
  public:
    MessageCenter(const config::Options& options, AnalysisPort& analysis, AccountsPort& accounts,
                  Prompt& prompt, const CycleViews& views);

    ListModel lvin;      // "Filtered Mail"
    ListModel lvout;     // "Unauthorized Mail (Spam)"
    ListModel interact;  // the interactive window's LVinteract
    ListView currentView = ListView::None;
    bool listFilling = false;
    // The interactive window's "Delete all the messages I haven't asked you to
    // keep"; starts from the stored setting.
    bool deleteUnticked = true;
    std::string inHeader;  // the headers of the two lists
    std::string outHeader;

    // Shows a progress text of a kind (bound by the check cycle).
    std::function<void(const std::string&, ProgressKind)> progress;

    // The global message list.
    std::size_t Count() const { return global_.size(); }
    bool Empty() const { return global_.empty(); }
    const GlobalEntry& Entry(std::size_t i) const { return global_[i]; }
    std::size_t Append(TTavMsgList* list, TTavMsg* message);
    // Releases the entries (not the messages, which belong to their account lists).
    void ClearallMsgLists();
    // Makes the entry at `index` current; returns its message or null.
    TTavMsg* MutterGetItem(int index);
    TTavMsg* Current() const;
    int CurrentIndex() const { return current_; }
    // The message of an entry, found through its caption; null when none.
    TTavMsg* MessageOf(const ListRow& row) const;
    TTavMsg* MessageOfCaption(const std::string& caption) const;
    ListModel* View(ListView v);

    // Files the message at `index` as an entry: the entry is added whole
    // (and the interactive list's, when it asks about it) before the
    // unsubscribe questions let window events run.
    void Doendoperation(int index);
    // Header texts, balloon, and the main commands enabled again.
    void Updateheaders();
    // "Unauthorized: n message(s)" and "Legitimate: n message(s)", during a check.
    void CountHeaders();
    // Applies the interactive window's ticks when it is hidden.
    void FormHide();
    // Empties both message-center lists.
    void ClearLists();

    AnalysisPort& analysis() { return analysis_; }

  private:
    const config::Options& options_;
    AnalysisPort& analysis_;
    AccountsPort& accounts_;
    Prompt& prompt_;
    CycleViews views_;
    std::vector<GlobalEntry> global_;
    int current_ = -1;

    void Unsubscribe(const TTavMsg& m);
    // The entry of a filed message, complete.
    ListRow EntryRow(int index, const TTavMsg& m, const std::string& comment);
};

}  // namespace orvel
