// The check cycle's port onto the real POP3 client TTavPOP.
#pragma once

#include "cycle/pop_port.hpp"
#include "pop3/tav_pop.hpp"

namespace orvel {

// Forwards each PopPort call to TTavPOP and rebinds the client's event hooks to the port's own
// callbacks. The constructor overwrites those hooks, so only one port can serve a client at a
// time.
class TavPopPort : public PopPort {
  public:
    // Binds the client's events to the port's callbacks for its lifetime.
    explicit TavPopPort(TTavPOP& pop);
    // Sets the client's five hooks back to null, so the client can't call into a port that is
    // gone.
    ~TavPopPort() override;

    void SetServer(const std::string& host, const std::string& user, const std::string& password,
                   const std::string& security) override;
    bool Connect() override;
    bool Login() override;
    void ReadStat() override;
    int MsgCount() const override { return pop_.MsgCount(); }
    bool Connected() const override { return pop_.Connected(); }
    void RetrieveAllMessages(TTavMsgList& list, int lines) override;
    std::string Uidl(int number) override { return pop_.GetUIDL(number); }
    bool DeleteMessage(int number, const std::string& uidl) override;
    void StartDelete(int number, const std::string& uidl) override;
    void FinishDeletes() override { pop_.FinishDeletes(); }
    void Abort() override { pop_.Abort(); }
    bool Disconnect() override { return pop_.Disconnect(); }
    std::string ErrorText() const override;
    void SetIncremental(bool on) override { pop_.GetUIDLsOnRetrieve = on; }
    void AddKnownUIDL(const std::string& uidl) override { pop_.KnownUIDLs().Add(uidl); }
    void ClearKnownUIDLs() override { pop_.KnownUIDLs().Clear(); }
    StringList KnownUIDLs() const override { return pop_.KnownUIDLs().Lines(); }

    // Gives direct access to the client for whatever the port doesn't forward.
    TTavPOP& client() { return pop_; }

  private:
    TTavPOP& pop_;
    // Reset to -1 before each DeleteMessage, so a confirmation left over from an earlier number
    // can't pass as success.
    int deleted_ = -1;  // the number OnDelete last confirmed
};

}  // namespace orvel
