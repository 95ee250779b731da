/*
 * Plays a scripted POP3 server behind the Transport interface. Every transport that FakeTransports
 * makes shares one FakeServer, which holds both the test's settings and the record of what
 * happened. Send cuts the written bytes into CR LF lines, records each one, and queues a reply
 * taken from the front of the script or from the answers map. Receive hands out at most one queued
 * piece per call. Replies to commands also push their end offset onto replyEnds, and Receive pops
 * those offsets as the bytes are read, so maxInFlight shows how many commands had answers pending
 * at once.
 */
#include "pop3/fake_transport.hpp"

#include <algorithm>
#include <cstring>

namespace orvel::test {

bool FakeServer::Sent(const std::string& command) const {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

std::vector<std::string> Bytes(const std::string& text) {
    std::vector<std::string> pieces;
    for (char c : text) pieces.emplace_back(1, c);
    return pieces;
}

// Offsets are positions in the whole text and are taken in order: "abcdef" cut at {2,4} gives
// "ab", "cd", "ef". Two equal offsets produce an empty piece.
std::vector<std::string> CutAt(const std::string& text, std::vector<std::size_t> offsets) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at : offsets) {
        pieces.push_back(text.substr(from, at - from));
        from = at;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

namespace {

class FakeTransport final : public Transport {
  public:
    explicit FakeTransport(std::shared_ptr<FakeServer> s) : s_(std::move(s)) {}

    void SetTimeOut(int) override {}
    void SetWaitHook(WaitHook) override {}
    void SetCAFile(const std::string&) override {}

    // The target is recorded even when Connect fails. With implicit TLS, `tls` is set before the
    // greeting is queued. The greeting is uncounted, so it takes no replyEnds slot, but its bytes
    // still add to `queued`, which keeps the offsets in line with `received`.
    IoResult Connect(const std::string& host, uint16_t port, bool implicitTls) override {
        ++s_->connects;
        s_->host = host;
        s_->port = port;
        s_->implicitTls = implicitTls;
        if (s_->connectError) return {0, s_->connectError};
        if (implicitTls) {
            if (s_->startTlsError) return {0, s_->startTlsError};
            s_->tls = true;
        }
        open_ = true;
        Reply(s_->greeting, false);
        return {};
    }

    // Sets tls on the shared server, so lines sent after this stop going into inClear.
    IoResult StartTls(const std::string&) override {
        if (s_->startTlsError) return {0, s_->startTlsError};
        s_->tls = true;
        return {};
    }

    IoResult Send(std::string_view data) override {
        if (!open_) return {0, socket_error::kNotConnected};
        s_->writes.emplace_back(data);
        // A line split across Send calls waits in partial_ until its CR LF arrives.
        partial_ += data;
        bool first = true;
        for (auto crlf = partial_.find("\r\n"); crlf != std::string::npos;
             crlf = partial_.find("\r\n")) {
            std::string line = partial_.substr(0, crlf);
            partial_.erase(0, crlf + 2);
            s_->commands.push_back(line);
            if (!s_->tls) s_->inClear.push_back(line);
            // When only the first command of each write is read, the later lines of the same write
            // are recorded but get no answer and are not listed as unexpected.
            if (!first && s_->firstCommandOfEachWriteOnly) continue;
            first = false;
            if (quiet_) continue;
            // quiet_ is set by the line that has just arrived, so the quietAfter command itself
            // still gets its answer; every later line is recorded and then ignored.
            quiet_ = !s_->quietAfter.empty() && line == s_->quietAfter;
            const auto answer = s_->answers.find(line);
            // The script's front entry is used only on an exact match; a mismatch leaves it in
            // place for a later line.
            if (!s_->script.empty() && s_->script.front().command == line) {
                Reply(s_->script.front().pieces, true);
                s_->script.pop_front();
            } else if (answer != s_->answers.end()) {
                Reply(answer->second, true);
            } else if (line != "QUIT") {
                s_->unexpected.push_back(line);
            }
        }
        // replyEnds holds the replies not yet read in full, so its size after queuing is the
        // number of commands in flight.
        s_->maxInFlight = std::max(s_->maxInFlight, s_->replyEnds.size());
        return {};
    }

    IoResult Receive(char* buffer, std::size_t size) override {
        if (!open_) return {0, socket_error::kNotConnected};
        // With `forever` set, an empty queue is refilled before each receive, uncounted, so the
        // data never runs out.
        if (s_->waiting.empty() && !s_->forever.empty()) Reply({s_->forever}, false);
        if (s_->waiting.empty()) return {0, s_->whenDry};
        std::string& piece = s_->waiting.front();
        const std::size_t n = std::min(size, piece.size());
        std::memcpy(buffer, piece.data(), n);
        piece.erase(0, n);
        if (piece.empty()) s_->waiting.pop_front();
        // An empty piece, such as CutAt makes from equal offsets, is passed over by trying the
        // next one.
        if (n == 0) return Receive(buffer, size);
        s_->received += n;
        // A reply is done once the bytes received reach its end: with ends {20, 45} and 30 bytes
        // received, 20 is popped and 45 stays.
        while (!s_->replyEnds.empty() && s_->replyEnds.front() <= s_->received)
            s_->replyEnds.pop_front();
        return {n, 0};
    }

    void Close() override {
        open_ = false;
        s_->closed = true;
    }

    bool IsOpen() const override { return open_; }
    bool IsTls() const override { return s_->tls; }
    std::string ErrorText() const override {
        return s_->errorText.empty() ? "fake error" : s_->errorText;
    }

  private:
    std::shared_ptr<FakeServer> s_;

    // Only replies to commands are counted; the greeting and the `forever` text get no end offset.
    void Reply(const std::vector<std::string>& pieces, bool counted) {
        for (const auto& p : pieces) {
            s_->waiting.push_back(p);
            s_->queued += p.size();
        }
        if (counted) s_->replyEnds.push_back(s_->queued);
    }

    std::string partial_;
    bool open_ = false;
    bool quiet_ = false;
};

}  // namespace

TransportFactory FakeTransports(std::shared_ptr<FakeServer> server) {
    // Each transport holds its own copy of the shared pointer, so all of them see one server
    // state, which lives as long as any of them.
    return [server] { return std::make_unique<FakeTransport>(server); };
}

}  // namespace orvel::test
