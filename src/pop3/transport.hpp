// The byte pipe under the POP3 client: connect, send, receive, start TLS.
//
// TTavPOP speaks POP3 over this interface only, so the tests can hand it a
// scripted transport that replays a server transcript piece by piece, and the
// program hands it the socket transport (POSIX sockets + OpenSSL).
//
// Every wait is bounded: a transport never blocks longer than its time-out,
// and while it waits it calls the wait hook in short slices, so the user
// interface stays alive and an abort can end the wait early.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvel {

// Error numbers a transport reports. They are the system's own errno values
// where one fits, so OnError carries "the socket's own code".
namespace socket_error {
constexpr int kTimedOut = ETIMEDOUT;     // nothing arrived within the time-out
constexpr int kClosed = ECONNRESET;      // the server closed or reset the connection
constexpr int kCancelled = ECANCELED;    // the wait hook asked to stop waiting
constexpr int kTls = EPROTO;             // TLS handshake or certificate check failed
constexpr int kLookup = EHOSTUNREACH;    // the host name could not be resolved
constexpr int kNotConnected = ENOTCONN;  // send or receive without a connection
}  // namespace socket_error

struct IoResult {
    std::size_t bytes = 0;  // bytes received (Receive only)
    int error = 0;          // 0, or one of socket_error / an errno value
    bool ok() const { return error == 0; }
};

class Transport {
  public:
    // Called repeatedly while the transport waits; returning false stops the
    // wait with socket_error::kCancelled.
    using WaitHook = std::function<bool()>;

    virtual ~Transport() = default;

    virtual void SetTimeOut(int milliseconds) = 0;
    virtual void SetWaitHook(WaitHook hook) = 0;
    // A PEM file of trusted certificate authorities used instead of the
    // system store (tests trust their own CA this way). Empty: system store.
    virtual void SetCAFile(const std::string& path) = 0;

    // Resolves `host` (name, IPv4 or IPv6 literal) and connects; with
    // `implicitTls` the TLS handshake follows at once.
    virtual IoResult Connect(const std::string& host, uint16_t port, bool implicitTls) = 0;
    // Switches an open plain connection to TLS (after STLS), verifying the
    // server certificate against the CA store and `host`.
    virtual IoResult StartTls(const std::string& host) = 0;
    // Sends the whole buffer.
    virtual IoResult Send(std::string_view data) = 0;
    // Receives at least one byte and at most `size` bytes.
    virtual IoResult Receive(char* buffer, std::size_t size) = 0;
    // Closes at once (after an error).
    virtual void Close() = 0;
    // Closes after QUIT: waits (at most `milliseconds`) until the server has
    // closed its side, discarding what it still sends, so the server reads
    // our last command before the connection ends.
    virtual void Finish(int milliseconds) { (void)milliseconds, Close(); }

    virtual bool IsOpen() const = 0;
    virtual bool IsTls() const = 0;
    // A readable description of the last error ("certificate verify failed: ...").
    virtual std::string ErrorText() const = 0;
};

using TransportFactory = std::function<std::unique_ptr<Transport>()>;

// The real thing: POSIX sockets (getaddrinfo, IPv4 and IPv6, non-blocking
// connect with poll) and OpenSSL.
std::unique_ptr<Transport> MakeSocketTransport();

}  // namespace orvel
