/*
 * Builds the fixed-size updater window and ties it to the model. The model's `changed` callback
 * redraws the caption, status and progress, and the two buttons call the model directly. The first
 * show queues a single fetch; after a successful fetch the rows are listed with check boxes, and
 * each tick goes back to the model by row index. Without a model the controls are built but
 * nothing is wired.
 */
#include "updater/main_window.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "qtsupport/plain_text.hpp"
#include "update/updater_model.hpp"

namespace orvel::gui {

namespace {

constexpr int kClientWidth = 527;
constexpr int kClientHeight = 327;

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TUpdaterForm::TUpdaterForm(update::UpdaterModel* model, QWidget* parent)
    : QMainWindow(parent), model_(model) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Brennix' Orvel Web Updater"));
    // Title bar with system menu, minimize and close but no maximize; the fixed-size hint and the
    // fixed layout below keep the window from being resized.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    auto* picture = new QLabel(central);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(96, 96));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setFixedWidth(110);
    columns->addWidget(picture);

    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);
    lbVersion_ = MakePlainLabel(QStringLiteral("Version on server is: "), *central);
    lbVersion_->setObjectName(QStringLiteral("lbVersion"));
    right->addWidget(lbVersion_);
    auto* label1 = MakePlainLabel(
        QStringLiteral("Please tick the items you'd like to update, then click..."), *central);
    label1->setObjectName(QStringLiteral("Label1"));
    right->addWidget(label1);

    lv_ = new QTreeWidget(central);
    lv_->setObjectName(QStringLiteral("lv"));
    lv_->setRootIsDecorated(false);
    lv_->setColumnCount(3);
    // Without a model the third header reads only "On ".
    const QString host = model_ ? Text(model_->serverColumnCaption()) : QStringLiteral("On ");
    lv_->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("On This Computer"), host});
    lv_->header()->resizeSection(0, 100);
    lv_->header()->resizeSection(1, 125);
    lv_->header()->resizeSection(2, 125);
    right->addWidget(lv_, 1);

    pbar_ = new QProgressBar(central);
    pbar_->setObjectName(QStringLiteral("PBar"));
    pbar_->setTextVisible(false);
    // Hidden until the model reports visible progress.
    pbar_->setVisible(false);
    right->addWidget(pbar_);

    auto* buttons = new QHBoxLayout;
    button1_ = new QPushButton(QStringLiteral("Update my Selection"), central);
    button1_->setObjectName(QStringLiteral("Button1"));
    button2_ = new QPushButton(QStringLiteral("Abort Download"), central);
    button2_->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch(1);
    buttons->addWidget(button1_);
    buttons->addWidget(button2_);
    right->addLayout(buttons);
    setCentralWidget(central);

    status_ = new QLabel(QStringLiteral("Gauge is ready"), this);
    status_->setObjectName(QStringLiteral("abfStatusBar1"));
    MakePlain(*status_);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(false);

    // The client area is the design's; the bars add their own height.
    central->setFixedSize(kClientWidth, kClientHeight);
    // The window takes its layout's size, so it stays at 527 by 327 plus the height of the status
    // bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Returning here leaves the buttons and the check boxes unconnected.
    if (!model_) return;
    model_->changed = [this] { ShowModel(); };
    connect(button1_, &QPushButton::clicked, this, [this] { model_->UpdateSelection(); });
    connect(button2_, &QPushButton::clicked, this, [this] { model_->AbortDownload(); });
    // itemChanged fires for any edit of a row, which is why RowChanged filters on column 0.
    connect(lv_, &QTreeWidget::itemChanged, this, &TUpdaterForm::RowChanged);
    ShowModel();
}

QString TUpdaterForm::StatusText() const { return status_->text(); }

void TUpdaterForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // std::exchange sets the flag and returns its old value, so only the first show queues the
    // fetch. The zero timer runs FormShow from the event loop once the show event has been
    // handled.
    if (model_ && !std::exchange(shown_, true))
        QTimer::singleShot(0, this, &TUpdaterForm::FormShow);
}

void TUpdaterForm::FormShow() {
    if (!model_) return;
    // A false result means the model has already told the user about the failure.
    if (!model_->GetInfoFromServer()) {
        close();
        return;
    }
    FillRows();
}

void TUpdaterForm::FillRows() {
    // Blocks itemChanged while the rows are rebuilt, so each setCheckState does not call
    // SetTicked; signals resume when `quiet` goes out of scope.
    QSignalBlocker quiet(lv_);
    lv_->clear();
    for (const update::UpdaterRow& row : model_->rows()) {
        auto* item = new QTreeWidgetItem(
            lv_, {Text(row.caption), Text(row.localDate), Text(row.serverDate)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(0, Text(row.caption));
    }
    // The item names are longer here than the 100 pixels of the first column
    // hold beside a check box: widen it to the names, never below 100.
    lv_->resizeColumnToContents(0);
    lv_->header()->resizeSection(0, std::max(100, lv_->columnWidth(0)));
}

void TUpdaterForm::RowChanged(QTreeWidgetItem* item, int column) {
    if (column != 0) return;
    // The tree's index equals the model's row index because FillRows adds the rows in model order
    // and the tree is not sorted.
    model_->SetTicked(static_cast<std::size_t>(lv_->indexOfTopLevelItem(item)),
                      item->checkState(0) == Qt::Checked);
}

void TUpdaterForm::ShowModel() {
    lbVersion_->setText(Text(model_->versionCaption()));
    // After WithNewlines, each line break becomes a space so the text fits the one-line status
    // bar.
    status_->setText(WithNewlines(Text(model_->status())).replace('\n', ' '));
    pbar_->setVisible(model_->progressVisible());
    const std::int64_t max = model_->progressMax();
    // A bar counts in int: large files are shown in kilobytes.
    const int scale = max > (1 << 30) ? 1024 : 1;
    // A maximum of 0 is raised to 1, so the bar never gets an empty range.
    pbar_->setMaximum(static_cast<int>(std::max<std::int64_t>(max / scale, 1)));
    // The position is clamped to the maximum, so bytes beyond the expected size leave the bar
    // full.
    pbar_->setValue(static_cast<int>(std::min(model_->progressPosition(), max) / scale));
}

}  // namespace orvel::gui
