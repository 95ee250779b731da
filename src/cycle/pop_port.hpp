// What the check cycle and the deletion need of the POP3 client.
//
// The controller talks to the client only through this port, so the
// desktop, the command line and the tests all drive the same controller;
// TavPopPort adapts the real client, the unit tests use a scripted fake.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "mail/tav_msg.hpp"

namespace orvel {

class PopPort {
  public:
    virtual ~PopPort() = default;

    // `security`: the account's stored choice, "TLS", "STARTTLS", "None" or
    // empty for the default rule (see pop3/pop_security.hpp).
    virtual void SetServer(const std::string& host, const std::string& user,
                           const std::string& password, const std::string& security) = 0;
    // Both return false when the client's Failed mark is set afterwards.
    virtual bool Connect() = 0;
    virtual bool Login() = 0;
    virtual void ReadStat() = 0;
    virtual int MsgCount() const = 0;
    virtual bool Connected() const = 0;
    // Fetches the mailbox into `list` (cleared first); fires the callbacks below.
    virtual void RetrieveAllMessages(TTavMsgList& list, int lines) = 0;
    // The unique id of message `number` (UIDL n); empty when the server
    // refused, which ends the connection as any failed command does.
    virtual std::string Uidl(int number) = 0;
    // The delete with the identity check. True only when the server accepted DELE.
    virtual bool DeleteMessage(int number, const std::string& uidl) = 0;
    // The same for a run of deletions: each call is answered exactly once
    // through onDeleteAnswered (true only when the server accepted DELE), in
    // the order of the calls, at the latest by FinishDeletes. A client that
    // pipelines keeps several DELEs in flight meanwhile; this one answers
    // before it returns.
    virtual void StartDelete(int number, const std::string& uidl) {
        const bool accepted = DeleteMessage(number, uidl);
        if (onDeleteAnswered) onDeleteAnswered(number, accepted);
    }
    virtual void FinishDeletes() {}
    virtual void Abort() = 0;
    // QUIT and close; true only when the server confirmed QUIT (+OK), that
    // is when the deletions of this connection were carried out.
    virtual bool Disconnect() = 0;
    // Why the last connection attempt or command failed, as the client tells
    // it ("connection refused", the server's "-ERR" text ...); empty if none.
    virtual std::string ErrorText() const { return {}; }

    // The incremental reference and its use.
    virtual void SetIncremental(bool on) = 0;
    virtual void AddKnownUIDL(const std::string& uidl) = 0;
    virtual void ClearKnownUIDLs() = 0;
    virtual StringList KnownUIDLs() const = 0;

    // Bound by the controller: after a message has been fetched and parsed
    // (before the client adds it to the list), on an error (number, text),
    // and once per message offered in incremental mode.
    std::function<void()> onAfterRetrieve;
    std::function<void(int, const std::string&)> onError;
    std::function<void()> onIncrementalStep;
    // Bound by the deletion for its run: the answer to each StartDelete.
    std::function<void(int, bool)> onDeleteAnswered;
};

}  // namespace orvel
