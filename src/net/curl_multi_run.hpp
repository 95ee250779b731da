// One libcurl transfer run through the multi interface while the window's
// events are pumped, so buttons such as "Cancel All" or "Abort Download"
// work mid-transfer. The waits are bounded by the easy handle's own
// time-outs; between them the loop never sleeps longer than a tick.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "net/curl_library.hpp"
#include "platform/event_pump.hpp"

namespace orvel {

// A multi handle with its one easy handle, kept across transfers so the
// connection can serve the next one, and the library that made them.
struct CurlHandles {
    const CurlLibrary& curl;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    explicit CurlHandles(const CurlLibrary& library)
        : curl(library), multi(curl.multi_init()), easy(curl.easy_init()) {}
    CurlHandles(const CurlHandles&) = delete;
    CurlHandles& operator=(const CurlHandles&) = delete;
    ~CurlHandles() {
        if (easy) curl.easy_cleanup(easy);
        if (multi) curl.multi_cleanup(multi);
    }
};

// A libcurl string list (headers, recipients), freed with its owner.
class CurlList {
  public:
    explicit CurlList(const CurlLibrary& curl) : curl_(curl) {}
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;
    ~CurlList() {
        if (head_) curl_.slist_free_all(head_);
    }
    // Appends a copy of `text`; false, the list unchanged, when out of memory.
    bool Append(const char* text) {
        curl_slist* head = curl_.slist_append(head_, text);
        if (!head) return false;
        head_ = head;
        return true;
    }
    curl_slist* get() const { return head_; }

  private:
    const CurlLibrary& curl_;
    curl_slist* head_ = nullptr;
};

// Handles for transfers, libcurl loaded at the first; null when libcurl
// could not be loaded or could not make them, with the reason in `why`.
std::unique_ptr<CurlHandles> OpenCurlHandles(std::string& why);

struct CurlRun {
    CURLcode code = CURLE_OK;
    bool aborted = false;  // the abort check said so; `code` means nothing then
};

// Adds the easy handle to the multi handle, runs it to its end (or until
// `abort` returns true) and removes it again, so the handles can serve the
// next transfer.
CurlRun RunCurlTransfer(CurlHandles& handles, EventPump& pump, const std::function<bool()>& abort);

}  // namespace orvel
