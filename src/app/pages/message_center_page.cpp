/*
 * Builds the Message Center page: two list panels (out and in) side by side or stacked, a preview
 * box below them, a foldable rule panel and a shared popup menu. Each panel stacks a report tree
 * view and an icon list view over one MessageListModel, and both views share one selection model.
 * The widgets are built in the constructor but show no entries until Bind hands over the check
 * cycle, the navigation and the command gate. UseViewer enables previews and viewing. Commands
 * pass through Allowed and then go to the cycle's marks, the lists model or the viewer. The page's
 * event filter routes drags, drops, Ctrl+click and the space bar both for the list views and for
 * marker widgets registered with AcceptEntriesOn. KeepLayout writes column widths and sort columns
 * back to the options.
 */
#include "app/pages/message_center_page.hpp"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/bridge/display_text.hpp"
#include "app/bridge/message_list_model.hpp"
#include "config/option_values.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/entry_marks.hpp"
#include "cycle/message_center_view.hpp"
#include "qtsupport/plain_text.hpp"
#include "session/session.hpp"

namespace orvel::gui {

namespace {

// The rule panel's fixed height in pixels while open. When closed, the panel is as tall as its
// header button.
constexpr int kRulesOpenHeight = 105;

// The captions of the view-style popup, in ListStyle order.
constexpr const char* kStyleCaptions[] = {"Large icons", "Small icons", "List", "Report"};

// The template submenus, in the popup's order, with the kind each marks with.
struct TemplateSubmenu {
    const char* caption;
    TemplateKind kind;
};
// The array index matches templateMenus_ and the order of the reject, heavy and complaint menus in
// RefreshTemplateMenus.
constexpr TemplateSubmenu kTemplateSubmenus[] = {
    {"Bounce using &following template...", TemplateKind::Rejection},
    {"Send &heavyweight notice", TemplateKind::Heavy},
    {"Send &complaint", TemplateKind::Complaint},
};

// The list commands of the popup, in its order.
struct PopupCommand {
    const char* caption;
    ListCommand command;
};
// DeleteAndBounce and NeitherMark are not in this popup, but they reach RunListCommand through
// other callers.
constexpr PopupCommand kPopupCommands[] = {
    {"&Bounce selected (default template)", ListCommand::BounceSelected},
    {"Unmark &selected for bouncing", ListCommand::UnbounceSelected},
    {"&Delete selected", ListCommand::DeleteSelected},
    {"&Unmark selected for deletion", ListCommand::UnmarkSelected},
};

// The rule panel's buttons: caption, the box they read, the list they add to.
struct RuleButtonInfo {
    const char* caption;
    int box;  // 0 subject, 1 sender, 2 server
    RuleButton button;
};
// The box number decides which column a button sits under and which box's text it reads.
constexpr RuleButtonInfo kRuleButtons[] = {
    {"Forbid in headers", 0, RuleButton::ForbidInHeaders},
    {"Ban anywhere", 0, RuleButton::Ban},
    {"Forbid sender", 1, RuleButton::ForbidSender},
    {"Forbid server", 2, RuleButton::ForbidServer},
    {"Protect in headers", 0, RuleButton::ProtectInHeaders},
    {"Protect anywhere", 0, RuleButton::Over},
    {"Protect sender", 1, RuleButton::ProtectSender},
    {"Protect server", 2, RuleButton::ProtectServer},
};

// Converts UTF-8 using the view's explicit length, so the text need not be null-terminated.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The ruled look of the report style: a line under and beside every cell.
// A styled item draws no selection of its own: the palette's is given back.
const char* const kGridSheet =
    "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
    "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); "
    "}";

}  // namespace

MessageCenterPage::MessageCenterPage(Session& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A vertical splitter with the two lists above the preview.
    area_ = new QSplitter(Qt::Vertical, this);
    area_->setObjectName(QStringLiteral("MessageArea"));
    lists_ = new QSplitter(Qt::Horizontal, area_);
    lists_->setObjectName(QStringLiteral("MessageLists"));
    // Panel 0 is always the out list and panel 1 the in list. Arrange and RefreshHeaders rely on
    // this order.
    panels_[0].view = ListView::Out;
    panels_[1].view = ListView::In;
    BuildPanel(panels_[0], "lvout", "btngrn");
    BuildPanel(panels_[1], "lvin", "btnRed");

    preview_ = new QGroupBox(Q(kPreviewCaption), area_);
    preview_->setObjectName(QStringLiteral("grpPreview"));
    auto* previewLayout = new QVBoxLayout(preview_);
    previewText_ = new QPlainTextEdit(preview_);
    previewText_->setObjectName(QStringLiteral("memViewsource"));
    previewText_->setReadOnly(true);
    previewLayout->addWidget(previewText_);
    // The adding order makes the lists splitter index 0 and the preview index 1, which the stretch
    // factors and ShareRoom rely on.
    area_->addWidget(lists_);
    area_->addWidget(preview_);
    // The lists twice the height of the preview, as the pane's third.
    area_->setStretchFactor(0, 2);
    area_->setStretchFactor(1, 1);
    layout->addWidget(area_, 1);

    // The popup is built last, so the panels' context-menu handlers have to allow for a null
    // popup_.
    BuildRulesPanel();
    layout->addWidget(rules_);
    BuildPopup();
}

MessageCenterPage::~MessageCenterPage() = default;

void MessageCenterPage::BuildPanel(Panel& panel, const char* name, const char* otherHidden) {
    panel.frame = new QWidget(lists_);
    panel.frame->setObjectName(QString::fromLatin1(name) + QStringLiteral("Panel"));
    auto* layout = new QVBoxLayout(panel.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* headerRow = new QHBoxLayout;
    panel.header = new QPushButton(panel.frame);
    panel.header->setObjectName(QString::fromLatin1(name) + QStringLiteral("Header"));
    panel.header->setFlat(true);
    // A right click on the header opens the view-style menu instead of the default context menu.
    panel.header->setContextMenuPolicy(Qt::CustomContextMenu);
    headerRow->addWidget(panel.header, 1);
    auto* only = new QToolButton(panel.frame);
    only->setObjectName(QString::fromLatin1(name) + QStringLiteral("HideOther"));
    only->setText(QStringLiteral("▣"));
    only->setToolTip(panel.view == ListView::Out
                         ? QStringLiteral("Only \"Filtered Mail\"")
                         : QStringLiteral("Only \"Unauthorized Mail (Spam)\""));
    headerRow->addWidget(only);
    layout->addLayout(headerRow);
    // The arrangement is looked up once, from the other panel's button name. Without a match the
    // button does nothing.
    const std::optional<Arrangement> target = ArrangementOfButton(otherHidden);
    connect(only, &QToolButton::clicked, this, [this, target] {
        // Only emits the request; the page does not rearrange itself here.
        if (target) emit arrangementRequested(*target);
    });

    // Report view at stack index 0 and icon view at index 1, switched by SetListStyle.
    panel.styles = new QStackedWidget(panel.frame);
    panel.report = new QTreeView(panel.styles);
    panel.report->setObjectName(QString::fromLatin1(name));
    panel.report->setRootIsDecorated(false);
    panel.report->setUniformRowHeights(true);
    panel.report->setAllColumnsShowFocus(true);
    panel.icons = new QListView(panel.styles);
    panel.icons->setObjectName(QString::fromLatin1(name) + QStringLiteral("Icons"));
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(panel.report),
                                 static_cast<QAbstractItemView*>(panel.icons)}) {
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setDragEnabled(true);
        v->setAcceptDrops(true);
        v->setDragDropMode(QAbstractItemView::DragDrop);
        // A copy action means the dragging view never deletes its rows; entries move only when the
        // core changes the model.
        v->setDefaultDropAction(Qt::CopyAction);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // Filters both the view and its viewport: keys arrive at the view, while mouse and drag
        // events arrive at the viewport.
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) {
            // popup_ is null until BuildPopup has run.
            if (popup_) popup_->popup(v->viewport()->mapToGlobal(at));
        });
    }
    panel.styles->addWidget(panel.report);
    panel.styles->addWidget(panel.icons);
    layout->addWidget(panel.styles, 1);
    lists_->addWidget(panel.frame);

    // The header makes its list the current one; its popup sets the view style.
    auto* styles = new QMenu(panel.header);
    styles->setObjectName(QString::fromLatin1(name) + QStringLiteral("Styles"));
    const ListView view = panel.view;
    // i indexes kStyleCaptions and is cast to ListStyle, so the enum's first four values must
    // follow the captions' order.
    for (int i = 0; i < 4; ++i) {
        const auto style = static_cast<ListStyle>(i);
        connect(styles->addAction(QString::fromLatin1(kStyleCaptions[i])), &QAction::triggered,
                this, [this, view, style] {
                    if (Allowed(Command::ArrangeLists)) SetListStyle(view, style);
                });
    }
    connect(panel.header, &QWidget::customContextMenuRequested, this,
            [styles, h = panel.header](const QPoint& at) { styles->popup(h->mapToGlobal(at)); });
    // Does nothing before Bind, since navigation_ is null until then.
    connect(panel.header, &QPushButton::clicked, this, [this, view] {
        if (navigation_ && Allowed(Command::SelectEntry)) navigation_->ChooseListView(view);
    });
}

void MessageCenterPage::BuildRulesPanel() {
    rules_ = new QWidget(this);
    rules_->setObjectName(QStringLiteral("pnlSetMoreRules"));
    auto* layout = new QVBoxLayout(rules_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // A checkable header whose toggled signal opens or closes the body through SetRulesOpen.
    rulesHeader_ = new QPushButton(QStringLiteral("Set More Rules"), rules_);
    rulesHeader_->setObjectName(QStringLiteral("btnSetMoreRules"));
    rulesHeader_->setCheckable(true);
    layout->addWidget(rulesHeader_);
    rulesBody_ = new QWidget(rules_);
    auto* body = new QHBoxLayout(rulesBody_);
    body->setContentsMargins(4, 0, 4, 2);
    static const char* const boxNames[3] = {"edRuleSubject", "edRuleSender", "edRuleServer"};
    // The starting texts for the subject, sender and server boxes, in box-number order.
    const std::string_view initial[3] = {kRuleSubjectBoxText, kRuleSenderBoxText,
                                         kRuleServerBoxText};
    for (int box = 0; box < 3; ++box) {
        auto* column = new QVBoxLayout;
        ruleBoxes_[box] = new QLineEdit(Q(initial[box]), rulesBody_);
        ruleBoxes_[box]->setObjectName(QString::fromLatin1(boxNames[box]));
        ruleBoxes_[box]->setCursorPosition(0);  // a box narrower than its text shows its start
        column->addWidget(ruleBoxes_[box]);
        auto* buttons = new QHBoxLayout;
        for (const RuleButtonInfo& info : kRuleButtons) {
            if (info.box != box) continue;
            auto* b = new QPushButton(QString::fromLatin1(info.caption), rulesBody_);
            // The object name carries the RuleButton's numeric value, for example btnRule3.
            b->setObjectName(QStringLiteral("btnRule") +
                             QString::number(static_cast<int>(info.button)));
            buttons->addWidget(b);
            const RuleButton rule = info.button;
            QLineEdit* edit = ruleBoxes_[box];
            // Both the box's full text and its selected part are read when the button is clicked,
            // and the lists model decides which one to use.
            connect(b, &QPushButton::clicked, this, [this, rule, edit] {
                if (!Allowed(Command::EditPersonalLists)) return;
                session_.lists().AddFromRulePanel(rule, edit->text().toStdString(),
                                                  edit->selectedText().toStdString());
            });
        }
        column->addLayout(buttons);
        body->addLayout(column, 1);
    }
    layout->addWidget(rulesBody_, 1);
    connect(rulesHeader_, &QPushButton::toggled, this, [this](bool open) {
        if (Allowed(Command::ArrangeLists)) SetRulesOpen(open);
    });
}

void MessageCenterPage::SetRulesOpen(bool open) {
    // The blocker stops setChecked from emitting toggled, which would call back into this method.
    const QSignalBlocker quiet(rulesHeader_);
    rulesHeader_->setChecked(open);
    rulesBody_->setVisible(open);
    rules_->setFixedHeight(open ? kRulesOpenHeight : rulesHeader_->sizeHint().height());
    // The open state is saved in the options, and Bind reads it back from set_more_rules_down.
    config::SetOptionFlag(session_.options(), "Set more rules down", open);
}

void MessageCenterPage::BuildPopup() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("popmnlvinout"));
    // View Message acts on whichever list the center marks as current at the time.
    viewMessage_ = popup_->addAction(QStringLiteral("&View Message"));
    connect(viewMessage_, &QAction::triggered, this, [this] {
        if (cycle_) OpenInViewer(cycle_->center().currentView);
    });
    popup_->addSeparator();
    for (const PopupCommand& item : kPopupCommands) {
        const ListCommand command = item.command;
        connect(popup_->addAction(QString::fromLatin1(item.caption)), &QAction::triggered, this,
                [this, command] { RunListCommand(command); });
    }
    popup_->addSeparator();
    // Three empty submenus, filled with templates each time a menu using them is about to show.
    for (int i = 0; i < 3; ++i) {
        templateMenus_[i] = popup_->addMenu(QString::fromLatin1(kTemplateSubmenus[i].caption));
        templateMenus_[i]->setObjectName(QStringLiteral("TemplateMenu%1").arg(i));
    }
    popup_->addSeparator();
    QAction* openCopy = popup_->addAction(QStringLiteral("Open copy with default email client"));
    openCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(openCopy, &QAction::triggered, this, [this] {
        if (Allowed(Command::OpenMessageCopy)) emit openCopyRequested();
    });
    QAction* save = popup_->addAction(QStringLiteral("Save to hard disk"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(save, &QAction::triggered, this, [this] {
        if (Allowed(Command::SaveMessage)) emit saveToDiskRequested();
    });
    // Refreshed before each showing, so the template items and their ticks follow the current
    // selection.
    connect(popup_, &QMenu::aboutToShow, this, &MessageCenterPage::RefreshTemplateMenus);
}

void MessageCenterPage::ShareMessageItems(QMenu& menu) {
    // The same actions: one handler and one shortcut for each item.
    menu.addActions(popup_->actions());
    connect(&menu, &QMenu::aboutToShow, this, &MessageCenterPage::RefreshTemplateMenus);
}

void MessageCenterPage::RefreshTemplateMenus() {
    if (!cycle_) return;
    // The marks are told whether the Message Center is the current page.
    const bool shown = navigation_ && navigation_->CurrentPage() == Page::MessageCenter;
    const TemplateMenus menus = cycle_->marks().popmnlvinoutPopup(shown);
    if (!menus.built) return;  // the fixed items only
    viewMessage_->setVisible(menus.viewMessageVisible);
    const TemplateMenu* kinds[3] = {&menus.reject, &menus.heavy, &menus.complaint};
    for (int i = 0; i < 3; ++i) {
        QMenu* menu = templateMenus_[i];
        // The previous items are removed so each showing rebuilds the list from scratch.
        menu->clear();
        const TemplateKind kind = kTemplateSubmenus[i].kind;
        for (const TemplateMenu::Item& item : kinds[i]->items) {
            // A template's name is the user's text: "&" stands for itself.
            QAction* a = menu->addAction(PlainCaption(DisplayText(item.caption)));
            a->setCheckable(true);
            a->setChecked(item.checked);
            // The position and kind are captured, while the selection is read only when the item
            // is clicked.
            const int position = item.position;
            connect(a, &QAction::triggered, this, [this, kind, position] {
                if (cycle_ && Allowed(Command::MarkMessages))
                    cycle_->marks().bouncemenu(kind, position, CurrentSelection());
            });
        }
    }
}

// ---------------------------------------------------------------- binding

void MessageCenterPage::Bind(CheckCycle& cycle, NavigationModel& navigation, Gate gate) {
    // Everything else on the page checks cycle_ or navigation_, so nothing acts before Bind.
    cycle_ = &cycle;
    navigation_ = &navigation;
    gate_ = std::move(gate);
    // The window holds the navigation and outlives this page's use of it.
    navigation.SetObserver(this);
    const config::SettingsValues& s = session_.options().settings;
    // Panels are bound first, because arranging, the style sheets and the headers all need the
    // models.
    for (Panel& panel : panels_) BindPanel(panel);
    Arrange(navigation.CurrentArrangement());
    SetRulesOpen(s.set_more_rules_down);
    FollowOptions();
    RefreshHeaders();
}

void MessageCenterPage::BindPanel(Panel& panel) {
    // The model is parented to the page, and both views of the panel use it.
    panel.model = new MessageListModel(cycle_->center(), panel.view, this);
    panel.report->setModel(panel.model);
    panel.icons->setModel(panel.model);
    // One selection for both styles of the list.
    panel.icons->setSelectionModel(panel.report->selectionModel());

    const config::SettingsValues& s = session_.options().settings;
    const bool in = panel.view == ListView::In;
    // One width per list column, taken from the saved text for that list.
    const std::vector<int> widths =
        ColumnWidthsFromText(in ? s.inbin_columns : s.outbin_columns, MessageListColumns().size());
    QHeaderView* header = panel.report->header();
    header->setStretchLastSection(false);
    for (std::size_t i = 0; i < widths.size(); ++i)
        header->resizeSection(static_cast<int>(i), widths[i]);
    panel.report->setSortingEnabled(true);
    const int sortColumn = in ? s.in_box_sort_column : s.out_box_sort_column;
    // A saved sort column outside the model's columns falls back to column 0, so a stored -1 sorts
    // by the first column.
    panel.report->sortByColumn(
        sortColumn >= 0 && sortColumn < panel.model->columnCount() ? sortColumn : 0,
        Qt::AscendingOrder);

    // The shared selection model reports current-row changes from either style. &panel refers to
    // an element of panels_, which lives as long as the page.
    connect(panel.report->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, &panel](const QModelIndex& current) { EntryChosen(panel, current); });
    const ListView view = panel.view;
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(panel.report),
                                 static_cast<QAbstractItemView*>(panel.icons)}) {
        connect(v, &QAbstractItemView::doubleClicked, this, [this, view] { OpenInViewer(view); });
        // A click on an entry's box chooses the entry as well, as any click
        // on it does (the box alone would leave the selection as it was).
        connect(v, &QAbstractItemView::clicked, this, [v](const QModelIndex& index) {
            if (!v->selectionModel()->isSelected(index))
                v->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        });
    }
    // Headers are rebuilt whenever rows are added or removed or the model is reset.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(panel.model, signal, this, &MessageCenterPage::RefreshHeaders);
    connect(panel.model, &QAbstractItemModel::modelReset, this, &MessageCenterPage::RefreshHeaders);
}

void MessageCenterPage::UseViewer(ViewerModel& viewer) { viewer_ = &viewer; }

// Null when no panel has that view, for example ListView::None.
MessageCenterPage::Panel* MessageCenterPage::PanelOf(ListView view) {
    for (Panel& panel : panels_)
        if (panel.view == view) return &panel;
    return nullptr;
}

// Matches a view or its viewport, since the event filter watches both.
MessageCenterPage::Panel* MessageCenterPage::PanelShowing(QObject* widget) {
    for (Panel& panel : panels_)
        if (widget == panel.report || widget == panel.icons || widget == panel.report->viewport() ||
            widget == panel.icons->viewport())
            return &panel;
    return nullptr;
}

QTreeView* MessageCenterPage::ReportView(ListView view) const {
    for (const Panel& panel : panels_)
        if (panel.view == view) return panel.report;
    return nullptr;
}

MessageListModel* MessageCenterPage::Model(ListView view) const {
    for (const Panel& panel : panels_)
        if (panel.view == view) return panel.model;
    return nullptr;
}

// ---------------------------------------------------------------- commands

RowSelection MessageCenterPage::SelectionOf(const Panel& panel) const {
    // Empty before Bind, when the panel has no model yet.
    if (!panel.model) return {};
    return panel.model->SelectedRows(*panel.report->selectionModel());
}

// The rows come from the panel the center marks as current, not from the panel that has focus.
RowSelection MessageCenterPage::CurrentSelection() const {
    if (!cycle_) return {};
    for (const Panel& panel : panels_)
        if (panel.view == cycle_->center().currentView) return SelectionOf(panel);
    return {};
}

void MessageCenterPage::RunListCommand(ListCommand command) {
    // Each command goes to the cycle's marks with the current list's rows.
    if (!cycle_ || !Allowed(Command::MarkMessages)) return;
    Marks& marks = cycle_->marks();
    const RowSelection selected = CurrentSelection();
    switch (command) {
        case ListCommand::DeleteSelected:
            return marks.Deleteall1Click(selected);
        case ListCommand::UnmarkSelected:
            return marks.Unmarkall1Click(selected);
        case ListCommand::BounceSelected:
            return marks.Bouncedefault1Click(selected);
        case ListCommand::UnbounceSelected:
            return marks.UnBounceselected1Click(selected);
        case ListCommand::DeleteAndBounce:
            return marks.tlbtnDelBncClick(selected);
        case ListCommand::NeitherMark:
            return marks.tlbtnunbundClick(selected);
    }
}

void MessageCenterPage::EntryChosen(Panel& panel, const QModelIndex& index) {
    if (!cycle_ || !index.isValid() || !Allowed(Command::SelectEntry)) return;
    // Choosing an entry also makes its list the current one.
    if (navigation_) navigation_->ChooseListView(panel.view);
    // CoreRow maps the view's sorted row to the core list's row.
    const int row = panel.model->CoreRow(index);
    MessageCenter& center = cycle_->center();
    const ListModel* list = center.View(panel.view);
    // A row outside the core list, which can happen while the list changes, is ignored.
    if (row < 0 || !list || static_cast<std::size_t>(row) >= list->Count()) return;
    const auto at = static_cast<std::size_t>(row);
    const RulePrompts prompts = RulePromptsOf((*list)[at]);
    ruleBoxes_[0]->setText(DisplayText(prompts.subject));
    ruleBoxes_[1]->setText(DisplayText(prompts.sender));
    ruleBoxes_[2]->setText(DisplayText(prompts.server));
    // After new text, each box shows its start.
    for (QLineEdit* box : ruleBoxes_) box->setCursorPosition(0);
    // The viewer selects the entry and returns its preview, which the page then shows.
    if (viewer_) ShowPreview(viewer_->lvin2SelectItem(panel.view, at).preview);
}

void MessageCenterPage::ShowPreview(const PreviewContent& preview) {
    // A message's subject and text are shown as they are: the box's title
    // would read "&" as a mnemonic, the text box never reads markup.
    preview_->setTitle(PlainCaption(DisplayText(preview.caption)));
    previewText_->setPlainText(DisplayText(JoinLines(preview.text)));
}

void MessageCenterPage::OpenInViewer(ListView view) {
    if (!cycle_ || !viewer_ || !Allowed(Command::ViewMessage)) return;
    // When the viewer declines, nothing is shown and no request is emitted.
    if (!viewer_->lvout2DblClick(view)) return;
    ShowPreview(viewer_->Content().preview);
    emit viewMessageRequested();
}

void MessageCenterPage::Dropped(Panel& target, ListView source) {
    if (!cycle_ || !Allowed(Command::MarkMessages)) return;
    const Panel* from = PanelOf(source);
    if (!from) return;
    // The source panel's selection is what moves, from its view into the target's.
    cycle_->marks().lvoutDragDrop(source, target.view, SelectionOf(*from));
}

void MessageCenterPage::AcceptEntriesOn(QWidget& marker, ListCommand command) {
    // The marker takes drops, and its drags pass through this page's event filter.
    marker.setAcceptDrops(true);
    marker.installEventFilter(this);
    markerDrops_[&marker] = command;
}

bool MessageCenterPage::DropOnMarker(QObject* watched, QEvent* event) {
    const auto marker = markerDrops_.find(watched);
    // Returns false so eventFilter goes on to the panel handling.
    if (marker == markerDrops_.end()) return false;
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove &&
        event->type() != QEvent::Drop)
        return false;
    auto* drag = static_cast<QDropEvent*>(event);
    const ListView source = MessageListModel::DraggedFrom(drag->mimeData());
    // A drag that did not come from a message list is left to the marker's own handling.
    if (source == ListView::None) return false;
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    // Dropped on a marker: its command on the dragged entries.
    if (event->type() == QEvent::Drop && navigation_ && Allowed(Command::SelectEntry)) {
        // Making the source list current lets RunListCommand read the dragged panel's selection.
        navigation_->ChooseListView(source);
        RunListCommand(marker->second);
    }
    return true;
}

bool MessageCenterPage::eventFilter(QObject* watched, QEvent* event) {
    // Markers are checked first, and an unknown widget falls through to QWidget.
    if (DropOnMarker(watched, event)) return true;
    Panel* panel = PanelShowing(watched);
    if (!panel) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (MessageListModel::DraggedFrom(drag->mimeData()) == ListView::None) return false;
            // Only drags from a message list are accepted, always as a copy.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const ListView source = MessageListModel::DraggedFrom(drop->mimeData());
            if (source == ListView::None) return false;
            // The entries move through the core; the dragging view removes nothing.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            Dropped(*panel, source);
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            // Ctrl+left click opens the rule panel. Returning false still lets the view handle the
            // click.
            if (press->button() == Qt::LeftButton && (press->modifiers() & Qt::ControlModifier) &&
                Allowed(Command::ArrangeLists))
                SetRulesOpen(true);
            return false;
        }
        case QEvent::KeyPress: {
            // The space bar ticks or clears the current entry's box, wherever
            // in the row the focus is.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || !cycle_ ||
                !panel->model)
                return false;
            // The current entry, mapped to its core row.
            const int row = panel->model->CoreRow(panel->report->selectionModel()->currentIndex());
            const ListModel* list = cycle_->center().View(panel->view);
            if (row >= 0 && list && static_cast<std::size_t>(row) < list->Count() &&
                Allowed(Command::MarkMessages))
                CheckBoxClicked(cycle_->center(), panel->view, static_cast<std::size_t>(row),
                                !(*list)[static_cast<std::size_t>(row)].checked);
            // The space bar is consumed even when nothing was ticked, so the view never acts on
            // it.
            return true;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only the real release counts, so holding the space bar down gives one lvoutKeyUp.
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && cycle_ &&
                Allowed(Command::MarkMessages))
                lvoutKeyUp(cycle_->center(), panel->view);
            return false;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------- layout

void MessageCenterPage::SetListStyle(ListView view, ListStyle style) {
    Panel* panel = PanelOf(view);
    if (!panel) return;
    // Report shows the tree, and the other three styles reconfigure the shared icon view.
    if (style == ListStyle::Report) {
        panel->styles->setCurrentWidget(panel->report);
        return;
    }
    QListView& icons = *panel->icons;
    // LargeIcons uses icon mode at 32 pixels; SmallIcons and List use list mode at 16 pixels, laid
    // out left to right or top to bottom respectively.
    icons.setViewMode(style == ListStyle::LargeIcons ? QListView::IconMode : QListView::ListMode);
    icons.setIconSize(style == ListStyle::LargeIcons ? QSize(32, 32) : QSize(16, 16));
    icons.setFlow(style == ListStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    icons.setWrapping(true);
    icons.setResizeMode(QListView::Adjust);
    icons.setMovement(QListView::Static);
    panel->styles->setCurrentWidget(panel->icons);
}

void MessageCenterPage::Arrange(Arrangement arrangement) {
    Panel& out = panels_[0];
    Panel& in = panels_[1];
    // Both panels stay visible unless the arrangement names one list.
    out.frame->setVisible(arrangement != Arrangement::OnlyFiltered);
    in.frame->setVisible(arrangement != Arrangement::OnlySpam);
    // Only Stacked puts the lists one above the other.
    lists_->setOrientation(arrangement == Arrangement::Stacked ? Qt::Vertical : Qt::Horizontal);
    // Each half of the room; the splitter keeps the halves on a resize.
    lists_->setSizes({1, 1});
}

void MessageCenterPage::FollowOptions() {
    const config::SettingsValues& s = session_.options().settings;
    // Showing or hiding the preview changes the room available, so the split is recomputed.
    preview_->setVisible(s.preview_pane_visible);
    ShareRoom();
    for (Panel& panel : panels_) {
        panel.report->setStyleSheet(s.message_center_gridlines ? QString::fromLatin1(kGridSheet)
                                                               : QString());
        // The grid setting is also kept as a dynamic property on the view.
        panel.report->setProperty("gridLines", s.message_center_gridlines);
    }
}

void MessageCenterPage::ShareRoom() {
    // The preview a third of the height, the lists the other two thirds.
    const int third = area_->height() / 3;
    // A 300-pixel area splits into 200 and 100. An area under 3 pixels tall, as before the first
    // layout, is left alone.
    if (third > 0) area_->setSizes({area_->height() - third, third});
}

void MessageCenterPage::resizeEvent(QResizeEvent* event) {
    // Every resize restores the two-thirds and one-third split.
    QWidget::resizeEvent(event);
    ShareRoom();
}

void MessageCenterPage::RefreshHeaders() {
    if (!cycle_) return;
    const MessageCenter& center = cycle_->center();
    // The program's own texts; "&" there is no mnemonic either. Before the
    // first check the headers name their lists.
    auto text = [](const std::string& header, const char* name) {
        // An empty header from the center falls back to the list's name.
        return header.empty() ? QString::fromLatin1(name) : PlainCaption(Q(header));
    };
    panels_[0].header->setText(text(center.outHeader, "Unauthorized Mail (Spam)"));
    panels_[1].header->setText(text(center.inHeader, "Filtered Mail"));
}

void MessageCenterPage::KeepLayout() {
    if (!cycle_) return;
    config::Options& options = session_.options();
    for (const Panel& panel : panels_) {
        const bool in = panel.view == ListView::In;
        std::vector<int> widths;
        // One width per header section, saved as text under the list's option.
        for (int i = 0; i < panel.report->header()->count(); ++i)
            widths.push_back(panel.report->header()->sectionSize(i));
        config::SetOptionText(options, in ? "InBin Columns" : "OutBin Columns",
                              ColumnWidthsText(widths));
        // The column showing the sort indicator is saved as that list's sort column.
        config::SetOptionNumber(options, in ? "IN box column sort" : "OUT box column sort",
                                panel.report->header()->sortIndicatorSection());
    }
}

void MessageCenterPage::NavigationChanged(NavigationPart part) {
    if (!navigation_) return;
    // The navigation reports one part at a time, and only the matching part is redrawn.
    if (part == NavigationPart::Arrangement) Arrange(navigation_->CurrentArrangement());
    if (part == NavigationPart::ListView) {
        // The current list's header in bold.
        for (Panel& panel : panels_) {
            QFont font = panel.header->font();
            // Only the current list's header is bold.
            font.setBold(panel.view == navigation_->CurrentListView());
            panel.header->setFont(font);
        }
    }
}

}  // namespace orvel::gui
