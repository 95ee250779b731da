// The socket transport: POSIX sockets with non-blocking calls and poll, so
// that no wait outlasts the time-out and the wait hook (the user interface's
// pump) runs while we wait; TLS through OpenSSL with certificate and host
// name checks.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/openssl_library.hpp"
#include "pop3/transport.hpp"

namespace orvel {

namespace {

using SteadyClock = std::chrono::steady_clock;

// While waiting, the hook runs at least this often.
constexpr int kSliceMs = 50;

// True when the text parses as an IPv4 or IPv6 address; the buffer is sized for the larger of the
// two.
bool IsAddressLiteral(const std::string& host) {
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// Drains OpenSSL's whole error queue, joining the entries with "; ". The result is empty when the
// queue held nothing.
std::string OpenSslErrors(const OpenSslLibrary& openssl) {
    std::string text;
    while (unsigned long e = openssl.ERR_get_error()) {
        char buf[256];
        openssl.ERR_error_string_n(e, buf, sizeof buf);
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text;
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the
// server has gone. Hold SIGPIPE back on this thread during TLS calls and
// swallow one that arrived, so a vanished server is an error, not a crash.
class SigPipeGuard {
  public:
    // Notes whether SIGPIPE was already pending before blocking it. The destructor then consumes
    // only a SIGPIPE raised during the guarded call and leaves an earlier one alone.
    SigPipeGuard() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &old_);
    }
    ~SigPipeGuard() {
        if (!wasPending_) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                timespec zero{0, 0};
                // A zero time-out takes the pending signal without waiting for one.
                sigtimedwait(&pipe, nullptr, &zero);
            }
        }
        // The old mask is restored only after the pending signal is consumed, so unblocking cannot
        // deliver it.
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigPipeGuard(const SigPipeGuard&) = delete;
    SigPipeGuard& operator=(const SigPipeGuard&) = delete;

  private:
    sigset_t old_;
    bool wasPending_ = false;
};

class SocketTransport final : public Transport {
  public:
    ~SocketTransport() override { Close(); }

    void SetTimeOut(int milliseconds) override {
        // Zero or a negative value gives the 30-second default.
        timeout_ = milliseconds > 0 ? milliseconds : 30000;
    }
    void SetWaitHook(WaitHook hook) override { hook_ = std::move(hook); }
    void SetCAFile(const std::string& path) override { caFile_ = path; }

    IoResult Connect(const std::string& host, uint16_t port, bool implicitTls) override {
        // Any earlier connection, TLS state and error text is dropped first.
        Close();
        error_.clear();
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // The service is the decimal port, so no service name is looked up.
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        if (host.empty()) return Fail(socket_error::kLookup, "no host name given");
        if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
            return Fail(socket_error::kLookup,
                        "cannot resolve host \"" + host + "\": " + gai_strerror(rc));
        }
        // One deadline covers every address tried, so a host with several addresses still gives up
        // within a single time-out.
        const auto deadline = Deadline();
        int lastError = ECONNREFUSED;
        for (addrinfo* ai = found; ai; ai = ai->ai_next) {
            // The socket is non-blocking so connect returns at once and the wait goes through
            // WaitFor, with the hook running.
            int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            ai->ai_protocol);
            if (fd < 0) {
                lastError = errno;
                continue;
            }
            // fd_ is set before WaitFor because WaitFor polls fd_.
            fd_ = fd;
            int rc = connect(fd, ai->ai_addr, ai->ai_addrlen);
            int err = rc == 0 ? 0 : errno;
            if (err == EINPROGRESS) {
                err = WaitFor(POLLOUT, deadline);
                if (err == 0) {
                    socklen_t len = sizeof err;
                    // Once the socket is writable, SO_ERROR holds the outcome of the pending
                    // connect.
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                }
            }
            if (err == 0) break;
            lastError = err;
            ::close(fd);
            fd_ = -1;
            // A time-out or a cancel ends the attempt, since the shared deadline has passed or the
            // user stopped it; other errors move on to the next address.
            if (err == socket_error::kTimedOut || err == socket_error::kCancelled) break;
        }
        freeaddrinfo(found);
        // No address connected: the last error seen is reported.
        if (fd_ < 0) return Fail(lastError, {});
        // Commands are small and answered one by one: never let Nagle hold one back.
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // With implicit TLS the handshake runs at once on the fresh socket; otherwise a caller
        // starts it later through StartTls.
        if (implicitTls) return StartTls(host);
        return {};
    }

    IoResult StartTls(const std::string& host) override {
        if (fd_ < 0) return Fail(socket_error::kNotConnected, {});
        std::string unavailable;
        // openssl_ is null when the library cannot be loaded, with the reason in `unavailable`.
        openssl_ = LoadOpenSslLibrary(&unavailable);
        if (!openssl_) return Fail(socket_error::kTls, "TLS unavailable: " + unavailable);
        ctx_ = openssl_->SSL_CTX_new(openssl_->TLS_client_method());
        if (!ctx_)
            return Fail(socket_error::kTls, "TLS set-up failed: " + OpenSslErrors(*openssl_));
        // Sets the minimum protocol version to TLS 1.2.
        openssl_->SSL_CTX_ctrl(ctx_, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
        // Peer verification without a callback makes the handshake fail on a certificate that does
        // not verify.
        openssl_->SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
        // A given CA file is loaded instead of the system store, not in addition to it.
        if (!caFile_.empty()) {
            if (openssl_->SSL_CTX_load_verify_locations(ctx_, caFile_.c_str(), nullptr) != 1) {
                return Fail(socket_error::kTls,
                            "certificate authority file \"" + caFile_ +
                                "\" cannot be read: " + OpenSslErrors(*openssl_));
            }
        } else if (openssl_->SSL_CTX_set_default_verify_paths(ctx_) != 1) {
            return Fail(socket_error::kTls,
                        "system certificate store unavailable: " + OpenSslErrors(*openssl_));
        }
        ssl_ = openssl_->SSL_new(ctx_);
        // After a failure here, ctx_ and ssl_ stay set until Close or the next Connect frees them.
        if (!ssl_ || openssl_->SSL_set_fd(ssl_, fd_) != 1) {
            return Fail(socket_error::kTls, "TLS set-up failed: " + OpenSslErrors(*openssl_));
        }
        // Lets a retried SSL_write pass its data from a different address than the call that got
        // WANT_WRITE.
        openssl_->SSL_ctrl(ssl_, SSL_CTRL_MODE, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
        // For an address literal the certificate is checked against the IP and no server name is
        // sent. For a name, it is sent as SNI and checked against the certificate.
        if (IsAddressLiteral(host)) {
            openssl_->X509_VERIFY_PARAM_set1_ip_asc(openssl_->SSL_get0_param(ssl_), host.c_str());
        } else {
            openssl_->SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                               const_cast<char*>(host.c_str()));
            openssl_->SSL_set1_host(ssl_, host.c_str());
        }
        const auto deadline = Deadline();
        for (;;) {
            // Clearing the queue first makes OpenSslErrors report only what this call raised.
            openssl_->ERR_clear_error();
            int rc;
            {
                SigPipeGuard guard;
                rc = openssl_->SSL_connect(ssl_);
            }
            if (rc == 1) break;
            int err = openssl_->SSL_get_error(ssl_, rc);
            if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
                int w = WaitFor(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline);
                if (w != 0) return Fail(w, {});
                continue;
            }
            // Before the generic handshake message, the verification result is checked so a
            // rejected certificate is reported with its own reason.
            const long verify = openssl_->SSL_get_verify_result(ssl_);
            if (verify != X509_V_OK) {
                return Fail(socket_error::kTls,
                            std::string("certificate verify failed: ") +
                                openssl_->X509_verify_cert_error_string(verify));
            }
            std::string why = OpenSslErrors(*openssl_);
            return Fail(socket_error::kTls,
                        "TLS handshake failed" + (why.empty() ? std::string() : ": " + why));
        }
        // tls_ becomes true only after a completed handshake; IsTls reports it.
        tls_ = true;
        return {};
    }

    IoResult Send(std::string_view data) override {
        if (fd_ < 0) return Fail(socket_error::kNotConnected, {});
        // One deadline covers the whole send, not each chunk.
        const auto deadline = Deadline();
        while (!data.empty()) {
            ssize_t n;
            int err = 0;
            if (ssl_) {
                openssl_->ERR_clear_error();
                int rc;
                {
                    SigPipeGuard guard;
                    rc = openssl_->SSL_write(
                        ssl_, data.data(),
                        static_cast<int>(std::min<std::size_t>(data.size(), 1 << 30)));
                }
                n = rc;
                if (rc <= 0) {
                    int e = openssl_->SSL_get_error(ssl_, rc);
                    if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) {
                        err = EAGAIN;
                        if (int w =
                                WaitFor(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) {
                            return Fail(w, {});
                        }
                        continue;
                    }
                    return TlsIoFailure(e);
                }
            } else {
                // MSG_NOSIGNAL keeps a plain send from raising SIGPIPE; EPIPE is then reported as
                // kClosed.
                n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
                if (n < 0) {
                    err = errno;
                    if (err == EINTR) continue;
                    if (err == EAGAIN || err == EWOULDBLOCK) {
                        if (int w = WaitFor(POLLOUT, deadline)) return Fail(w, {});
                        continue;
                    }
                    return Fail(err == EPIPE ? socket_error::kClosed : err, {});
                }
            }
            // A partial write advances past the bytes written, and the loop sends what is left.
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    IoResult Receive(char* buffer, std::size_t size) override {
        if (fd_ < 0) return Fail(socket_error::kNotConnected, {});
        const auto deadline = Deadline();
        for (;;) {
            if (ssl_) {
                openssl_->ERR_clear_error();
                int rc;
                {
                    SigPipeGuard guard;
                    rc = openssl_->SSL_read(ssl_, buffer,
                                            static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
                }
                // Returns whatever one read delivered, which may be less than `size`.
                if (rc > 0) return {static_cast<std::size_t>(rc), 0};
                int e = openssl_->SSL_get_error(ssl_, rc);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                    if (int w = WaitFor(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) {
                        return Fail(w, {});
                    }
                    continue;
                }
                return TlsIoFailure(e);
            }
            ssize_t n = ::recv(fd_, buffer, size, 0);
            if (n > 0) return {static_cast<std::size_t>(n), 0};
            // An orderly shutdown by the server reads as zero bytes.
            if (n == 0) return Fail(socket_error::kClosed, {});
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(errno, {});
            // Nothing to read yet: wait until the socket is readable, then try again.
            if (int w = WaitFor(POLLIN, deadline)) return Fail(w, {});
        }
    }

    // Frees the TLS objects before closing the socket and resets each member, so a second Close
    // does nothing. openssl_ stays, and a later StartTls loads it again.
    void Close() override {
        if (ssl_) {
            openssl_->SSL_free(ssl_);
            ssl_ = nullptr;
        }
        if (ctx_) {
            openssl_->SSL_CTX_free(ctx_);
            ctx_ = nullptr;
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        tls_ = false;
    }

    // Drains the raw socket, not the TLS stream. A negative `milliseconds` counts as 0, and then
    // the first wait times out at once.
    void Finish(int milliseconds) override {
        if (fd_ >= 0) {
            // Read (and drop) until the server closes: closing with unread
            // data would reset the connection, and the server could lose
            // the QUIT that commits the deletions.
            const auto deadline =
                SteadyClock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
            char scratch[4096];
            for (;;) {
                ssize_t n = ::recv(fd_, scratch, sizeof scratch, 0);
                if (n > 0) continue;
                if (n == 0) break;
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) break;
                // Stops draining on a time-out, a cancel or a poll error; Close then runs
                // regardless.
                if (WaitFor(POLLIN, deadline) != 0) break;
            }
        }
        Close();
    }

    bool IsOpen() const override { return fd_ >= 0; }
    bool IsTls() const override { return tls_; }
    std::string ErrorText() const override { return error_; }

  private:
    int fd_ = -1;
    const OpenSslLibrary* openssl_ = nullptr;  // loaded by the first StartTls
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool tls_ = false;
    int timeout_ = 30000;
    WaitHook hook_;
    std::string caFile_;
    std::string error_;

    // Each call starts a fresh deadline from timeout_ as it stands now.
    SteadyClock::time_point Deadline() const {
        return SteadyClock::now() + std::chrono::milliseconds(timeout_);
    }

    // Stores the text and returns zero bytes with the code. An empty text is filled in from the
    // code: kTimedOut with the default gives "no answer from the server within 30000 ms".
    IoResult Fail(int error, std::string text) {
        if (text.empty()) {
            if (error == socket_error::kTimedOut) {
                text = "no answer from the server within " + std::to_string(timeout_) + " ms";
            } else if (error == socket_error::kClosed) {
                text = "the server closed the connection";
            } else if (error == socket_error::kCancelled) {
                text = "cancelled";
            } else {
                text = std::strerror(error);
            }
        }
        error_ = std::move(text);
        return {0, error};
    }

    IoResult TlsIoFailure(int sslError) {
        // A clean close_notify, or the peer vanishing without one: either
        // way the stream has ended.
        if (sslError == SSL_ERROR_ZERO_RETURN) return Fail(socket_error::kClosed, {});
        if (sslError == SSL_ERROR_SYSCALL) {
            // errno is read at once. SSL_ERROR_SYSCALL with errno 0 is an end of stream without
            // close_notify, and it is treated as kClosed.
            const int e = errno;
            return Fail(e == 0 || e == EPIPE ? socket_error::kClosed : e, {});
        }
        std::string why = OpenSslErrors(*openssl_);
        // An OpenSSL error text containing "unexpected eof" is also taken as the server closing,
        // not as a TLS error.
        if (why.find("unexpected eof") != std::string::npos) return Fail(socket_error::kClosed, {});
        return Fail(socket_error::kTls, "TLS error: " + why);
    }

    // Waits until the socket is ready or the deadline passes; the hook runs
    // between short slices. Returns 0, kTimedOut, kCancelled or an errno.
    int WaitFor(short events, SteadyClock::time_point deadline) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                    .count();
            if (left <= 0) return socket_error::kTimedOut;
            // Without a hook, one poll waits out the whole remaining time. With one, polls last at
            // most 50 ms with the hook between them: 120 ms left gives polls of 50, 50 and 20 ms.
            const int slice = hook_ ? static_cast<int>(std::min<long long>(left, kSliceMs))
                                    : static_cast<int>(left);
            pollfd p{fd_, events, 0};
            const int n = ::poll(&p, 1, slice);
            // POLLERR and POLLHUP also end the wait; the following send, receive or SO_ERROR read
            // reports them.
            if (n > 0) return 0;  // ready, or an error the next call will report
            // EINTR falls through, so the remaining time is worked out again on the next pass.
            if (n < 0 && errno != EINTR) return errno;
            // A hook that returns false cancels the wait.
            if (hook_ && !hook_()) return socket_error::kCancelled;
        }
    }
};

}  // namespace

// Each call gives a new, unconnected transport with the 30-second time-out.
std::unique_ptr<Transport> MakeSocketTransport() { return std::make_unique<SocketTransport>(); }

}  // namespace orvel
