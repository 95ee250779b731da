// "Delete Spam": the deletion pass over the accounts of the last check's
// queue, with the deletion log, the journals and the excerpts in the
// quarantine folder; and "Clear MQE", which empties that folder.
#pragma once

#include <string>

#include "common/text.hpp"
#include "cycle/cycle_context.hpp"

namespace orvel {

class PassRecord;
class RunGuard;

class DeletionPass {
  public:
    explicit DeletionPass(CycleContext& cx);
    DeletionPass(const DeletionPass&) = delete;
    DeletionPass& operator=(const DeletionPass&) = delete;

    // "Delete Spam"; refused (the delivery window is shown) while a check
    // or another deletion runs.
    void btndeleteClick();

    // "Clear MQE".
    void tlbtnClearMQEClick();
    // Start-up: "Clear MQE" when the folder holds more files than the log may.
    void QuarantineCountCheck();

    // Rows of the deletion report, added by each deletion with excerpts.
    const StringList& reportRows() const { return reportRows_; }
    // The rows, for the report, which starts empty again.
    StringList TakeReportRows();

  private:
    CycleContext& cx_;
    StringList reportRows_;

    // The marked entries counted; the others go to the incremental reference.
    int something2delete();
    void GoDeleteThemAll(RunGuard& guard);
    bool DeleteInAccount(std::size_t row, PassRecord& pass, RunGuard& guard);
    // Deletes the account's marked messages through a journal, QUIT included;
    // the number the server removed.
    int DeleteMarked(TTavMsgList& list, const AccountFields& stored, PassRecord& pass,
                     RunGuard& guard);
    // Settles, by asking the server, earlier deletions on this mailbox whose
    // QUIT went unanswered.
    void SettleUnanswered(const AccountFields& stored, PassRecord& pass);
    void EndDeletionEarly();
    void TellAfterDeletion(const PassRecord& pass);
    void ClearMessageLists();
    // The pass could not reach an account of the queue.
    void DeletionFailed(int account, const std::string& what);
};

}  // namespace orvel
