/*
 * Opens the reusable multi and easy handle pair, then drives one transfer on it. The loop pumps
 * events, checks for an abort, lets libcurl move data, reads finished messages and polls for a
 * short while, until the easy handle reports done.
 */
#include "net/curl_multi_run.hpp"

namespace orvel {

namespace {
// The longest wait between two event pumps.
constexpr int kPumpTickMs = 50;
}  // namespace

std::unique_ptr<CurlHandles> OpenCurlHandles(std::string& why) {
    const CurlLibrary* curl = LoadCurlLibrary(&why);
    if (!curl) return nullptr;
    auto handles = std::make_unique<CurlHandles>(*curl);
    // Either init may return null; the pair is then dropped, and the destructor cleans up
    // whichever handle was made.
    if (!handles->multi || !handles->easy) {
        why = "libcurl could not make a transfer handle";
        return nullptr;
    }
    return handles;
}

CurlRun RunCurlTransfer(CurlHandles& handles, EventPump& pump, const std::function<bool()>& abort) {
    const CurlLibrary& curl = handles.curl;
    CURLM* multi = handles.multi;
    CURL* easy = handles.easy;
    CurlRun run;
    // Returning here skips multi_remove_handle, since nothing was added.
    if (curl.multi_add_handle(multi, easy) != CURLM_OK) {
        run.code = CURLE_FAILED_INIT;
        return run;
    }
    bool done = false;
    while (!done) {
        // Pumping before the abort check lets a click made during the last poll stop the transfer
        // before more data moves.
        pump.ProcessEvents();
        if (abort && abort()) {
            run.aborted = true;
            break;
        }
        int running = 0;
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            run.code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // Drains the whole queue; only the DONE message for this easy handle ends the loop.
        while (CURLMsg* msg = curl.multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                run.code = msg->data.result;
                done = true;
            }
        }
        // Waits at most 50 ms for socket activity, so the pump and the abort check run at least
        // once each tick.
        if (!done) curl.multi_poll(multi, nullptr, 0, kPumpTickMs, nullptr);
    }
    // Reached on completion, abort and perform failure alike, so the handles can be added again.
    curl.multi_remove_handle(multi, easy);
    return run;
}

}  // namespace orvel
