/*
 * Lists the bouncing center's log in a tree view through a ListTableModel wrapped in a RowIcons
 * proxy, which draws a small square per row from the icon numbers. BindModel rebuilds both models
 * only when the log's column captions differ from the ones already shown. Reload must reload the
 * center before rebinding. The toolbar commands and the double click forward to the center,
 * passing either the sorted selected rows or only the current row, together with one file opener.
 * The prompt is used only for a failed report.
 */
#include "app/pages/bouncing_center_page.hpp"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/bridge/display_text.hpp"
#include "app/bridge/list_table_model.hpp"
#include "app/bridge/qt_desktop_services.hpp"
#include "app/bridge/row_icons.hpp"
#include "platform/prompt.hpp"

namespace orvel::gui {

namespace {

// A small square: green for an excerpt that can be opened, grey outline for
// none, blue with a white arrow for a row whose bouncer waits to be sent.
QIcon RowIcon(int image) {
    // A 16×16 transparent canvas. The 2.5 offset puts the antialiased one-pixel outline of the
    // 11-pixel square on whole pixels.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(2.5, 2.5, 11, 11);
    switch (image) {
        case kIconExcerpt:
            p.setBrush(QColor(0x2e, 0xa0, 0x43));
            p.setPen(QColor(0x1b, 0x60, 0x28));
            p.drawRect(square);
            break;
        case kIconQueued:
            p.setBrush(QColor(0x30, 0x70, 0xc0));
            p.setPen(QColor(0x1c, 0x43, 0x73));
            p.drawRect(square);
            p.setPen(QPen(Qt::white, 1.6));
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            p.drawLine(QPointF(8.5, 5.5), QPointF(11, 8));
            p.drawLine(QPointF(8.5, 10.5), QPointF(11, 8));
            break;
        case kIconNoExcerpt:
            p.setBrush(Qt::NoBrush);
            p.setPen(QColor(0xa0, 0xa0, 0xa0));
            p.drawRect(square);
            break;
        // Any other image number gives a null icon, so the row shows no icon.
        default:
            return {};
    }
    return QIcon(pixmap);
}

}  // namespace

BouncingCenterPage::BouncingCenterPage(BouncingCenter& center, std::string quarantineFolder,
                                       Prompt& prompt, FileOpener open, QWidget* parent)
    : QWidget(parent),
      center_(center),
      quarantineFolder_(std::move(quarantineFolder)),
      prompt_(prompt),
      open_(open ? std::move(open) : FileOpener(OpenLocalFile)) {
    auto* layout = new QVBoxLayout(this);
    header_ = new QLabel(QString::fromLatin1(kBouncingCenterHeader), this);
    header_->setObjectName(QStringLiteral("BouncingCenterHeader"));
    header_->setTextFormat(Qt::PlainText);
    header_->setWordWrap(true);
    layout->addWidget(header_);

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("lvbouncers"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets Rescue and Bounce act on several rows at once.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAllColumnsShowFocus(true);
    // Grid lines, as a report-style list draws them.
    list_->setStyleSheet(
        QStringLiteral("QTreeView#lvbouncers::item { border-right: 1px solid palette(mid); "
                       "border-bottom: 1px solid palette(mid); }"));
    layout->addWidget(list_, 1);
    // Both the double click and activation (Enter) open the current row's excerpt.
    connect(list_, &QTreeView::doubleClicked, this, [this] { OpenExcerpt(); });
    connect(list_, &QTreeView::activated, this, [this] { OpenExcerpt(); });
    BindModel();
}

BouncingCenterPage::~BouncingCenterPage() {
    // The view lets go of the models before they go.
    list_->setModel(nullptr);
}

void BouncingCenterPage::BindModel() {
    // Rebinding is skipped while the captions are unchanged, which keeps the selection and the
    // column widths. The first call always builds, because model_ is still null.
    if (model_ && shownCaptions_ == center_.captions()) return;
    shownCaptions_ = center_.captions();
    // A list has one observer: the old model lets go first.
    list_->setModel(nullptr);
    // The proxy is destroyed before its source model, after the view has already let go of both.
    icons_.reset();
    model_.reset();
    QStringList headers;
    for (const std::string& caption : shownCaptions_) headers << DisplayText(caption);
    auto model = std::make_unique<ListTableModel>(center_.list(), headers);
    auto icons = std::make_unique<RowIcons>(RowIcon);
    // The view sees only the proxy, which draws its icons over the table model's rows.
    icons->setSourceModel(model.get());
    list_->setModel(icons.get());
    // Ownership passes to the members only after the view is attached to the new proxy.
    icons_ = std::move(icons);
    model_ = std::move(model);
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Starting widths for columns 0, 1, 3 and 4. Other columns keep their default width, and the
    // user can resize all of them.
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 150);
    list_->setColumnWidth(3, 220);
    list_->setColumnWidth(4, 180);
}

void BouncingCenterPage::Reload() {
    // Loading can change the captions, so BindModel runs afterwards to decide whether a new model
    // is needed.
    center_.LoadBouncers();
    BindModel();
}

RowSelection BouncingCenterPage::Selected() const {
    RowSelection rows;
    // The view has no selection model before a model is set, which gives an empty selection.
    if (!list_->selectionModel()) return rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // selectedRows reports rows in selection order. Sorting them gives top to bottom, so picking
    // row 5 and then row 2 gives {2, 5}.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void BouncingCenterPage::OpenExcerpt() {
    RowSelection rows;
    // Uses the current row rather than the selection. With no current index, an empty selection is
    // passed to the center.
    if (const QModelIndex current = list_->currentIndex(); current.isValid())
        rows.push_back(static_cast<std::size_t>(current.row()));
    center_.lvbouncersDblClick(rows, open_);
}

void BouncingCenterPage::Report() {
    // Only a failed report is told to the user.
    const ReportOutcome outcome = center_.tlbtnPrintreportClick(open_);
    if (outcome.Failed()) prompt_.Message(outcome.error);
}

void BouncingCenterPage::OpenQuarantine() { open_(quarantineFolder_); }

// Rescue and Bounce both end here, differing only in the template kind passed with the selected
// rows.
void BouncingCenterPage::Answer(TemplateKind kind) { center_.tlbtnrejectClick(Selected(), kind); }

}  // namespace orvel::gui
