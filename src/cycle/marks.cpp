/*
 * Sets and clears the deletion and bounce marks of messages, both through the entries of the two
 * message-center lists and through the viewer. Every list command goes through MarkSelected, which
 * turns each selected row into its message by caption and passes a MarkChange to SetMarks.
 * SetBounce is the one place where a bounce mark gets or loses its template name and text. The
 * viewer's buttons find their message by its position in the global message list, then update the
 * matching entry through ShowMarksOf. The popup's template submenus are rebuilt on every call, and
 * bouncemenu rebuilds them again to map a chosen position back to a template.
 */
#include "cycle/marks.hpp"

#include "cycle/images.hpp"

namespace orvel {

Marks::Marks(MessageCenter& center, TemplatesPort& templates, Prompt& prompt)
    : center_(center), templates_(templates), prompt_(prompt) {}

ListModel* Marks::CurrentView(bool warn) {
    ListModel* view = center_.View(center_.currentView);
    // Without a current list view (ListView::None), View yields null. The prompt appears only when
    // the caller asks for it, so the unmark command gives no warning.
    if (!view && warn) prompt_.Message("Select Message first!");
    return view;
}

void Marks::SetMarks(ListModel& view, std::size_t row, TTavMsg& m, const MarkChange& change) {
    if (change.deletion) {
        m.CheckforDeletion = *change.deletion;
        view.SetChecked(row, m.CheckforDeletion);
    }
    // The icon is set after both marks have changed, so MarkerIndex sees the final pair; it is
    // refreshed even when the change sets neither mark.
    if (change.bounce) SetBounce(m, *change.bounce, change.kind);
    view.SetImage(row, center_.analysis().MarkerIndex(m));
}

void Marks::SetBounce(TTavMsg& m, bool bounce, TemplateKind kind) {
    m.Checkforbounce = bounce;
    // A bounce mark copies the current template's name and text into the message when it is
    // marked, so a later change of the current template does not reach messages already marked.
    if (bounce) {
        m.Bouncecategory = templates_.CurrentName(kind);
        m.Bouncelines = templates_.CurrentText(kind);
    } else {
        m.Bouncecategory.clear();
        m.Bouncelines.clear();
    }
}

void Marks::MarkSelected(const RowSelection& selected, bool warn, const MarkChange& change) {
    ListModel* view = CurrentView(warn);
    if (!view) return;
    // Rows whose caption leads to no message in the global list are passed over without a prompt.
    for (std::size_t row : ValidSelection(selected, view->Count()))
        if (TTavMsg* m = center_.MessageOf((*view)[row])) SetMarks(*view, row, *m, change);
}

void Marks::MarkAll(const MarkChange& change) {
    const ListModel* view = CurrentView(false);
    // With no current view the selection is empty, and MarkSelected, asked to warn, shows the
    // prompt and returns; with three entries the selection is {0, 1, 2}.
    RowSelection all(view ? view->Count() : 0);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    MarkSelected(all, true, change);
}

void Marks::Deleteall1Click(const RowSelection& selected) {
    MarkSelected(selected, true, {.deletion = true});
}

void Marks::Unmarkall1Click(const RowSelection& selected) {
    MarkSelected(selected, false, {.deletion = false});
}

void Marks::Bouncedefault1Click(const RowSelection& selected) {
    MarkSelected(selected, true, {.bounce = true});
}

void Marks::UnBounceselected1Click(const RowSelection& selected) {
    MarkSelected(selected, true, {.bounce = false});
}

void Marks::tlbtnDelBncClick(const RowSelection& selected) {
    MarkSelected(selected, true, {.deletion = true, .bounce = true});
}

void Marks::tlbtnunbundClick(const RowSelection& selected) {
    MarkSelected(selected, true, {.deletion = false, .bounce = false});
}

void Marks::BounceAll() { MarkAll({.bounce = true}); }

void Marks::UnbounceAll() { MarkAll({.bounce = false}); }

TemplateMenus Marks::popmnlvinoutPopup(bool messageCenterShown) const {
    TemplateMenus menus;
    // Without a current list view the menus come back with built false and no items, which also
    // makes bouncemenu return before it chooses a template.
    if (center_.currentView == ListView::None) return menus;
    menus.built = true;
    menus.viewMessageVisible = messageCenterShown;
    auto fill = [&](TemplateKind kind, TemplateMenu& menu) {
        const StringList names = templates_.Names(kind);
        const std::string current = templates_.CurrentName(kind);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Position counts only the items added so far, while selectorIndex is the place among
            // all names: for names {"Spam", "", "Fraud"}, "Fraud" gets position 1 and
            // selectorIndex 2. Every item equal to the current name is checked.
            if (names[i].empty()) continue;
            TemplateMenu::Item item;
            item.caption = names[i];
            item.position = static_cast<int>(menu.items.size());
            item.selectorIndex = static_cast<int>(i);
            item.checked = names[i] == current;
            menu.items.push_back(item);
        }
    };
    fill(TemplateKind::Rejection, menus.reject);
    fill(TemplateKind::Heavy, menus.heavy);
    fill(TemplateKind::Complaint, menus.complaint);
    return menus;
}

void Marks::bouncemenu(TemplateKind kind, int position, const RowSelection& selected) {
    // The submenus are rebuilt here rather than kept, so the position is read against the names as
    // they are now; a position outside the rebuilt submenu changes nothing.
    const TemplateMenus menus = popmnlvinoutPopup(false);
    const TemplateMenu& menu = kind == TemplateKind::Rejection ? menus.reject
                               : kind == TemplateKind::Heavy   ? menus.heavy
                                                               : menus.complaint;
    if (position < 0 || static_cast<std::size_t>(position) >= menu.items.size()) return;
    // The submenu skips empty names, so an item's position and its place in
    // the selector may differ: the selector gets the place of the chosen name.
    const TemplateMenu::Item& item = menu.items[static_cast<std::size_t>(position)];
    templates_.Choose(kind, item.caption, item.selectorIndex);
    // No warning is needed here: without a current view the submenu is empty and the position
    // check above has already returned.
    MarkSelected(selected, false, {.bounce = true, .kind = kind});
}

void Marks::ShowMarksOf(int index, const TTavMsg& m, bool withCheck) {
    const std::string caption = std::to_string(index);
    // Filtered Mail is searched before the spam list, and only the first entry whose caption is
    // the index is updated; a message with no entry changes nothing.
    for (ListModel* view : {&center_.lvin, &center_.lvout}) {
        const int at = view->FindCaption(caption);
        if (at < 0) continue;
        const auto row = static_cast<std::size_t>(at);
        if (withCheck) view->SetChecked(row, m.CheckforDeletion);
        view->SetImage(row, center_.analysis().MarkerIndex(m));
        return;
    }
}

ViewerButton MarkerButton(bool deletion, bool bounce) {
    if (deletion) return bounce ? ViewerButton::DnB : ViewerButton::DnoB;
    return bounce ? ViewerButton::BnoD : ViewerButton::NoDB;
}

std::string BounceCaption(bool bounce) { return bounce ? "Bounced" : "Safe"; }

int BounceImage(bool bounce) { return bounce ? kImageBounced : kImageSafe; }

ViewerMarkState Marks::tbtnviewdelClick(int viewerIndex, ViewerButton button) {
    ViewerMarkState state;
    // An index outside the global list returns the state with done false and touches no message.
    if (viewerIndex < 0 || static_cast<std::size_t>(viewerIndex) >= center_.Count()) return state;
    TTavMsg& m = *center_.Entry(static_cast<std::size_t>(viewerIndex)).message;
    // A bounce mark takes the current rejection template, as the list
    // commands' marks do: a bouncer is never sent without subject and text.
    switch (button) {
        case ViewerButton::DnoB:
            m.CheckforDeletion = true;
            SetBounce(m, false, TemplateKind::Rejection);
            break;
        case ViewerButton::DnB:
            m.CheckforDeletion = true;
            SetBounce(m, true, TemplateKind::Rejection);
            break;
        case ViewerButton::BnoD:
            m.CheckforDeletion = false;
            SetBounce(m, true, TemplateKind::Rejection);
            break;
        case ViewerButton::NoDB:
            m.CheckforDeletion = false;
            SetBounce(m, false, TemplateKind::Rejection);
            break;
        case ViewerButton::ReasonPanel:
            // The verdict panel only flips the deletion mark; the bounce mark and its template
            // stay as they were.
            m.CheckforDeletion = !m.CheckforDeletion;
            break;
    }
    state.done = true;
    state.deletion = m.CheckforDeletion;
    state.bounce = m.Checkforbounce;
    state.panelRed = m.CheckforDeletion;
    state.downButton = MarkerButton(m.CheckforDeletion, m.Checkforbounce);
    ShowMarksOf(viewerIndex, m, true);
    return state;
}

ViewerMarkState Marks::tlbtnbounceClick(int viewerIndex) {
    ViewerMarkState state;
    if (viewerIndex < 0 || static_cast<std::size_t>(viewerIndex) >= center_.Count()) return state;
    TTavMsg& m = *center_.Entry(static_cast<std::size_t>(viewerIndex)).message;
    // Only the bounce mark changes, so ShowMarksOf leaves the entry's check box alone and updates
    // just its icon.
    SetBounce(m, !m.Checkforbounce, TemplateKind::Rejection);
    state.done = true;
    state.deletion = m.CheckforDeletion;
    state.bounce = m.Checkforbounce;
    state.panelRed = m.CheckforDeletion;
    state.downButton = MarkerButton(m.CheckforDeletion, m.Checkforbounce);
    state.bounceCaption = BounceCaption(m.Checkforbounce);
    state.bounceImage = BounceImage(m.Checkforbounce);
    ShowMarksOf(viewerIndex, m, false);
    return state;
}

void Marks::lvoutDragDrop(ListView source, ListView target, const RowSelection& selected) {
    ListModel* from = center_.View(source);
    ListModel* to = center_.View(target);
    // Dropped where it came from: the user changed their mind, not the verdict.
    if (!from || !to || from == to) return;
    // The list says what the message is: whatever the mark was before (a
    // viewer button, an earlier drag), a message moved to the spam is marked
    // for deletion and one moved to the filtered mail is not.
    const bool deletion = target == ListView::Out;
    center_.listFilling = true;
    const RowSelection rows = ValidSelection(selected, from->Count());
    // The selection is walked from its end. With ascending rows {1, 3}, row 3 is removed before
    // row 1, so row 1 is still where the selection says; front to back, removing row 1 would first
    // shift row 3 to position 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        ListRow moved = (*from)[*it];
        from->Remove(*it);
        // An entry whose caption leads to no message still moves, but keeps its old check box and
        // icon.
        if (TTavMsg* m = center_.MessageOf(moved)) {
            m->CheckforDeletion = deletion;
            moved.checked = deletion;
            moved.image = center_.analysis().MarkerIndex(*m);
        }
        to->Append(std::move(moved));
    }
    center_.listFilling = false;
}

}  // namespace orvel
