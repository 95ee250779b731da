/*
 * Shows the core's tray state on a QSystemTrayIcon that exists only when a tray is available.
 * Without one, the setters still record their values in current_ and hint_. A click or
 * double-click on the icon restores the main window and emits restored. While the animation runs,
 * a timer steps frame_ through kAnimationFrames and shows each drawn frame.
 */
#include "app/bridge/qt_tray_view.hpp"

#include <QMenu>
#include <QWidget>

#include "app/bridge/drawn_images.hpp"

namespace orvel::gui {

namespace {
// How long each animation frame stays, in milliseconds.
constexpr int kFrameMs = 200;
}

QtTrayView::QtTrayView(QWidget& window, QMenu* menu, bool trayAvailable) : window_(window) {
    if (trayAvailable) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        icon_->setContextMenu(menu);
        connect(
            icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    Restore();
                    emit restored();
                }
            });
    }
    connect(&animation_, &QTimer::timeout, this, [this] {
        // Wraps around: after frame kAnimationFrames - 1 comes frame 0.
        frame_ = (frame_ + 1) % kAnimationFrames;
        SetIcon(AnimationFrame(frame_));
    });
    animation_.setInterval(kFrameMs);
    SetTrayImage(10);
    SetTrayHint("Brennix' Orvel Guard!");
    if (icon_) icon_->show();
}

QtTrayView::~QtTrayView() = default;

void QtTrayView::SetIcon(const QIcon& icon) {
    current_ = icon;
    if (icon_) icon_->setIcon(icon);
}

void QtTrayView::SetTrayAnimation(bool cycling) {
    // Asking for the state already in force does nothing, so a running animation is not restarted
    // at frame 0.
    if (cycling == animation_.isActive()) return;
    if (cycling) {
        frame_ = 0;
        SetIcon(AnimationFrame(frame_));
        animation_.start();
    } else {
        animation_.stop();
    }
}

void QtTrayView::SetTrayImage(int image) { SetIcon(QIcon(SmallImage(image, 32))); }

void QtTrayView::SetTrayHint(const std::string& hint) {
    hint_ = QString::fromStdString(hint);
    if (icon_) icon_->setToolTip(hint_);
}

void QtTrayView::ShowBalloon(const std::string& title, const std::string& text, int timeoutMs) {
    // Empty text, no icon, or a desktop without tray messages: no balloon is shown.
    if (text.empty() || !icon_ || !QSystemTrayIcon::supportsMessages()) return;
    icon_->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                       QSystemTrayIcon::Information, timeoutMs);
}

void QtTrayView::HideToTray() {
    // Without a tray the window would be out of reach: it stays on screen.
    if (!icon_) return;
    hidden_ = true;
    window_.hide();
}

void QtTrayView::Restore() {
    hidden_ = false;
    // showNormal also brings back a minimized window; raise and activateWindow then put it in
    // front with focus.
    window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

}  // namespace orvel::gui
