// The check cycle as orvel and orvel-check drive it: the check
// (mail_check.hpp), the deletion pass (deletion_pass.hpp), the delivery
// window (delivery_window.hpp) and the check timer (check_timer.hpp) over
// one message center, with the delivery window's buttons, the delivery mode
// and the timer's settings as commands.
//
// Single-threaded. The POP3 client pumps events between socket calls, so the
// delivery window's buttons can run in the middle of a visit; whether a
// check or a deletion may start is the command gate's answer
// (command_gate.hpp), the same the windows ask.
#pragma once

#include <cstdint>
#include <string>

#include "cycle/check_outcome.hpp"
#include "cycle/check_timer.hpp"
#include "cycle/command_gate.hpp"
#include "cycle/cycle_context.hpp"
#include "cycle/deletion_pass.hpp"
#include "cycle/delivery_window.hpp"
#include "cycle/mail_check.hpp"
#include "cycle/marks.hpp"
#include "cycle/message_center.hpp"

namespace orvel {

class CheckCycle {
  public:
    using Ports = CyclePorts;

    CheckCycle(Ports ports, CycleFolders folders);
    CheckCycle(const CheckCycle&) = delete;
    CheckCycle& operator=(const CheckCycle&) = delete;

    // ---- What the windows show and bind to
    MessageCenter& center() { return cx_.center; }
    const MessageCenter& center() const { return cx_.center; }
    Marks& marks() { return marks_; }
    const DeliveryWindow& delivery() const { return cx_.delivery; }
    // The same window for the bounce queue's runs, which show their progress there.
    DeliveryWindow& deliveryForBouncing() { return cx_.delivery; }
    // The delivery window and its queue tell these of their changes (null: nobody).
    void ObserveDelivery(DeliveryObserver* window, ListObserver* queue);
    const CheckTimer& timer() const { return cx_.timer; }
    const CheckOutcome& outcome() const { return cx_.outcome; }
    const CycleFolders& folders() const { return cx_.folders; }
    // What runs now, for the windows' command gate.
    RunMarks runMarks() const { return cx_.marks; }
    bool busy() const { return cx_.marks.busy; }
    bool deleting() const { return cx_.marks.deleting; }
    int messagesCounted() const { return check_.messagesCounted(); }
    // Rows of the deletion report, added by each deletion.
    const StringList& deletionReportRows() const { return deletion_.reportRows(); }
    StringList TakeDeletionReportRows() { return deletion_.TakeReportRows(); }

    // "Delete unauthorized email automatically" runs "Delete Spam" at the end
    // of every check. A caller that must show the lists first, or that was
    // not asked to delete (orvel-check run), leaves it to itself.
    void LeaveAutomaticDeletionToCaller(bool on) { automaticDeletionByCaller_ = on; }

    // One empty message list per configured account, in account order.
    void CreateAllMsgLists() { cx_.CreateAllMsgLists(); }
    TTavMsgList* AccountList(int account) { return cx_.AccountList(account); }

    // ---- The check
    void RetrieveMail();
    void Timer1Timer();
    void GetNextAccount1Click();
    void MnsubAccountsClick(int account);

    // ---- The delivery window's controls
    void CancelAllClick();  // "Cancel All"
    void SkipOneClick();    // "Skip One"
    void HideDelivery();    // "Hide", or any other way of hiding it
    void CloseDelivery();   // the close box: also empties the queue, unless a run reads it
    void ShowDelivery();
    void SetAutoClose(bool on);  // the window's check box, copied to the option

    // ---- Delivery mode and the incremental reference
    void Incremental1Click();
    void Complete1Click();
    void Deleteincrementalref1Click();

    // ---- Timer
    // "Time between checks" changed: the interval follows it.
    void TrackBar1Change(int minutes);
    void SetTimerEnabled(bool on);
    // "Stop Timer": pauses or resumes the timer; the end of a check, a
    // deletion or "Clear MQE" leave a pause as it is. Returns the new state.
    bool ToggleTimerPause();
    bool timerPaused() const { return cx_.timer.paused(); }
    void SetTimerInterval(int64_t ms);
    // Runs Timer1Timer when the timer is due; true when it ran.
    bool PollTimer();
    // The start-up actions' last steps: with "Retrieve message list
    // immediately upon start" the first check comes after one second (the
    // check puts the interval back); then the timer runs.
    void StartTimerAtStartUp();

    // ---- Deletion and quarantine
    void btndeleteClick() { deletion_.btndeleteClick(); }
    void tlbtnClearMQEClick() { deletion_.tlbtnClearMQEClick(); }
    void QuarantineCountCheck() { deletion_.QuarantineCountCheck(); }

  private:
    CycleContext cx_;
    Marks marks_;
    MailCheck check_;
    DeletionPass deletion_;
    bool automaticDeletionByCaller_ = false;

    // A check or deletion has not returned yet (a cancelled one included).
    bool RunGoesOn() const;
    void BtnCancelClick();
    void EndOfCheck();
    void SetDeliveryMode(bool incremental);
};

}  // namespace orvel
