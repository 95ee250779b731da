#include "net/curl_multi_run.hpp"

namespace orvel {

namespace {
// The longest wait between two event pumps.
constexpr int kPumpTickMs = 50;
}  // namespace

CurlRun RunCurlTransfer(CURLM* multi, CURL* easy, EventPump& pump,
                        const std::function<bool()>& abort) {
    CurlRun run;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        run.code = CURLE_FAILED_INIT;
        return run;
    }
    bool done = false;
    while (!done) {
        pump.ProcessEvents();
        if (abort && abort()) {
            run.aborted = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            run.code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                run.code = msg->data.result;
                done = true;
            }
        }
        if (!done) curl_multi_poll(multi, nullptr, 0, kPumpTickMs, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return run;
}

}  // namespace orvel
