/*
 * Sends one message through an SMTP server with libcurl, using an empty envelope sender and
 * reusing one set of curl handles across calls until Close drops them. Send checks the server text
 * and opens the handles on first use. It then sets every option for this transfer and hands the
 * run to RunCurlTransfer with the event pump and the caller's abort check. ReadUpload feeds the
 * message from memory, keeping its read position in an Upload on Send's stack. The result is then
 * sorted: a sent or refused message keeps the connection, while an abort, a missing TLS or a
 * connection fault closes it.
 */
#include "bounce/smtp_client.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "net/curl_multi_run.hpp"
#include "pop3/pop3_text.hpp"

namespace orvel {

namespace {

// Read cursor over the message; data points at Send's message string, which must outlive the
// transfer.
struct Upload {
    const std::string* data = nullptr;
    std::size_t pos = 0;
};

// libcurl's read callback copies at most size*n bytes from pos onward and returns 0 once all is
// sent, which ends the upload; a 10-byte message read with room 4 gives 4, 4, 2, then 0.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t n, void* user) {
    auto* up = static_cast<Upload*>(user);
    const std::size_t room = size * n;
    const std::size_t left = up->data->size() - up->pos;
    const std::size_t take = std::min(room, left);
    std::memcpy(buffer, up->data->data() + up->pos, take);
    up->pos += take;
    return take;
}

// Only these three codes return false. With a reply of 400 or more, Send then reports Refused and
// keeps the connection; every other code counts as a connection fault.
bool IsConnectionFault(CURLcode code) {
    switch (code) {
        case CURLE_SEND_ERROR:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UPLOAD_FAILED:
            return false;
        default:
            return true;
    }
}

// The server text's host and port (25 unless it names one); nullopt for a
// port that is no number from 1 to 65535.
std::optional<HostPort> SmtpEndpoint(const std::string& server) {
    HostPort hp = SplitHostPort(server, "25");
    if (hp.host.empty()) return std::nullopt;
    // SplitHostPort's port is not range-checked here, so the text after the last colon is parsed
    // again, with 0 standing for a bad port.
    if (hp.portGiven &&
        PortNumber(TrimView(server).substr(TrimView(server).rfind(':') + 1), 0) == 0)
        return std::nullopt;
    return hp;
}

}  // namespace

SmtpClient::SmtpClient(SmtpSettings settings, EventPump& pump)
    : settings_(std::move(settings)), pump_(pump) {}

SmtpClient::~SmtpClient() = default;

void SmtpClient::Close() { handles_.reset(); }

SmtpResult SmtpClient::Send(const StringList& recipients, const std::string& message,
                            const std::function<bool()>& abort) {
    const auto endpoint = SmtpEndpoint(settings_.server);
    if (!endpoint)
        return {SmtpOutcome::Unreachable, "No valid SMTP server: \"" + settings_.server + "\""};
    const HostPort& hp = *endpoint;
    const bool local = IsLoopbackHost(hp.host);
    // A loopback server may take a plain login; a remote one needs TLS unless the user allowed
    // plain login.
    const bool tlsRequired = settings_.login && !local && !settings_.allowPlainLogin;

    if (!handles_) {
        std::string why;
        handles_ = OpenCurlHandles(why);
        if (!handles_) return {SmtpOutcome::Unreachable, "The SMTP client could not start: " + why};
    }
    const CurlLibrary& curl = handles_->curl;
    CURL* easy = handles_->easy;
    const bool bracket = hp.host.find(':') != std::string::npos;
    const std::string url = std::string(hp.port == 465 ? "smtps://" : "smtp://") +
                            (bracket ? "[" + hp.host + "]" : hp.host) + ":" +
                            std::to_string(hp.port) + "/localhost";
    Upload upload{&message, 0};
    CurlList rcpt(curl);
    for (const auto& r : recipients) {
        if (!rcpt.Append(r.c_str())) return {SmtpOutcome::Unreachable, "Out of memory"};
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // An empty reverse path, as delivery-failure notices have.
    curl.easy_setopt(easy, CURLOPT_MAIL_FROM, "");
    curl.easy_setopt(easy, CURLOPT_MAIL_RCPT, rcpt.get());
    curl.easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl.easy_setopt(easy, CURLOPT_READFUNCTION, ReadUpload);
    curl.easy_setopt(easy, CURLOPT_READDATA, &upload);
    curl.easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    // CURLUSESSL_ALL fails the transfer when STARTTLS is not offered; CURLUSESSL_TRY uses it only
    // when offered.
    curl.easy_setopt(easy, CURLOPT_USE_SSL,
                     static_cast<long>(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const char* caEnv = std::getenv("ORVEL_CA_FILE");
    // The settings' file wins over ORVEL_CA_FILE; with neither, libcurl keeps its default
    // authorities.
    const std::string caFile = !settings_.caFile.empty() ? settings_.caFile : caEnv ? caEnv : "";
    if (!caFile.empty()) curl.easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    if (settings_.login) {
        curl.easy_setopt(easy, CURLOPT_USERNAME, settings_.user.c_str());
        curl.easy_setopt(easy, CURLOPT_PASSWORD, settings_.password.c_str());
        curl.easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    // This option takes seconds, at least 1: 60000 ms gives 60, 500 ms gives 1.
    curl.easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     std::max(1L, settings_.responseTimeoutMs / 1000));
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings_.transferTimeoutMs);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);

    const CurlRun run = RunCurlTransfer(*handles_, pump_, abort);
    const CURLcode code = run.code;
    const bool aborted = run.aborted;
    long reply = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
    // The recipient list and error buffer die with this call, so the reused handle must not keep
    // pointing at them for the next Send.
    curl.easy_setopt(easy, CURLOPT_MAIL_RCPT, nullptr);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    if (aborted) {
        // A half-sent message cannot be taken back on this connection.
        Close();
        return {SmtpOutcome::Aborted, "Cancelled"};
    }
    if (code == CURLE_OK) return {SmtpOutcome::Sent, {}};
    const std::string detail = errbuf[0] ? errbuf : curl.easy_strerror(code);
    // Only when TLS was required does a failed STARTTLS become NoTls.
    if (code == CURLE_USE_SSL_FAILED && tlsRequired) {
        Close();
        return {SmtpOutcome::NoTls,
                "The SMTP server " + hp.host +
                    " offers no encryption (STARTTLS); your login is not sent in the clear."};
    }
    if (!IsConnectionFault(code) && reply >= 400) return {SmtpOutcome::Refused, detail};
    Close();
    return {SmtpOutcome::Unreachable, detail};
}

}  // namespace orvel
