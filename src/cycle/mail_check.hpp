// The check: the account queue by the delivery method, the visit of each
// queued account over the POP3 client, and the processing of each fetched
// message into the message center.
//
// The POP3 client pumps window events between socket calls, so "Skip One"
// and "Cancel All" (the delivery window's buttons) can run in the middle of
// a visit; the check reads them from the delivery window's model.
#pragma once

#include <cstddef>
#include <string>

#include "cycle/check_outcome.hpp"
#include "cycle/cycle_context.hpp"

namespace orvel {

// A check asked for one account rather than by the delivery method: "Get
// Next Account", or an account chosen from the accounts menu.
enum class QueueRequest { None, NextAccount, SingleAccount };

class MailCheck {
  public:
    // Binds the POP3 client's events for as long as the check lives.
    explicit MailCheck(CycleContext& cx);
    ~MailCheck();
    MailCheck(const MailCheck&) = delete;
    MailCheck& operator=(const MailCheck&) = delete;

    // Runs a check unless one, or a deletion, runs already (the delivery
    // window is shown instead); false when it did not run.
    bool Run();
    // What the next check visits instead of the accounts the delivery
    // method names; it holds until a check builds its queue.
    void Request(QueueRequest request) { request_ = request; }
    // "Skip One" or "Cancel All" was pressed: the account being visited is
    // not read whole.
    void NoteCancelled() { visitCancelled_ = true; }
    // Messages the servers held in the last check.
    int messagesCounted() const { return messagesCounted_; }

  private:
    CycleContext& cx_;
    QueueRequest request_ = QueueRequest::None;
    int messagesCounted_ = 0;
    // The account being fetched, and the last of its messages processed.
    TTavMsgList* fetching_ = nullptr;
    const TTavMsg* lastProcessed_ = nullptr;
    bool visitCancelled_ = false;

    void BuildPOPQueue();
    void AddQueueRow(int account);
    void QueueNextIncluded(int after);
    // Empties the lists of the queued accounts, so that nothing fetched by
    // an earlier check stays behind to be deleted unseen, and notes each
    // account as not reached yet.
    void ClearQueuedLists();
    void VisitAccounts(class RunGuard& guard);
    // One account of the check; false when the loop must end.
    bool VisitRow(std::size_t row);
    void SetRowText(std::size_t row, std::size_t column, const std::string& text);
    // Records how the account of a queue row fared.
    void SetVisit(std::size_t row, AccountVisit::Result result, const std::string& reason = {});
    bool IsAccountDataOK() const;
    void ProcessMessage(TTavMsgList& list, TTavMsg& m, bool fromDisconnect);
    void TavPOP1AfterRetrieve();
    void Tavpop1OnDisconnect();
    void TavPOP1Error(const std::string& msg);
};

}  // namespace orvel
