/*
 * Builds the non-modal window that lists the message center's interact entries in a three-column
 * table, and applies the user's choices when the window hides itself. The table model reads its
 * rows from center_.interact. A cell hook replaces the subject and sender with header text taken
 * from the message the row points at. The delete-unticked box writes both the center's flag and
 * the stored option on every toggle. hideEvent passes the choices to the center only for a hide
 * the window made itself, and only once the command gate answers Yes.
 */
#include "app/dialogs/interact_window.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/bridge/display_text.hpp"
#include "app/bridge/list_table_model.hpp"
#include "common/integer.hpp"
#include "config/option_values.hpp"
#include "cycle/message_center.hpp"
#include "qtsupport/plain_text.hpp"

namespace orvel::gui {

TFRMinteract::TFRMinteract(MessageCenter& center, config::Options& options, CommandGate gate,
                           QWidget* parent)
    : QDialog(parent), center_(center), options_(options), gate_(std::move(gate)) {
    setObjectName(QStringLiteral("TFRMinteract"));
    setWindowTitle(QStringLiteral("Brennix' Orvel Guard! - Please tick the messages to keep"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePlainLabel(
        QStringLiteral("Orvel is not sure about these messages. Tick the ones you want to keep."),
        *this));

    // Subject (the caption), sender, type; the entry's position stays unshown.
    model_ = std::make_unique<ListTableModel>(
        center_.interact,
        QStringList{QStringLiteral("Subject"), QStringLiteral("Sender"), QStringLiteral("Type")});
    // Subject and sender in the charsets their message declares.
    model_->SetCellText([this](const ListRow& row, int column) -> std::optional<QString> {
        // Only the subject (0) and sender (1) columns are decoded here; the type column is never
        // touched by this hook.
        if (column > 1) return std::nullopt;
        // The row's sub-item 2 holds the entry's index as text. A non-number, an index at or past
        // Count(), or an entry with no message all give nullopt, so a row that outlived a
        // shrinking center never indexes out of range.
        const std::optional<std::size_t> at = ParseInteger<std::size_t>(row.SubItem(2));
        if (!at || *at >= center_.Count() || !center_.Entry(*at).message) return std::nullopt;
        return MessageHeaderText(center_.Entry(*at).message->Headers,
                                 column == 0 ? "Subject" : "From");
    });
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("LVinteract"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setModel(model_.get());
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setStretchLastSection(false);
    // Pixel widths for subject, sender and type. Because the last section does not stretch, the
    // columns keep these widths when the window is resized.
    const int widths[] = {200, 175, 60};
    for (int i = 0; i < 3; ++i) list_->header()->resizeSection(i, widths[i]);
    layout->addWidget(list_, 1);

    deleteUnticked_ =
        new QCheckBox(QStringLiteral("Delete all the messages I haven't asked you to keep"), this);
    deleteUnticked_->setObjectName(QStringLiteral("cbDeleteUnticked"));
    // The box starts from the center's current flag, not from the options, so it shows what the
    // running center will use.
    deleteUnticked_->setChecked(center_.deleteUnticked);
    connect(deleteUnticked_, &QCheckBox::toggled, this, [this](bool on) {
        // Both the live flag and the stored option are updated, so the running center and the
        // saved setting agree after every toggle.
        center_.deleteUnticked = on;
        config::SetOptionFlag(options_, "Delete Unticked Interactive", on);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(deleteUnticked_, 1);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("Button1"));
    // Close only hides the window; applying the choices is left to hideEvent.
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    resize(500, 320);
}

TFRMinteract::~TFRMinteract() = default;

void TFRMinteract::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Only the window's own hiding applies the choices: not a minimised
    // desktop, nor the main window going to the tray (which hides this one
    // with it, without marking it hidden).
    if (event->spontaneous() || !isHidden() || center_.interact.Empty()) return;
    // Any answer other than Permission::Yes drops the choices for this hide, and they are not
    // applied later.
    if (gate_.Allowed(Command::MarkMessages) == Permission::Yes) center_.FormHide();
}

}  // namespace orvel::gui
