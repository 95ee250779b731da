// A scripted update server in memory: each address gives a status and a
// body, sent in pieces; a hook runs after every piece (a click on "Abort
// Download" mid-transfer), and every address asked for is recorded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_keys.hpp"
#include "update/http_client.hpp"
#include "update/release_signature.hpp"
#include "update/update_settings.hpp"
#include "update/version_info.hpp"

namespace orvel::test {

class FakeHttp : public update::HttpGetter {
  public:
    struct Reply {
        long status = 200;
        std::string body;
    };
    std::map<std::string, Reply> replies;
    std::vector<std::string> asked;
    bool offline = false;
    std::size_t pieceSize = 4;
    std::function<void(const std::string& url)> afterPiece;

    update::HttpResult Get(const std::string& url, const update::HttpEvents& events) override {
        asked.push_back(url);
        if (offline) return {update::HttpOutcome::Unreachable, 0, "Could not connect"};
        const auto it = replies.find(url);
        if (it == replies.end()) return {update::HttpOutcome::HttpError, 404, "404"};
        if (it->second.status != 200)
            return {update::HttpOutcome::HttpError, it->second.status, "error status"};
        const std::string& body = it->second.body;
        if (events.begin) events.begin(static_cast<std::int64_t>(body.size()));
        for (std::size_t at = 0; at < body.size(); at += pieceSize) {
            if (events.abort && events.abort()) return {update::HttpOutcome::Aborted, 200, ""};
            const std::string piece = body.substr(at, pieceSize);
            if (events.body && !events.body(piece))
                return {update::HttpOutcome::SinkFailed, 200, "sink"};
            if (events.work) events.work(static_cast<std::int64_t>(at + piece.size()));
            if (afterPiece) afterPiece(url);
        }
        return {update::HttpOutcome::Ok, 200, {}};
    }

    // Serves `ini` signed with the tests' key under `settings`' address.
    void ServeVersionFile(const update::UpdateSettings& settings, const std::string& ini) {
        replies[update::ServerUrl(settings, update::kVersionFile)] = {200, ini};
        replies[update::ServerUrl(settings, update::kSignatureFile)] = {
            200, *update::SignRelease(ini, kTestPrivateKey)};
    }
    void ServeItem(const update::UpdateSettings& settings, const std::string& name,
                   const std::string& bytes, long status = 200) {
        replies[update::ServerUrl(settings, std::string(update::kFilesFolder) + name)] = {status,
                                                                                          bytes};
    }
};

}  // namespace orvel::test
