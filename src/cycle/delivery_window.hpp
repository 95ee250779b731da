// The delivery window as a model: shown or not, its caption, the two
// labels, the progress bar, the account queue, the "Skip One" and "Cancel
// All" buttons and the "close automatically" box.
//
// Each command changes the window and tells the observer once; the queue is
// a list model of its own and tells its own observer row by row. The two
// cancel requests live in the buttons' enabled state: a pressed button is
// disabled until the run takes note of it, however the window is hidden in
// between (a hidden window must not take back a "Cancel All").
#pragma once

#include <string>

#include "common/observer_slot.hpp"
#include "cycle/list_model.hpp"
#include "cycle/progress_kind.hpp"

namespace orvel {

// What the queue rows say once "Cancel All" or "Skip One" has stopped them.
inline constexpr char kAllCancelledText[] = "All deliveries cancelled";
inline constexpr char kSkippedText[] = "Current operation cancelled";

class DeliveryObserver {
  public:
    virtual ~DeliveryObserver() = default;
    // Anything but the queue's rows changed.
    virtual void DeliveryWindowChanged() = 0;
};

class DeliveryWindow {
  public:
    void SetObserver(DeliveryObserver* observer) { observer_.Set(observer); }

    bool visible() const { return visible_; }
    const std::string& caption() const { return caption_; }
    const std::string& progressLabel() const { return progressLabel_; }  // lblProgress
    const std::string& accountStats() const { return accountStats_; }    // lbaccounstats
    int progressMax() const { return progressMax_; }
    int progressPos() const { return progressPos_; }
    bool cancelAllEnabled() const { return cancelAllEnabled_; }
    bool skipOneEnabled() const { return skipOneEnabled_; }
    // "Close this window automatically after each delivery or deletion operation"
    bool autoClose() const { return autoClose_; }
    // LVWaitAccounts: caption (account number), "Full Address", "Message Processing".
    const ListModel& queue() const { return queue_; }
    ListModel& queue() { return queue_; }

    void Show();
    // Only hides: a pressed button stays pressed until the run takes note.
    void Hide();
    // Hidden, and the queue emptied (the cycle does not close it while a
    // run reads the queue).
    void Close();
    void SetAutoClose(bool on);
    void SetCaption(const std::string& caption);
    // A progress text (with its leading blank) where its kind shows it: a
    // label, or the focused queue row's "Message Processing".
    void ShowProgress(ProgressKind kind, const std::string& text);
    void SetAccountStats(const std::string& text);
    void SetProgress(int max, int pos);
    void SetProgressMax(int max);
    void SetProgressPos(int pos);
    void StepProgress();
    // The buttons pressed: disabled, and the focused queue row says so.
    void CancelAll();
    void SkipOne();
    // The run has taken note of a press.
    void EnableButtons();
    void EnableSkipOne();
    void EnableCancelAll();

  private:
    bool visible_ = false;
    std::string caption_ = "Brennix' Orvel... Retrieving Email List";
    std::string progressLabel_ = "Please wait while OrvelGuard! connects to your server...";
    std::string accountStats_ = "Current account:";
    int progressMax_ = 1;
    int progressPos_ = 0;
    bool cancelAllEnabled_ = true;
    bool skipOneEnabled_ = true;
    bool autoClose_ = true;
    ListModel queue_;
    ObserverSlot<DeliveryObserver> observer_;

    void SetFocusedRowText(const std::string& text);
    void Changed() const;
};

}  // namespace orvel
