#include "cycle/marks.hpp"

namespace orvel {

Marks::Marks(MessageCenter& center, TemplatesPort& templates, Prompt& prompt)
    : center_(center), templates_(templates), prompt_(prompt) {}

ListModel* Marks::CurrentView(bool warn) {
    ListModel* view = center_.View(center_.currentView);
    if (!view && warn) prompt_.Message("Select Message first!");
    return view;
}

template <class F>
void Marks::ForSelected(ListModel& view, F f) {
    for (ListRow& row : view) {
        if (!row.selected) continue;
        if (TTavMsg* m = center_.MessageOf(row)) f(row, *m);
    }
}

void Marks::SetDeletion(ListRow& row, TTavMsg& m, bool on) {
    m.CheckforDeletion = on;
    row.checked = on;
    row.image = center_.analysis().MarkerIndex(m);
}

void Marks::SetBounce(ListRow& row, TTavMsg& m, bool on, TemplateKind kind) {
    m.Checkforbounce = on;
    if (on) {
        m.Bouncecategory = templates_.CurrentName(kind);
        m.Bouncelines = templates_.CurrentText(kind);
    } else {
        m.Bouncecategory.clear();
        m.Bouncelines.clear();
    }
    row.image = center_.analysis().MarkerIndex(m);
}

void Marks::Deleteall1Click() {
    if (ListModel* v = CurrentView(true))
        ForSelected(*v, [&](ListRow& r, TTavMsg& m) { SetDeletion(r, m, true); });
}

void Marks::Unmarkall1Click() {
    if (ListModel* v = CurrentView(false))
        ForSelected(*v, [&](ListRow& r, TTavMsg& m) { SetDeletion(r, m, false); });
}

void Marks::Bouncedefault1Click() {
    if (ListModel* v = CurrentView(true))
        ForSelected(
            *v, [&](ListRow& r, TTavMsg& m) { SetBounce(r, m, true, TemplateKind::Rejection); });
}

void Marks::UnBounceselected1Click() {
    if (ListModel* v = CurrentView(true))
        ForSelected(
            *v, [&](ListRow& r, TTavMsg& m) { SetBounce(r, m, false, TemplateKind::Rejection); });
}

void Marks::tlbtnDelBncClick() {
    ListModel* v = CurrentView(true);
    if (!v) return;
    ForSelected(*v, [&](ListRow& r, TTavMsg& m) { SetDeletion(r, m, true); });
    ForSelected(*v,
                [&](ListRow& r, TTavMsg& m) { SetBounce(r, m, true, TemplateKind::Rejection); });
}

void Marks::tlbtnunbundClick() {
    ListModel* v = CurrentView(true);
    if (!v) return;
    ForSelected(*v, [&](ListRow& r, TTavMsg& m) { SetDeletion(r, m, false); });
    ForSelected(*v,
                [&](ListRow& r, TTavMsg& m) { SetBounce(r, m, false, TemplateKind::Rejection); });
}

void Marks::BounceAll() {
    ListModel* v = CurrentView(true);
    if (!v) return;
    for (ListRow& r : *v)
        if (TTavMsg* m = center_.MessageOf(r)) SetBounce(r, *m, true, TemplateKind::Rejection);
}

void Marks::UnbounceAll() {
    ListModel* v = CurrentView(true);
    if (!v) return;
    for (ListRow& r : *v)
        if (TTavMsg* m = center_.MessageOf(r)) SetBounce(r, *m, false, TemplateKind::Rejection);
}

TemplateMenus Marks::popmnlvinoutPopup(bool messageCenterShown) const {
    TemplateMenus menus;
    if (center_.currentView == ListView::None) return menus;
    menus.built = true;
    menus.viewMessageVisible = messageCenterShown;
    auto fill = [&](TemplateKind kind, TemplateMenu& menu) {
        const StringList names = templates_.Names(kind);
        const std::string current = templates_.CurrentName(kind);
        for (std::size_t i = 0; i < names.size(); ++i) {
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

void Marks::bouncemenu(TemplateKind kind, int position) {
    const TemplateMenus menus = popmnlvinoutPopup(false);
    const TemplateMenu& menu = kind == TemplateKind::Rejection ? menus.reject
                               : kind == TemplateKind::Heavy   ? menus.heavy
                                                               : menus.complaint;
    if (position < 0 || static_cast<std::size_t>(position) >= menu.items.size()) return;
    // The submenu skips empty names, so an item's position and its place in
    // the selector may differ: the selector gets the place of the chosen name.
    const TemplateMenu::Item& item = menu.items[static_cast<std::size_t>(position)];
    templates_.Choose(kind, item.caption, item.selectorIndex);
    ListModel* v = CurrentView(false);
    if (!v) return;
    ForSelected(*v, [&](ListRow& r, TTavMsg& m) { SetBounce(r, m, true, kind); });
}

ListRow* Marks::RowOf(int index) {
    const std::string caption = std::to_string(index);
    if (int i = center_.lvin.FindCaption(caption); i >= 0)
        return &center_.lvin[static_cast<std::size_t>(i)];
    if (int i = center_.lvout.FindCaption(caption); i >= 0)
        return &center_.lvout[static_cast<std::size_t>(i)];
    return nullptr;
}

namespace {

ViewerButton ButtonOf(bool d, bool b) {
    if (d) return b ? ViewerButton::DnB : ViewerButton::DnoB;
    return b ? ViewerButton::BnoD : ViewerButton::NoDB;
}

}  // namespace

ViewerMarkState Marks::tbtnviewdelClick(int viewerIndex, ViewerButton button) {
    ViewerMarkState state;
    if (viewerIndex < 0 || static_cast<std::size_t>(viewerIndex) >= center_.Count()) return state;
    TTavMsg& m = *center_.Entry(static_cast<std::size_t>(viewerIndex)).message;
    switch (button) {
        case ViewerButton::DnoB:
            m.CheckforDeletion = true;
            m.Checkforbounce = false;
            break;
        case ViewerButton::DnB:
            m.CheckforDeletion = true;
            m.Checkforbounce = true;
            break;
        case ViewerButton::BnoD:
            m.CheckforDeletion = false;
            m.Checkforbounce = true;
            break;
        case ViewerButton::NoDB:
            m.CheckforDeletion = false;
            m.Checkforbounce = false;
            break;
        case ViewerButton::ReasonPanel:
            m.CheckforDeletion = !m.CheckforDeletion;
            break;
    }
    state.done = true;
    state.deletion = m.CheckforDeletion;
    state.bounce = m.Checkforbounce;
    state.panelRed = m.CheckforDeletion;
    state.downButton = ButtonOf(m.CheckforDeletion, m.Checkforbounce);
    if (ListRow* row = RowOf(viewerIndex)) {
        row->checked = m.CheckforDeletion;
        row->image = center_.analysis().MarkerIndex(m);
    }
    return state;
}

ViewerMarkState Marks::tlbtnbounceClick(int viewerIndex) {
    ViewerMarkState state;
    if (viewerIndex < 0 || static_cast<std::size_t>(viewerIndex) >= center_.Count()) return state;
    TTavMsg& m = *center_.Entry(static_cast<std::size_t>(viewerIndex)).message;
    m.Checkforbounce = !m.Checkforbounce;
    state.done = true;
    state.deletion = m.CheckforDeletion;
    state.bounce = m.Checkforbounce;
    state.panelRed = m.CheckforDeletion;
    state.downButton = ButtonOf(m.CheckforDeletion, m.Checkforbounce);
    state.bounceCaption = m.Checkforbounce ? "Bounced" : "Safe";
    state.bounceImage = m.Checkforbounce ? 13 : 14;
    if (ListRow* row = RowOf(viewerIndex)) row->image = center_.analysis().MarkerIndex(m);
    return state;
}

void Marks::lvoutDragDrop(ListView source, ListView target) {
    ListModel* from = center_.View(source);
    ListModel* to = center_.View(target);
    if (!from || !to) return;
    center_.listFilling = true;
    for (std::size_t i = from->Count(); i-- > 0;) {
        if (!(*from)[i].selected) continue;
        ListRow moved = (*from)[i];
        from->Delete(i);
        if (TTavMsg* m = center_.MessageOf(moved)) {
            m->CheckforDeletion = !m->CheckforDeletion;
            moved.checked = m->CheckforDeletion;
            moved.image = center_.analysis().MarkerIndex(*m);
        }
        moved.selected = false;
        to->Add() = std::move(moved);
    }
    center_.listFilling = false;
}

}  // namespace orvel
