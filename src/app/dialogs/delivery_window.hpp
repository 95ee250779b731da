// The delivery window: the check's and the deletion's progress, the account
// queue, and the buttons that skip the current account or cancel the rest.
//
// It shows the core's delivery window model and nothing else: every change
// of the model (a notice per command) is copied onto the widgets, and each
// button forwards to the check cycle after asking the command gate. Whether
// the window is on screen is the model's too; the close box and Escape are
// forwarded like "Hide", and the window goes when the model says so.
//
// The buttons work during a transfer because the POP3 client lets Qt run
// pending events between its socket calls.
#pragma once

#include <QDialog>

#include "cycle/command_gate.hpp"
#include "cycle/delivery_window.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace orvel {
class CheckCycle;
}

namespace orvel::gui {

class ListTableModel;

class TFrmWait : public QDialog, private DeliveryObserver {
    Q_OBJECT
  public:
    // `cycle` must outlive the window.
    explicit TFrmWait(CheckCycle& cycle, QWidget* parent = nullptr);
    ~TFrmWait() override;

    // The controls, for the windows that bring this one forward and for tests.
    QLabel& lblProgress() { return *lblProgress_; }
    QLabel& lbaccounstats() { return *lbaccounstats_; }
    QProgressBar& pbnbmsgs() { return *pbnbmsgs_; }
    QTreeView& LVWaitAccounts() { return *queueView_; }
    QPushButton& btncancelone() { return *btncancelone_; }
    QPushButton& btncancelall() { return *btncancelall_; }
    QPushButton& Button1() { return *btnHide_; }
    QCheckBox& cbClosewindowafterdel() { return *cbClosewindowafterdel_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  public slots:
    void reject() override;

  private:
    CheckCycle& cycle_;
    QLabel* lblProgress_ = nullptr;
    QLabel* lbaccounstats_ = nullptr;
    QProgressBar* pbnbmsgs_ = nullptr;
    QTreeView* queueView_ = nullptr;
    ListTableModel* queueModel_ = nullptr;
    QPushButton* btncancelone_ = nullptr;
    QPushButton* btncancelall_ = nullptr;
    QPushButton* btnHide_ = nullptr;
    QCheckBox* cbClosewindowafterdel_ = nullptr;

    void DeliveryWindowChanged() override;
    void ShowQueueColumns();
    void FollowFocusedRow(int row);
    // Runs `action` when the gate lets `command` run now.
    template <class Action>
    void IfAllowed(Command command, Action action);
};

}  // namespace orvel::gui
