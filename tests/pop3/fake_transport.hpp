// A transport that plays a POP3 server from a transcript, so a test reads
// like the conversation: what the server says, what the client must send.
// Replies are given as pieces; each receive hands out at most one piece, so
// a test decides exactly how the bytes arrive.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pop3/transport.hpp"

namespace orvel::test {

struct FakeServer {
    struct Exchange {
        std::string command;              // the line the client must send (without CR LF)
        std::vector<std::string> pieces;  // the server's answer, piece by piece
    };

    std::vector<std::string> greeting{"+OK ready\r\n"};
    std::deque<Exchange> script;
    // Commands answered whenever they come, once the script has nothing
    // for them: a server that does not care about the order of commands.
    std::map<std::string, std::vector<std::string>> answers;
    // A server that announces PIPELINING and still reads only the first
    // command of each write, losing the rest.
    bool firstCommandOfEachWriteOnly = false;
    // Once this command has its answer, the server answers nothing more (it
    // stalls or drops, as whenDry says).
    std::string quietAfter;
    // What a receive gets once nothing is waiting: a silent server times
    // out, a vanished one reports the end of the stream.
    int whenDry = socket_error::kTimedOut;
    // When not empty: what every receive gets once nothing is waiting, a
    // server that never stops talking.
    std::string forever;
    int connectError = 0;   // non-zero: Connect fails with it
    int startTlsError = 0;  // non-zero: StartTls fails with it
    std::string errorText;

    // What happened.
    int connects = 0;
    std::string host;
    uint16_t port = 0;
    bool implicitTls = false;
    bool tls = false;
    bool closed = false;
    std::vector<std::string> commands;    // every line received, in order
    std::vector<std::string> inClear;     // the lines received before TLS began
    std::vector<std::string> writes;      // every Send call's bytes
    std::vector<std::string> unexpected;  // lines that did not match the script
    std::deque<std::string> waiting;      // pieces not yet received
    std::size_t received = 0;             // bytes handed to the client
    std::size_t queued = 0;               // bytes put in `waiting`
    // Where each reply ends in the bytes handed out, for the commands not
    // yet answered in full; the most there ever were.
    std::deque<std::size_t> replyEnds;
    std::size_t maxInFlight = 0;

    // Adds an exchange; returns *this for chaining.
    FakeServer& On(std::string command, std::vector<std::string> pieces) {
        script.push_back({std::move(command), std::move(pieces)});
        return *this;
    }
    FakeServer& On(std::string command, std::string reply) {
        return On(std::move(command), std::vector<std::string>{std::move(reply)});
    }
    FakeServer& Answer(std::string command, std::string reply) {
        answers[std::move(command)] = {std::move(reply)};
        return *this;
    }
    bool Sent(const std::string& command) const;
};

// The text cut into one-byte pieces.
std::vector<std::string> Bytes(const std::string& text);
// The text cut at the given offsets.
std::vector<std::string> CutAt(const std::string& text, std::vector<std::size_t> offsets);

TransportFactory FakeTransports(std::shared_ptr<FakeServer> server);

}  // namespace orvel::test
