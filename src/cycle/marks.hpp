// Deletion and bounce marks on the message center: the list commands, the
// template menus, the viewer's mark buttons, and moving entries between the
// two lists. Every change of a mark sets the entry's icon to the new marker
// code; an entry's check box shows the deletion mark. Commands on selected
// entries take the selection (positions in the current list view) from the
// window, and change the entries through the lists, which announce them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cycle/cycle_ports.hpp"
#include "cycle/message_center.hpp"
#include "platform/prompt.hpp"

namespace orvel {

// The items of one template submenu: the non-empty names in selector order,
// the current template checked.
struct TemplateMenu {
    struct Item {
        std::string caption;
        int position = 0;       // the item's position in the submenu
        int selectorIndex = 0;  // the name's position among the selector's names
        bool checked = false;
    };
    std::vector<Item> items;
};

struct TemplateMenus {
    bool built = false;               // false without a current list view
    bool viewMessageVisible = false;  // "&View Message" shows only on the Message Center page
    TemplateMenu reject;              // "Bounce using &following template..."
    TemplateMenu heavy;               // "Send &heavyweight notice"
    TemplateMenu complaint;           // "Send &complaint"
};

// The viewer's markers bar, and its verdict panel click.
enum class ViewerButton { DnoB, DnB, BnoD, NoDB, ReasonPanel };

// The markers button that shows a message's two marks.
ViewerButton MarkerButton(bool deletion, bool bounce);
// The viewer's bounce button for a bounce mark: "Bounced" with its image, or "Safe".
std::string BounceCaption(bool bounce);
int BounceImage(bool bounce);

// What the viewer shows after a mark operation.
struct ViewerMarkState {
    bool done = false;  // false when the viewer had no message
    bool deletion = false;
    bool bounce = false;
    bool panelRed = false;                         // light red when D, money green otherwise
    ViewerButton downButton = ViewerButton::NoDB;  // the markers button that is down
    std::string bounceCaption;                     // "Bounced" / "Safe" (bounce toggle)
    int bounceImage = -1;                          // 13 / 14 (bounce toggle)
};

class Marks {
  public:
    Marks(MessageCenter& center, TemplatesPort& templates, Prompt& prompt);

    // List commands on the selected entries of the current list view.
    void Deleteall1Click(
        const RowSelection& selected);  // "D no B", "&Delete selected", "Delete all"
    void Unmarkall1Click(
        const RowSelection& selected);  // "&Unmark selected for deletion", "Unmark all"
    void Bouncedefault1Click(
        const RowSelection& selected);  // "B no D", "&Bounce selected (default template)"
    void UnBounceselected1Click(const RowSelection& selected);  // "Unmark &selected for bouncing"
    void tlbtnDelBncClick(const RowSelection& selected);        // "D'n'B"
    void tlbtnunbundClick(const RowSelection& selected);        // "no D/B"
    void BounceAll();  // every entry of the view, selected or not
    void UnbounceAll();

    // The popup's template submenus, rebuilt each time it opens.
    TemplateMenus popmnlvinoutPopup(bool messageCenterShown) const;
    // A template chosen from a submenu: it becomes the current one of its kind
    // and the selected entries are marked for bouncing with it.
    void bouncemenu(TemplateKind kind, int position, const RowSelection& selected);

    // The viewer's marks on the message at `viewerIndex` (below 0: no message).
    ViewerMarkState tbtnviewdelClick(int viewerIndex, ViewerButton button);
    ViewerMarkState tlbtnbounceClick(int viewerIndex);

    // Drag and drop: moves the selected entries of `source` to the end of
    // `target`; each message is then marked for deletion when `target` is
    // "Unauthorized Mail (Spam)" and unmarked when it is "Filtered Mail". A
    // drop on the list the entries came from does nothing.
    void lvoutDragDrop(ListView source, ListView target, const RowSelection& selected);

  private:
    MessageCenter& center_;
    TemplatesPort& templates_;
    Prompt& prompt_;

    // The current list view, or null after "Select Message first!" (when `warn`).
    ListModel* CurrentView(bool warn);
    // The marks a command sets; a mark without a value stays as it is.
    struct MarkChange {
        std::optional<bool> deletion = std::nullopt;
        std::optional<bool> bounce = std::nullopt;
        TemplateKind kind = TemplateKind::Rejection;  // the template a bounce mark takes
    };
    // The bounce mark, with the current template of `kind` when set.
    void SetBounce(TTavMsg& m, bool bounce, TemplateKind kind);
    // Sets the marks on the message of an entry and shows them on the entry.
    void SetMarks(ListModel& view, std::size_t row, TTavMsg& m, const MarkChange& change);
    // On the selected entries of the current view, in list order.
    void MarkSelected(const RowSelection& selected, bool warn, const MarkChange& change);
    // On every entry of the current view.
    void MarkAll(const MarkChange& change);
    // The entry of the message at `index` shows its marks again; its check
    // box too when `withCheck`.
    void ShowMarksOf(int index, const TTavMsg& m, bool withCheck);
};

}  // namespace orvel
