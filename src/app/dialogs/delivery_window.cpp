#include "app/dialogs/delivery_window.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bridge/display_text.hpp"
#include "app/bridge/list_table_model.hpp"
#include "app/bridge/row_icons.hpp"
#include "cycle/check_cycle.hpp"
#include "cycle/images.hpp"
#include "qtsupport/plain_text.hpp"

namespace orvel::gui {
namespace {

constexpr int kIconSize = 16;

// An envelope, open (outline) or holding mail (filled).
QPixmap Envelope(bool full) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(full ? QColor(250, 210, 80) : QColor(255, 255, 255));
    const QRectF body(1.5, 3.5, 13, 9);
    p.drawRect(body);
    p.drawPolyline(QPolygonF{body.topLeft(), QPointF(8, 9), body.topRight()});
    return pixmap;
}

// A clock face: waiting for its turn, or being visited now.
QPixmap Clock(const QColor& face) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(face);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 8));
    return pixmap;
}

// The queue's images: the desktop theme's icon where one fits, ours otherwise.
QIcon QueueIcon(int image) {
    switch (image) {
        case kImageQueued:
            return QIcon::fromTheme(QStringLiteral("appointment-soon"),
                                    QIcon(Clock(QColor(220, 220, 220))));
        case kImageNoMail:
            return QIcon::fromTheme(QStringLiteral("mail-read"), QIcon(Envelope(false)));
        case kImageMail:
            return QIcon::fromTheme(QStringLiteral("mail-unread"), QIcon(Envelope(true)));
        case kImageChecking:
            return QIcon::fromTheme(QStringLiteral("mail-send-receive"),
                                    QIcon(Clock(QColor(150, 200, 250))));
        default:
            return {};
    }
}

}  // namespace

TFrmWait::TFrmWait(CheckCycle& cycle, QWidget* parent) : QDialog(parent), cycle_(cycle) {
    setObjectName(QStringLiteral("FrmWait"));
    setModal(false);
    // No caption buttons but the close box, which the window manager may
    // offer anyway; it is forwarded as the model's close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(492, 366);

    lblProgress_ = MakePlainLabel({}, *this);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));
    lbaccounstats_ = MakePlainLabel({}, *this);
    lbaccounstats_->setObjectName(QStringLiteral("lbaccounstats"));
    for (QLabel* label : {lblProgress_, lbaccounstats_}) label->setWordWrap(false);

    pbnbmsgs_ = new QProgressBar(this);  // Qt's ownership: the parent deletes it
    pbnbmsgs_->setObjectName(QStringLiteral("pbnbmsgs"));

    // The window observes the model first: registering clears the queue's
    // slot, which the table model then takes.
    cycle_.ObserveDelivery(this, nullptr);
    queueModel_ = new ListTableModel(cycle_.delivery().queue(),
                                     {QStringLiteral("Account"), QStringLiteral("Full Address"),
                                      QStringLiteral("Message Processing")},
                                     this);
    auto* icons = new RowIcons(QueueIcon, this);
    icons->setSourceModel(queueModel_);

    auto* tabs = new QTabWidget(this);
    queueView_ = new QTreeView(tabs);
    queueView_->setObjectName(QStringLiteral("LVWaitAccounts"));
    queueView_->setModel(icons);
    queueView_->setRootIsDecorated(false);
    queueView_->setUniformRowHeights(true);
    queueView_->setItemsExpandable(false);
    queueView_->setSelectionMode(QAbstractItemView::SingleSelection);
    queueView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    queueView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs->addTab(queueView_, QStringLiteral("Accounts"));
    connect(queueModel_, &QAbstractItemModel::modelReset, this, [this] { ShowQueueColumns(); });
    connect(queueModel_, &ListTableModel::focusChanged, this,
            [this](int row) { FollowFocusedRow(row); });

    btncancelone_ = new QPushButton(QStringLiteral("Skip One"), this);
    btncancelone_->setObjectName(QStringLiteral("btncancelone"));
    btncancelall_ = new QPushButton(QStringLiteral("Cancel All"), this);
    btncancelall_->setObjectName(QStringLiteral("btncancelall"));
    btnHide_ = new QPushButton(QStringLiteral("Hide"), this);
    btnHide_->setObjectName(QStringLiteral("Button1"));
    for (QPushButton* b : {btncancelone_, btncancelall_, btnHide_}) b->setAutoDefault(false);
    cbClosewindowafterdel_ = new QCheckBox(
        QStringLiteral("Close this window automatically after each delivery or deletion operation"),
        this);
    cbClosewindowafterdel_->setObjectName(QStringLiteral("cbClosewindowafterdel"));

    connect(btncancelone_, &QPushButton::clicked, this,
            [this] { IfAllowed(Command::SkipOne, [this] { cycle_.SkipOneClick(); }); });
    connect(btncancelall_, &QPushButton::clicked, this,
            [this] { IfAllowed(Command::CancelAll, [this] { cycle_.CancelAllClick(); }); });
    connect(btnHide_, &QPushButton::clicked, this,
            [this] { IfAllowed(Command::HideWindow, [this] { cycle_.HideDelivery(); }); });
    // `clicked` is the user's alone: the model's own changes are set with
    // signals blocked and never come back as a command.
    connect(cbClosewindowafterdel_, &QCheckBox::clicked, this, [this](bool on) {
        IfAllowed(Command::ChangeOptions, [this, on] { cycle_.SetAutoClose(on); });
        DeliveryWindowChanged();  // a refused change shows the model's state again
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btncancelone_);
    buttons->addWidget(btncancelall_);
    buttons->addStretch();
    buttons->addWidget(btnHide_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProgress_);
    layout->addWidget(lbaccounstats_);
    layout->addWidget(pbnbmsgs_);
    layout->addWidget(tabs, 1);
    layout->addWidget(cbClosewindowafterdel_);
    layout->addLayout(buttons);

    ShowQueueColumns();
    FollowFocusedRow(cycle_.delivery().queue().Focused());
    DeliveryWindowChanged();
}

TFrmWait::~TFrmWait() {
    // Both slots are freed now: the table model, a child, goes only after
    // this body, and must hear nothing more from the queue meanwhile.
    cycle_.ObserveDelivery(nullptr, nullptr);
}

template <class Action>
void TFrmWait::IfAllowed(Command command, Action action) {
    if (Allowed(command, cycle_.runMarks()) == Permission::Yes) action();
}

void TFrmWait::DeliveryWindowChanged() {
    const DeliveryWindow& model = cycle_.delivery();
    setWindowTitle(DisplayText(model.caption()));
    lblProgress_->setText(DisplayText(model.progressLabel()));
    lbaccounstats_->setText(DisplayText(model.accountStats()));
    const int max = std::max(1, model.progressMax());
    pbnbmsgs_->setRange(0, max);
    pbnbmsgs_->setValue(std::clamp(model.progressPos(), 0, max));
    btncancelone_->setEnabled(model.skipOneEnabled());
    btncancelall_->setEnabled(model.cancelAllEnabled());
    {
        const QSignalBlocker quiet(cbClosewindowafterdel_);
        cbClosewindowafterdel_->setChecked(model.autoClose());
    }
    if (model.visible() && !isVisible()) {
        show();
        raise();
        activateWindow();
    } else if (!model.visible() && isVisible()) {
        hide();
    }
}

void TFrmWait::ShowQueueColumns() {
    // The widths the core asks for, but never narrower than the header's own
    // text: the first column also holds the row's icon here.
    QHeaderView& header = *queueView_->header();
    const std::vector<int>& widths = cycle_.delivery().queue().columnWidths;
    for (std::size_t c = 0; c < widths.size() && c < 3; ++c) {
        const int column = static_cast<int>(c);
        header.resizeSection(column, std::max(widths[c], header.sectionSizeHint(column)));
    }
}

void TFrmWait::FollowFocusedRow(int row) {
    if (row < 0 || row >= queueView_->model()->rowCount()) {
        queueView_->clearSelection();
        return;
    }
    const QModelIndex at = queueView_->model()->index(row, 0);
    queueView_->setCurrentIndex(at);
    queueView_->scrollTo(at);
}

void TFrmWait::closeEvent(QCloseEvent* event) {
    // The model decides: it hides the window, and empties the queue only
    // when no run reads it.
    event->ignore();
    IfAllowed(Command::HideWindow, [this] { cycle_.CloseDelivery(); });
}

void TFrmWait::reject() {
    // Escape hides, as "Hide" does.
    IfAllowed(Command::HideWindow, [this] { cycle_.HideDelivery(); });
}

}  // namespace orvel::gui
