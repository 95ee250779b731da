// The "Message Center" page: "Unauthorized Mail (Spam)" (lvout) and
// "Filtered Mail" (lvin) over the core's lists, their headers, the preview
// pane and the "Set More Rules" panel, and the message popup popmnlvinout
// whose items the "M&essage" menu shares.
//
// Every rule is the core's: a tick goes to the entry marks, the list
// commands, the template menus and a drop to Marks, the preview and a double
// click to the viewer, the rule buttons to the personal lists. The page only
// shows the lists and hands over the core's positions of the selected
// entries; each action asks the command gate first.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "cycle/command_gate.hpp"
#include "cycle/marks.hpp"
#include "cycle/navigation_model.hpp"
#include "cycle/viewer_model.hpp"
#include "lists/lists.hpp"

class QAbstractItemView;
class QAction;
class QGroupBox;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTreeView;

namespace orvel {
class CheckCycle;
class Session;
}  // namespace orvel

namespace orvel::gui {

class MessageListModel;

// The view styles of a list's popup, in its order.
enum class ListStyle { LargeIcons, SmallIcons, List, Report };

// The commands on the selected entries of the current list.
enum class ListCommand {
    DeleteSelected,    // "D no B", "&Delete selected"
    UnmarkSelected,    // "&Unmark selected for deletion"
    BounceSelected,    // "B no D", "&Bounce selected (default template)"
    UnbounceSelected,  // "Unmark &selected for bouncing"
    DeleteAndBounce,   // "D'n'B"
    NeitherMark,       // "no D/B"
};

class MessageCenterPage : public QWidget, private NavigationObserver {
    Q_OBJECT
  public:
    using Gate = std::function<bool(Command)>;

    explicit MessageCenterPage(Session& session, QWidget* parent = nullptr);
    ~MessageCenterPage() override;

    // The lists exist with the check cycle: binds them, restores the stored
    // widths, sort columns, arrangement, preview and rule panel. `navigation`
    // outlives the page's use of it (the window holds both).
    void Bind(CheckCycle& cycle, NavigationModel& navigation, Gate gate);

    // The viewer the preview and a double click go to (the main window gives
    // its own as soon as the cycle is bound); without one they do nothing.
    void UseViewer(ViewerModel& viewer);

    void RunListCommand(ListCommand command);
    // Entries dragged from a list onto `marker` (a markers bar button) get its command.
    void AcceptEntriesOn(QWidget& marker, ListCommand command);
    // The message popup, and the same items appended to `menu` ("M&essage").
    QMenu* MessagePopup() const { return popup_; }
    void ShareMessageItems(QMenu& menu);

    void SetListStyle(ListView view, ListStyle style);
    // The preview pane and the grid lines follow the options.
    void FollowOptions();
    // The list headers show the message center's header texts.
    void RefreshHeaders();
    // The column widths and sort columns, into the options the exit saves.
    void KeepLayout();

    QTreeView* ReportView(ListView view) const;
    MessageListModel* Model(ListView view) const;

  signals:
    // A double click or "&View Message" with a message to show.
    void viewMessageRequested();
    // "Open copy with default email client" and "Save to hard disk": the
    // viewer's commands on the current message.
    void openCopyRequested();
    void saveToDiskRequested();
    // A panel header's right-hand button: the other list hidden.
    void arrangementRequested(Arrangement arrangement);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Panel {
        ListView view = ListView::None;
        QWidget* frame = nullptr;
        QPushButton* header = nullptr;
        QStackedWidget* styles = nullptr;
        QTreeView* report = nullptr;
        QListView* icons = nullptr;
        MessageListModel* model = nullptr;
    };

    Session& session_;
    CheckCycle* cycle_ = nullptr;
    NavigationModel* navigation_ = nullptr;
    ViewerModel* viewer_ = nullptr;
    Gate gate_;
    std::array<Panel, 2> panels_;  // lvout, lvin
    QSplitter* area_ = nullptr;    // the lists above the preview
    QSplitter* lists_ = nullptr;
    QGroupBox* preview_ = nullptr;
    QPlainTextEdit* previewText_ = nullptr;
    QWidget* rules_ = nullptr;
    QPushButton* rulesHeader_ = nullptr;
    QWidget* rulesBody_ = nullptr;
    QLineEdit* ruleBoxes_[3] = {};
    QMenu* popup_ = nullptr;
    QAction* viewMessage_ = nullptr;
    QMenu* templateMenus_[3] = {};  // Rejection, Heavy, Complaint
    std::map<QObject*, ListCommand> markerDrops_;

    Panel* PanelOf(ListView view);
    Panel* PanelShowing(QObject* widget);
    void BuildPanel(Panel& panel, const char* name, const char* otherHidden);
    void BuildRulesPanel();
    void BuildPopup();
    void BindPanel(Panel& panel);
    bool Allowed(Command command) const { return gate_ && gate_(command); }
    // The core's positions of the selected entries of the current list view.
    RowSelection CurrentSelection() const;
    RowSelection SelectionOf(const Panel& panel) const;
    void EntryChosen(Panel& panel, const QModelIndex& index);
    void ShowPreview(const PreviewContent& preview);
    void OpenInViewer(ListView view);
    void RefreshTemplateMenus();
    void Arrange(Arrangement arrangement);
    void ShareRoom();
    void SetRulesOpen(bool open);
    void Dropped(Panel& target, ListView source);
    // A drag over or a drop on a markers button; false when `watched` is none.
    bool DropOnMarker(QObject* watched, QEvent* event);
    void NavigationChanged(NavigationPart part) override;
};

}  // namespace orvel::gui
