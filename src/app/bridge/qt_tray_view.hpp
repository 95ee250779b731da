// The tray icon of orvel: its menu, its hint, the animation while a check
// runs, the balloon, and the main window hidden into it. Where the desktop
// has no tray the window is never hidden (nobody could bring it back) and
// the rest shows nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

#include "cycle/desktop_views.hpp"

class QMenu;
class QWidget;

namespace orvel::gui {

class QtTrayView : public QObject, public TrayView {
    Q_OBJECT
  public:
    // `window` is the one hidden into the tray; `menu` the tray's menu.
    // `trayAvailable`: whether the desktop shows a tray (asked of Qt by default).
    QtTrayView(QWidget& window, QMenu* menu, bool trayAvailable);
    ~QtTrayView() override;

    bool TrayAvailable() const { return icon_ != nullptr; }
    bool Animating() const { return animation_.isActive(); }
    QIcon CurrentIcon() const { return current_; }
    QString Hint() const { return hint_; }

    // TrayView
    void SetTrayAnimation(bool cycling) override;
    void SetTrayImage(int image) override;
    void SetTrayHint(const std::string& hint) override;
    void ShowBalloon(const std::string& title, const std::string& text, int timeoutMs) override;
    bool HiddenInTray() const override { return hidden_; }
    void HideToTray() override;

    // Out of the tray, shown and to the front.
    void Restore();

  signals:
    // The icon was clicked: the window came back and wants its toolbars.
    void restored();

  private:
    QWidget& window_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QTimer animation_;
    int frame_ = 0;
    QIcon current_;
    QString hint_;
    bool hidden_ = false;

    void SetIcon(const QIcon& icon);
};

}  // namespace orvel::gui
