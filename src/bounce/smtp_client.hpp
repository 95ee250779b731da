// Sending one message through the user's SMTP server with libcurl.
//
// The transfer runs through libcurl's multi interface in a loop that pumps
// the events, so the delivery window's buttons work while a server answers;
// every wait is bounded. TLS: implicit on port 465, STARTTLS whenever the
// server offers it, certificate and host checked. A login is never sent in
// the clear to a server that is not on this machine unless the user allows
// it on purpose.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/text.hpp"
#include "platform/event_pump.hpp"

namespace orvel {

struct CurlHandles;

struct SmtpSettings {
    std::string server;  // "host" or "host:port"; the port is 25 when missing
    bool login = false;  // AUTH LOGIN with user and password
    std::string user;
    std::string password;
    // Lets a login go in the clear to a server without TLS that is not on
    // this machine.
    bool allowPlainLogin = false;
    // PEM file of the authorities to trust; empty: $ORVEL_CA_FILE, else the system's.
    std::string caFile;
    long connectTimeoutMs = 30000;
    long responseTimeoutMs = 60000;   // each server reply
    long transferTimeoutMs = 300000;  // one whole message
};

enum class SmtpOutcome {
    Sent,
    Refused,      // the server answered and refused this message
    Unreachable,  // no usable connection: address, network, TLS, login, silence
    NoTls,        // a login would have gone in the clear: refused by us
    Aborted,      // the caller's abort check said so mid-transfer
};

struct SmtpResult {
    SmtpOutcome outcome = SmtpOutcome::Unreachable;
    std::string detail;  // libcurl's words, for the user
};

class SmtpClient {
  public:
    SmtpClient(SmtpSettings settings, EventPump& pump);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Sends `message` to `recipients` with an empty envelope sender. The
    // connection stays open for the next message until Close().
    SmtpResult Send(const StringList& recipients, const std::string& message,
                    const std::function<bool()>& abort);
    void Close();

  private:
    SmtpSettings settings_;
    EventPump& pump_;
    std::unique_ptr<CurlHandles> handles_;
};

}  // namespace orvel
