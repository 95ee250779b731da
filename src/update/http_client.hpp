// GETs from the update server over HTTPS with libcurl, the window's events
// pumped meanwhile so "Abort Download" works mid-transfer.
//
// The server's certificate and host name are checked; only https is spoken
// (redirects included). Every wait is bounded: the connection, a transfer
// that stalls (no byte for the stall time), and the whole transfer. A reply
// other than 200 is a failed GET, whatever its body says.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_pump.hpp"

namespace orvel {
struct CurlHandles;
}  // namespace orvel

namespace orvel::update {

struct HttpSettings {
    // PEM file of the authorities to trust; empty: $ORVEL_CA_FILE, else the system's.
    std::string caFile;
    long connectTimeoutMs = 30000;
    long stallTimeoutMs = 30000;    // no byte received for this long
    long totalTimeoutMs = 1800000;  // one whole file
};

enum class HttpOutcome {
    Ok,
    HttpError,    // the server answered with another status than 200
    Unreachable,  // no connection, TLS, time-out, broken reply
    Aborted,      // the caller's abort check said so
    SinkFailed,   // the receiver refused the bytes (full disk, too large)
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Unreachable;
    long status = 0;     // the HTTP status, when one came
    std::string detail;  // libcurl's words, for the user
    bool Ok() const { return outcome == HttpOutcome::Ok; }
};

// The transfer events of a GET.
struct HttpEvents {
    std::function<void(std::int64_t expected)> begin;  // -1 when unknown
    std::function<void(std::int64_t received)> work;
    // Takes each piece of the body; false stops the transfer (SinkFailed).
    std::function<bool(std::string_view bytes)> body;
    // Asked between pieces; true ends the transfer (Aborted).
    std::function<bool()> abort;
};

// The seam the updater and the update check talk through; the tests give
// a scripted server here.
class HttpGetter {
  public:
    virtual ~HttpGetter() = default;
    virtual HttpResult Get(const std::string& url, const HttpEvents& events) = 0;
};

class HttpClient : public HttpGetter {
  public:
    HttpClient(HttpSettings settings, EventPump& pump);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResult Get(const std::string& url, const HttpEvents& events) override;

  private:
    HttpSettings settings_;
    EventPump& pump_;
    std::unique_ptr<CurlHandles> handles_;
};

// A GET of a text of at most `maxBytes` into `text`.
HttpResult GetText(HttpGetter& http, const std::string& url, std::string& text,
                   std::size_t maxBytes, const std::function<bool()>& abort = {});

}  // namespace orvel::update
