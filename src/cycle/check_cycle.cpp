#include "cycle/check_cycle.hpp"

#include "config/option_values.hpp"

namespace orvel {

CheckCycle::CheckCycle(Ports ports, CycleFolders folders)
    : cx_(ports, std::move(folders)),
      marks_(cx_.center, ports.templates, ports.prompt),
      check_(cx_),
      deletion_(cx_) {}

void CheckCycle::ObserveDelivery(DeliveryObserver* window, ListObserver* queue) {
    cx_.delivery.SetObserver(window);
    cx_.delivery.queue().SetObserver(queue);
}

// ---------------------------------------------------------------- the check

void CheckCycle::RetrieveMail() {
    if (check_.Run()) EndOfCheck();
}

void CheckCycle::EndOfCheck() {
    const config::SettingsValues& s = cx_.p.options.settings;
    if (s.automatic_deletion && !automaticDeletionByCaller_) btndeleteClick();
    if (s.auto_adjust_timer) {
        // Milliseconds as the timer holds them: a signed 32-bit number.
        const auto v =
            static_cast<int32_t>(static_cast<uint32_t>(check_.messagesCounted()) * 10000u);
        if (v >= 0 && cx_.timer.intervalMs() < v) SetTimerInterval(v);
    }
    cx_.Doendretrieval();
    cx_.p.views.navigator.ArrangeToolbars();
    if (!cx_.center.interact.Empty()) cx_.p.views.navigator.ShowInteractiveWindow();
}

void CheckCycle::Timer1Timer() {
    RetrieveMail();
    SetTimerInterval(int64_t{cx_.p.options.settings.time_bar} * 60000);
}

void CheckCycle::GetNextAccount1Click() {
    cx_.p.views.status.RestoreCaption();
    check_.Request(QueueRequest::NextAccount);
    Timer1Timer();
}

void CheckCycle::MnsubAccountsClick(int account) {
    cx_.p.accounts.Activate(account);
    check_.Request(QueueRequest::SingleAccount);
    RetrieveMail();
}

// ------------------------------------------------- the delivery window

void CheckCycle::BtnCancelClick() {
    check_.NoteCancelled();
    cx_.p.pop.Abort();
    cx_.Doendretrieval();
    cx_.p.views.status.ClearStatus();
}

bool CheckCycle::RunGoesOn() const {
    // A cancelled deletion has lost its busy mark but still walks its queue.
    return cx_.marks.busy || cx_.marks.deleting;
}

// A press stays on the button until the run takes note of it; with no run
// there is nobody to take note, and a press left standing would cancel the
// next check at its first account.
void CheckCycle::CancelAllClick() {
    BtnCancelClick();
    if (RunGoesOn()) cx_.delivery.CancelAll();
}

void CheckCycle::SkipOneClick() {
    BtnCancelClick();
    if (RunGoesOn()) cx_.delivery.SkipOne();
}

void CheckCycle::HideDelivery() { cx_.delivery.Hide(); }

// The running check walks the queue row by row: emptying it under the run
// would end the check as a "Cancel All" nobody pressed, so a close during a
// run only hides the window.
void CheckCycle::CloseDelivery() {
    if (RunGoesOn())
        cx_.delivery.Hide();
    else
        cx_.delivery.Close();
}

void CheckCycle::ShowDelivery() { cx_.delivery.Show(); }

void CheckCycle::SetAutoClose(bool on) {
    config::SetOptionFlag(cx_.p.options, config::kDeliveryScreenValue, on);
    cx_.delivery.SetAutoClose(on);
}

// ------------------------------------------------- delivery mode

void CheckCycle::SetDeliveryMode(bool incremental) {
    config::SetOptionFlag(cx_.p.options, config::kDeliveryMethodValue, incremental);
    cx_.p.pop.SetIncremental(incremental);
    cx_.p.views.status.ShowDeliveryMode(incremental);
}

void CheckCycle::Incremental1Click() { SetDeliveryMode(true); }

void CheckCycle::Complete1Click() { SetDeliveryMode(false); }

void CheckCycle::Deleteincrementalref1Click() { cx_.p.pop.ClearKnownUIDLs(); }

// ------------------------------------------------- the timer

void CheckCycle::TrackBar1Change(int minutes) {
    // Set as a load sets it (1 to 60 minutes); the timer follows what was kept.
    config::SetOptionNumber(cx_.p.options, config::kTimeBarValue, minutes);
    SetTimerInterval(int64_t{cx_.p.options.settings.time_bar} * 60000);
}

void CheckCycle::SetTimerEnabled(bool on) { cx_.timer.SetEnabled(on); }

bool CheckCycle::ToggleTimerPause() {
    cx_.timer.SetPaused(!cx_.timer.paused());
    return cx_.timer.paused();
}

void CheckCycle::SetTimerInterval(int64_t ms) { cx_.timer.SetInterval(ms); }

void CheckCycle::StartTimerAtStartUp() {
    if (cx_.p.options.settings.start_immediately) SetTimerInterval(1000);
    SetTimerEnabled(true);
}

bool CheckCycle::PollTimer() {
    if (!cx_.timer.Fire()) return false;
    Timer1Timer();
    return true;
}

}  // namespace orvel
