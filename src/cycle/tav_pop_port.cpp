#include "cycle/tav_pop_port.hpp"

#include "pop3/pop_security.hpp"

namespace orvel {

TavPopPort::TavPopPort(TTavPOP& pop) : pop_(pop) {
    pop_.OnAfterRetrieve = [this](TTavPOP&) {
        if (onAfterRetrieve) onAfterRetrieve();
    };
    pop_.OnError = [this](TTavPOP&, int error, const std::string& msg) {
        if (onError) onError(error, msg);
    };
    pop_.OnIncrementalStep = [this](TTavPOP&) {
        if (onIncrementalStep) onIncrementalStep();
    };
    pop_.OnDelete = [this](TTavPOP&, uint16_t number) { deleted_ = number; };
    pop_.OnDeleteAnswered = [this](TTavPOP&, int number, bool accepted) {
        if (onDeleteAnswered) onDeleteAnswered(number, accepted);
    };
}

TavPopPort::~TavPopPort() {
    pop_.OnAfterRetrieve = nullptr;
    pop_.OnError = nullptr;
    pop_.OnIncrementalStep = nullptr;
    pop_.OnDelete = nullptr;
    pop_.OnDeleteAnswered = nullptr;
}

void TavPopPort::SetServer(const std::string& host, const std::string& user,
                           const std::string& password, const std::string& security) {
    // An unreadable choice must not weaken the connection: it counts as the
    // default rule, which never sends a password in clear to another machine.
    pop_.Security = ParsePopSecurity(security).value_or(PopSecurity::Auto);
    pop_.Host = host;
    pop_.UserId = user;
    pop_.UserPasswd = password;
}

bool TavPopPort::Connect() {
    pop_.Connect();
    return !pop_.Failed() && pop_.Connected();
}

bool TavPopPort::Login() { return pop_.Login(); }

void TavPopPort::ReadStat() { pop_.ReadStat(); }

void TavPopPort::RetrieveAllMessages(TTavMsgList& list, int lines) {
    pop_.RetrieveAllMessages(list, lines);
}

bool TavPopPort::DeleteMessage(int number, const std::string& uidl) {
    // Only the server's "+OK" to DELE counts: the identity check, an abort
    // or an error all leave the message where it is.
    deleted_ = -1;
    pop_.DeleteMessage(number, uidl);
    return deleted_ == number;
}

void TavPopPort::StartDelete(int number, const std::string& uidl) {
    pop_.QueueDelete(number, uidl);
}

std::string TavPopPort::ErrorText() const {
    // A socket or TLS failure has its own text; a refused command the
    // server's reply.
    if (!pop_.SocketErrorText().empty()) return pop_.SocketErrorText();
    return pop_.Failed() ? pop_.ReplyText() : std::string();
}

}  // namespace orvel
