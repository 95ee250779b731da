/*
 * Holds the global message list of a check and files each analysed message as an entry in one of
 * the two message-center lists, adding a question row to the interactive list when the message is
 * doubtful. Append gives each message its position, and that position, written as the entry's
 * caption, is how MessageOf and the other lookups find the message again. Doendoperation asks the
 * analysis for the verdict, builds the entry through EntryRow and only then runs Unsubscribe,
 * whose questions come after the entries are complete. Updateheaders closes a check with header
 * texts and a tray balloon, and FormHide applies the interactive window's ticks.
 */
#include "cycle/message_center.hpp"

#include "common/integer.hpp"
#include "mail/links.hpp"

namespace orvel {

namespace {

std::string Plural(std::size_t n, const std::string& one, const std::string& many) {
    // Fewer than two takes the singular form, zero included: 0 gives "0 unauthorized message -".
    return n < 2 ? one : many;
}

}  // namespace

MessageCenter::MessageCenter(const config::Options& options, AnalysisPort& analysis,
                             AccountsPort& accounts, Prompt& prompt, const CycleViews& views)
    : options_(options), analysis_(analysis), accounts_(accounts), prompt_(prompt), views_(views) {
    // Only the starting value comes from the setting; FormHide reads the member as it stands when
    // it runs.
    deleteUnticked = options.settings.delete_unticked_interactive;
}

std::size_t MessageCenter::Append(TTavMsgList* list, TTavMsg* message) {
    global_.push_back({list, message});
    // The returned position becomes the entry's caption: the third message appended gets 2.
    return global_.size() - 1;
}

void MessageCenter::ClearallMsgLists() {
    global_.clear();
    // Resetting current_ keeps Current from returning a message of the released list.
    current_ = -1;
}

TTavMsg* MessageCenter::MutterGetItem(int index) {
    // An index outside the list returns null and leaves the current entry as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= global_.size()) return nullptr;
    current_ = index;
    return global_[static_cast<std::size_t>(index)].message;
}

TTavMsg* MessageCenter::Current() const {
    if (current_ < 0 || static_cast<std::size_t>(current_) >= global_.size()) return nullptr;
    return global_[static_cast<std::size_t>(current_)].message;
}

TTavMsg* MessageCenter::MessageOf(const ListRow& row) const {
    return MessageOfCaption(row.caption);
}

TTavMsg* MessageCenter::MessageOfCaption(const std::string& caption) const {
    const std::optional<std::size_t> index = ParseInteger<std::size_t>(caption, {.minus = false});
    if (!index || *index >= global_.size()) return nullptr;
    return global_[*index].message;
}

ListModel* MessageCenter::View(ListView v) {
    if (v == ListView::In) return &lvin;
    if (v == ListView::Out) return &lvout;
    return nullptr;
}

void MessageCenter::ClearLists() {
    lvin.Clear();
    lvout.Clear();
}

ListRow MessageCenter::EntryRow(int index, const TTavMsg& m, const std::string& comment) {
    ListRow row;
    row.checked = m.CheckforDeletion;
    row.caption = std::to_string(index);
    row.image = analysis_.MarkerIndex(m);
    row.subItems = {m.AccountAddress,
                    comment,
                    m.Subject,
                    m.From,
                    std::to_string(CountRecipients(m.SendTo)),
                    std::to_string(CountRecipients(m.CC)),
                    std::to_string(SizeInKB(m.Size)),
                    analysis_.ShortDate(m.Date),
                    std::to_string(m.Attachments.Count()) + " Attach."};
    // The analysis judges the message once, so every attachment column carries the same word: two
    // attachments on a message judged dangerous end the row with "2 Attach.", "Virus?", "Virus?".
    const std::string word = analysis_.HasDangerousAttachment(m) ? "Virus?" : "A";
    for (std::size_t i = 0; i < m.Attachments.Count(); ++i) row.subItems.push_back(word);
    return row;
}

void MessageCenter::Doendoperation(int index) {
    TTavMsg* m = MutterGetItem(index);
    // An index outside the global list files nothing and reports no progress.
    if (!m) return;
    // Steps 1 to 10: the final score, the deletion mark and the target list.
    const VerdictResult verdict = analysis_.Verdict(*m);
    m->WhichListView = verdict.filtered;
    // A filtered verdict goes to Filtered Mail (lvin) and any other verdict to the spam list
    // (lvout); WhichListView keeps the same flag on the message.
    ListModel& target = verdict.filtered ? lvin : lvout;

    listFilling = true;
    target.Append(EntryRow(index, *m, verdict.comment));
    if (options_.IsOptionChecked("Please ask me")) {
        // A message is asked about when it scored 30 or more yet is not marked for deletion (for
        // example 45 and unmarked), or when it is marked but its subject is a known newsletter and
        // the reason carries neither the OVERBID nor the referenced-spammer marker.
        const bool doubtful = m->Percentage >= 30 && !m->CheckforDeletion;
        const bool newsletter = m->CheckforDeletion && analysis_.IsKnownNewsletter(m->Subject) &&
                                m->Reason.find("OVERBID") == std::string::npos &&
                                m->Reason.find("|Ref. spammer|") == std::string::npos;
        if (doubtful || newsletter) {
            ListRow ask;
            ask.caption = m->Subject;
            // FormHide reads this order back: sub-item 0 is the sender it protects, and sub-item 2
            // is the index it resolves to a message.
            ask.subItems = {m->From, m->Reason, std::to_string(index)};
            interact.Append(std::move(ask));
        }
    }
    listFilling = false;

    // The questions let window events run: the entries are complete and
    // announced by now, whatever the user does with them meanwhile.
    Unsubscribe(*m);

    // Progress is reported only when the check cycle has bound the callback.
    if (progress) {
        progress("Account " + accounts_.Shown().fullAddress + " checked...",
                 ProgressKind::Progress);
        progress(std::to_string(lvin.Count()) + " message(s) kept & " +
                     std::to_string(lvout.Count()) + " message(s) discarded",
                 ProgressKind::AccountStats);
    }
}

void MessageCenter::Unsubscribe(const TTavMsg& m) {
    const config::BouncingValues& b = options_.bouncing;
    // No question is asked unless both unsubscribe options are set, the message is marked for
    // deletion and it has at least one unsubscribe string.
    if (!b.automatic_unsubscribing || !b.unsubscribing_with_permission) return;
    if (!m.CheckforDeletion || m.Unsubstrings.Empty()) return;
    // The user is asked about, and only ever taken to, what the message
    // wrote: the normalised form the analysis compares may point elsewhere.
    for (const std::string& link : WrittenUnsubscribeLinks(m)) {
        // A yes opens a page only when UrlToOpen yields a URL for the written link.
        if (prompt_.AskYesNo("Unsubscribe with following link?\r" + link))
            if (const std::optional<std::string> url = UrlToOpen(link))
                views_.services.OpenUrl(*url);
        // The account address goes to the clipboard once for each link, whatever the answer.
        if (b.auto_copy_to_clipboard) views_.services.SetClipboard(accounts_.Shown().fullAddress);
    }
}

void MessageCenter::CountHeaders() {
    outHeader = "Unauthorized: " + std::to_string(lvout.Count()) + " message(s)";
    inHeader = "Legitimate: " + std::to_string(lvin.Count()) + " message(s)";
}

void MessageCenter::Updateheaders() {
    views_.tray.ShowBalloon({}, {}, 3000);
    views_.status.SetBusyCursor(false);
    const std::size_t out = lvout.Count();
    const std::size_t in = lvin.Count();
    outHeader = "- OutBox: " + std::to_string(out) + " unauthorized " +
                Plural(out, "message -", "messages -");
    inHeader =
        "- InBox: " + std::to_string(in) + " legitimate " + Plural(in, "message -", "messages -");
    std::string title, text;
    // Text and title stay empty unless a list holds entries and the global list is not empty; in
    // that case the second balloon also gets empty strings.
    if ((out > 0 || in > 0) && !global_.empty()) {
        text = std::to_string(global_.size()) +
               " message(s) retrieved.\rUnauthorized: " + std::to_string(out) +
               " - Legitimate: " + std::to_string(in) + "\rbrought to you by Brennix' Orvel \r" +
               (options_.bouncing.incremental_delivery ? "(Incremental delivery)"
                                                       : "(Complete delivery)");
        const int method = options_.bouncing.all_or_selected;
        // For the two simultaneous delivery methods the title names the profile; for any other it
        // names the shown account's address.
        title = (method == config::kAllSimultaneously || method == config::kSelectedSimultaneously)
                    ? "Profile: " + accounts_.ProfileName()
                    : accounts_.Shown().fullAddress;
    }
    views_.tray.ShowBalloon(title, text, 3000);
    views_.status.SetCommandsEnabled(true);
}

void MessageCenter::FormHide() {
    bool marked = false;
    for (const ListRow& row : interact) {
        if (row.checked) {
            // A ticked row protects its sender (the From copied at sub-item 0); an unticked row is
            // marked for deletion only while deleteUnticked is set.
            analysis_.ProtectSender(row.SubItem(0));
        } else if (deleteUnticked) {
            if (TTavMsg* m = MessageOfCaption(row.SubItem(2))) {
                m->CheckforDeletion = true;
                marked = true;
            }
        }
    }
    // The spam list's icons are redrawn only when a deletion mark was added; ticks alone change no
    // icon.
    if (!marked) return;
    for (std::size_t i = 0; i < lvout.Count(); ++i)
        if (const TTavMsg* m = MessageOf(lvout[i])) lvout.SetImage(i, analysis_.MarkerIndex(*m));
}

}  // namespace orvel
