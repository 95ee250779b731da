/*
 * Keeps a message's deletion mark and its entry's icon in step with the entry's check box.
 * Out-of-range rows and entries with no message are ignored, and each change reaches views through
 * the list's own notifications.
 */
#include "cycle/entry_marks.hpp"

namespace orvel {

void MarkFollowsCheckBox(MessageCenter& center, ListView view, std::size_t row) {
    ListModel* list = center.View(view);
    if (!list || row >= list->Count()) return;
    TTavMsg* m = center.MessageOf((*list)[row]);
    if (!m) return;
    m->CheckforDeletion = (*list)[row].checked;
    list->SetImage(row, center.analysis().MarkerIndex(*m));
}

void CheckBoxClicked(MessageCenter& center, ListView view, std::size_t row, bool checked) {
    ListModel* list = center.View(view);
    if (!list || row >= list->Count()) return;
    list->SetChecked(row, checked);
    MarkFollowsCheckBox(center, view, row);
}

void lvoutKeyUp(MessageCenter& center, ListView view) {
    const ListModel* list = center.View(view);
    if (!list) return;
    // Every row of the view is synced again, not only the rows whose box changed.
    for (std::size_t row = 0; row < list->Count(); ++row) MarkFollowsCheckBox(center, view, row);
}

}  // namespace orvel
