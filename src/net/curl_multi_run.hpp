// One libcurl transfer run through the multi interface while the window's
// events are pumped, so buttons such as "Cancel All" or "Abort Download"
// work mid-transfer. The waits are bounded by the easy handle's own
// time-outs; between them the loop never sleeps longer than a tick.
#pragma once

#include <curl/curl.h>

#include <functional>

#include "platform/event_pump.hpp"

namespace orvel {

// A multi handle with its one easy handle, kept across transfers so the
// connection can serve the next one. Either may be null when libcurl could
// not make it: check Ok() before use.
struct CurlHandles {
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    CurlHandles() = default;
    CurlHandles(const CurlHandles&) = delete;
    CurlHandles& operator=(const CurlHandles&) = delete;
    ~CurlHandles() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
    bool Ok() const { return multi && easy; }
};

struct CurlRun {
    CURLcode code = CURLE_OK;
    bool aborted = false;  // the abort check said so; `code` means nothing then
};

// Adds `easy` to `multi`, runs it to its end (or until `abort` returns true)
// and removes it again, so the handles can serve the next transfer.
CurlRun RunCurlTransfer(CURLM* multi, CURL* easy, EventPump& pump,
                        const std::function<bool()>& abort);

}  // namespace orvel
