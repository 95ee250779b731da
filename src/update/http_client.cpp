/*
 * Runs one HTTPS GET at a time on a libcurl easy handle that is opened on first use and kept
 * between calls, passing body pieces through OnBody to the caller's HttpEvents. Get resets the
 * handle, sets every option again, then lets RunCurlTransfer drive the transfer while the pump
 * runs. The result is chosen in a fixed order: abort, refused bytes, transport error, status other
 * than 200, then success. GetText collects a bounded text through any HttpGetter.
 */
#include "update/http_client.hpp"

#include <algorithm>
#include <cstdlib>

#include "net/curl_multi_run.hpp"

namespace orvel::update {

namespace {

constexpr char kAccept[] = "Accept: text/html, */*, exe";
constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";

// What one transfer's callbacks share.
struct Transfer {
    const HttpEvents* events = nullptr;
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    // begun makes begin fire at most once, on the first body piece of a 200 reply.
    bool begun = false;
    bool sinkFailed = false;
    std::int64_t received = 0;
};

long Status(const CurlLibrary& curl, CURL* easy) {
    long status = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Write callback: returning CURL_WRITEFUNC_ERROR instead of the byte count makes libcurl end the
// transfer, and sinkFailed lets Get report that as SinkFailed. Bytes of a non-200 reply are
// counted as taken and dropped.
std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * n;
    // An error page is no file: its bytes never reach the receiver.
    if (Status(*t->curl, t->easy) != 200) return bytes;
    if (!t->begun) {
        t->begun = true;
        curl_off_t expected = -1;
        t->curl->easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        if (t->events->begin) t->events->begin(expected);
    }
    if (t->events->body && !t->events->body(std::string_view(data, bytes))) {
        t->sinkFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += static_cast<std::int64_t>(bytes);
    // work gets the running total, not the piece size: after pieces of 100 and 50 bytes it sees
    // 100, then 150.
    if (t->events->work) t->events->work(t->received);
    return bytes;
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings, EventPump& pump)
    : settings_(std::move(settings)), pump_(pump) {}

HttpClient::~HttpClient() = default;

HttpResult HttpClient::Get(const std::string& url, const HttpEvents& events) {
    if (!handles_) {
        std::string why;
        handles_ = OpenCurlHandles(why);
        if (!handles_)
            return {HttpOutcome::Unreachable, 0, "The HTTP client could not start: " + why};
    }
    const CurlLibrary& curl = handles_->curl;
    CURL* easy = handles_->easy;
    // easy_reset drops every option of the previous GET, including a write data pointer to a
    // Transfer that no longer exists, while libcurl keeps its live connections.
    curl.easy_reset(easy);
    CurlList headers(curl);
    headers.Append(kAccept);
    Transfer transfer{&events, &curl, easy};
    // libcurl writes its detailed failure text here; the option is cleared after the run so the
    // handle never keeps a pointer to this stack buffer.
    char errbuf[CURL_ERROR_SIZE] = {};
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl.easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const char* caEnv = std::getenv("ORVEL_CA_FILE");
    // The setting wins over the environment; when both are empty no CAINFO is set and libcurl's
    // default store is used.
    const std::string caFile = !settings_.caFile.empty() ? settings_.caFile : caEnv ? caEnv : "";
    if (!caFile.empty()) curl.easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
    // A stall: less than one byte a second for the whole stall time.
    curl.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, at least one: a stall time of 30000 ms gives 30, while 500 ms would give 0
    // and is raised to 1.
    curl.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, settings_.stallTimeoutMs / 1000));
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);

    const CurlRun run = RunCurlTransfer(*handles_, pump_, events.abort);
    const long status = Status(curl, easy);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    if (run.aborted) {
        // A half-read reply leaves the connection unusable.
        handles_.reset();
        return {HttpOutcome::Aborted, status, "Aborted"};
    }
    if (transfer.sinkFailed) return {HttpOutcome::SinkFailed, status, "The file could not be kept"};
    if (run.code != CURLE_OK) {
        handles_.reset();
        return {HttpOutcome::Unreachable, status,
                errbuf[0] ? errbuf : curl.easy_strerror(run.code)};
    }
    if (status != 200)
        return {HttpOutcome::HttpError, status, "The server answered " + std::to_string(status)};
    // A 200 reply with an empty body never reached OnBody, so begin is still owed and is told a
    // size of 0.
    if (!transfer.begun && events.begin) events.begin(0);
    return {HttpOutcome::Ok, status, {}};
}

HttpResult GetText(HttpGetter& http, const std::string& url, std::string& text,
                   std::size_t maxBytes, const std::function<bool()>& abort) {
    text.clear();
    HttpEvents events;
    // Refuses the piece that would take the text past maxBytes: with maxBytes 10, pieces of 6 and
    // then 5 bytes fail at the second, and the GET ends as SinkFailed.
    events.body = [&text, maxBytes](std::string_view bytes) {
        if (text.size() + bytes.size() > maxBytes) return false;
        text.append(bytes);
        return true;
    };
    events.abort = abort;
    HttpResult result = http.Get(url, events);
    // Any failed GET leaves text empty, so a partial body never reaches the caller.
    if (!result.Ok()) text.clear();
    return result;
}

}  // namespace orvel::update
