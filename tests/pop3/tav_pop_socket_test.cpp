// TTavPOP over real loopback sockets against a tiny scripted server, for
// what a real server will not do on request: fall silent, hang up in the
// middle of a reply, dribble a reply one byte per packet, talk without end,
// answer slowly.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "pop3/tav_pop.hpp"

namespace orvel {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// One step of the server's side of the conversation.
struct Step {
    enum Kind { Say, Dribble, Expect, Silent, Hangup, Pause, Stream } kind;
    std::string text;       // bytes to send, or the line to wait for
    microseconds delay{0};  // Dribble: between bytes; Pause: how long
};
Step Say(std::string t) { return {Step::Say, std::move(t)}; }
Step Dribble(std::string t, microseconds between = microseconds(200)) {
    return {Step::Dribble, std::move(t), between};
}
Step Expect(std::string line) { return {Step::Expect, std::move(line)}; }
Step Silent() { return {Step::Silent, {}}; }
Step Hangup() { return {Step::Hangup, {}}; }
Step Pause(milliseconds how) { return {Step::Pause, {}, how}; }
// Sends `text` again and again until the client leaves.
Step Stream(std::string text) { return {Step::Stream, std::move(text)}; }

// Serves one connection on 127.0.0.1 from a script, on its own thread.
class LoopbackServer {
  public:
    explicit LoopbackServer(std::vector<Step> script) : script_(std::move(script)) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        listen(listen_, 1);
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        close(listen_);
    }
    std::string Port() const { return std::to_string(port_); }
    // Lines the server received (read on the server thread; look after the client is done).
    std::vector<std::string> received;

  private:
    std::vector<Step> script_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::string pending_;

    // Waits for readability, giving up when the test ends.
    bool Readable(int fd) {
        for (int i = 0; i < 600 && !stop_; ++i) {  // at most a minute
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) return true;
        }
        return false;
    }

    bool ReadLine(int fd, std::string& line) {
        for (;;) {
            auto lf = pending_.find("\r\n");
            if (lf != std::string::npos) {
                line = pending_.substr(0, lf);
                pending_.erase(0, lf + 2);
                received.push_back(line);
                return true;
            }
            if (!Readable(fd)) return false;
            char buf[4096];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

    void Run() {
        if (!Readable(listen_)) return;
        int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (const Step& s : script_) {
            std::string line;
            if (s.kind == Step::Say) {
                send(fd, s.text.data(), s.text.size(), MSG_NOSIGNAL);
            } else if (s.kind == Step::Dribble) {
                for (char c : s.text) {
                    if (stop_ || send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
                    std::this_thread::sleep_for(s.delay);
                }
            } else if (s.kind == Step::Pause) {
                std::this_thread::sleep_for(s.delay);
            } else if (s.kind == Step::Stream) {
                while (!stop_) {
                    pollfd p{fd, POLLOUT, 0};
                    if (poll(&p, 1, 100) <= 0) continue;
                    if (p.revents & (POLLERR | POLLHUP)) break;
                    if (send(fd, s.text.data(), s.text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                        errno != EAGAIN) {
                        break;
                    }
                }
            } else if (s.kind == Step::Expect) {
                if (!ReadLine(fd, line)) break;
                EXPECT_EQ(line, s.text);
            } else if (s.kind == Step::Silent) {
                // Say nothing, but keep the connection, until the client leaves.
                while (Readable(fd)) {
                    char buf[256];
                    if (recv(fd, buf, sizeof buf, 0) <= 0) break;
                }
            } else {
                close(fd);
                return;
            }
        }
        // Take whatever else comes (QUIT) until the client closes.
        std::string line;
        while (ReadLine(fd, line)) {
            if (line == "QUIT") {
                send(fd, "+OK bye\r\n", 9, MSG_NOSIGNAL);
                break;
            }
        }
        close(fd);
    }
};

std::vector<Step> Opening(int count) {
    return {Say("+OK ready\r\n"), Expect("CAPA"),  Say("-ERR\r\n"),
            Expect("USER joe"),   Say("+OK\r\n"),  Expect("PASS pw"),
            Say("+OK\r\n"),       Expect("STAT"),  Say("+OK " + std::to_string(count) + " 100\r\n"),
            Expect("LAST"),       Say("+OK 0\r\n")};
}

std::vector<Step> Plus(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Client {
    int pumps = 0;
    std::function<void()> onPump;
    CallbackEventPump pump{[this] {
        ++pumps;
        if (onPump) onPump();
    }};
    TTavPOP pop{&pump};
    std::vector<std::pair<int, std::string>> errors;

    explicit Client(const LoopbackServer& server, int timeOut) {
        pop.Host = "127.0.0.1";
        pop.Port = server.Port();
        pop.UserId = "joe";
        pop.UserPasswd = "pw";
        pop.TimeOut = timeOut;
        pop.OnError = [this](TTavPOP&, int e, const std::string& m) { errors.emplace_back(e, m); };
    }
    bool Open() {
        pop.Connect();
        if (pop.Failed() || !pop.Login()) return false;
        pop.ReadStat();
        return pop.Connected();
    }
};

TEST(TavPopSocket, SilentServerTimesOutAndKeepsTheWindowAlive) {
    LoopbackServer server(
        {Say("+OK ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER joe"), Silent()});
    Client c(server, 400);
    c.pop.Connect();
    ASSERT_FALSE(c.pop.Failed());
    const int pumpsBefore = c.pumps;
    EXPECT_FALSE(c.pop.Login());
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0].first, socket_error::kTimedOut);
    EXPECT_NE(c.errors[0].second.find("no answer"), std::string::npos) << c.errors[0].second;
    EXPECT_FALSE(c.pop.Connected());
    // The user interface was served while we waited, not only once.
    EXPECT_GT(c.pumps - pumpsBefore, 2);
}

TEST(TavPopSocket, ServerHangingUpMidReplyIsAnError) {
    LoopbackServer server(Plus(
        Opening(2), {Expect("UIDL 1"), Say("+OK 1 a\r\n"), Expect("LIST 1"), Say("+OK 1 100\r\n"),
                     Expect("TOP 1 4"), Say("+OK\r\nSubject: cut\r\nmore te"), Hangup()}));
    Client c(server, 20000);
    ASSERT_TRUE(c.Open());
    TTavMsgList list;
    EXPECT_EQ(c.pop.RetrieveAllMessages(list, 4), 0);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0].first, socket_error::kClosed);
    EXPECT_FALSE(c.pop.Connected());
}

TEST(TavPopSocket, ReplyArrivingOneBytePerPacket) {
    const std::string text = "Subject: slow\r\n\r\n..dot\r\nend\r\n";
    LoopbackServer server(
        Plus(Opening(1),
             {Expect("UIDL 1"), Dribble("+OK 1 id-1\r\n"), Expect("LIST 1"),
              Dribble("+OK 1 40\r\n"), Expect("TOP 1 4"), Dribble("+OK\r\n" + text + ".\r\n")}));
    Client c(server, 20000);
    ASSERT_TRUE(c.Open());
    TTavMsgList list;
    ASSERT_EQ(c.pop.RetrieveAllMessages(list, 4), 1);
    EXPECT_EQ(list.GetItem(0)->UIDL, "id-1");
    EXPECT_EQ(list.GetItem(0)->RawMail, (StringList{"Subject: slow", "", ".dot", "end"}));
    c.pop.Disconnect();
    EXPECT_TRUE(c.errors.empty());
}

TEST(TavPopSocket, AbortEndsAWaitOnASilentServer) {
    LoopbackServer server(Plus(
        Opening(1), {Expect("UIDL 1"), Say("+OK 1 a\r\n"), Expect("LIST 1"), Say("+OK 1 100\r\n"),
                     Expect("TOP 1 4"), Say("+OK\r\nSubject: x\r\n"), Silent()}));
    // A time-out far longer than the test may take: only Abort can end it.
    Client c(server, 600000);
    ASSERT_TRUE(c.Open());
    // "Skip One" comes a few pump rounds into the wait for the rest of TOP.
    bool topSent = false;
    int waits = 0;
    c.pop.OnSendTextToSocket = [&](TTavPOP&, const std::string& s) { topSent |= s == "TOP 1 4"; };
    c.onPump = [&] {
        if (topSent && ++waits == 8) c.pop.Abort();
    };
    TTavMsgList list;
    EXPECT_EQ(c.pop.RetrieveAllMessages(list, 4), 0);
    EXPECT_TRUE(c.pop.Aborted());
    EXPECT_TRUE(c.errors.empty());
    EXPECT_TRUE(c.pop.Connected());
    EXPECT_EQ(waits, 8);  // stopped at the abort, not by anything else
}

// The top of message 1 of a mailbox: its id, its size, then `top`.
std::vector<Step> FirstMessage(std::vector<Step> top) {
    return Plus({Expect("UIDL 1"), Say("+OK 1 a\r\n"), Expect("LIST 1"), Say("+OK 1 100\r\n"),
                 Expect("TOP 1 4")},
                top);
}

// "Cancel All" in the middle of a message whose rest never comes: the
// connection ends within the short wait of a closing connection, not after
// the time-out (ten minutes here), and quietly: the check was cancelled, the
// server did nothing wrong that the user must hear about.
TEST(TavPopSocket, DisconnectAfterAnAbortedTransferDoesNotWaitOutTheTimeOut) {
    LoopbackServer server(Plus(Opening(1), FirstMessage({Say("+OK\r\nSubject: x\r\n"), Silent()})));
    Client c(server, 600000);
    ASSERT_TRUE(c.Open());
    bool topSent = false;
    c.pop.OnSendTextToSocket = [&](TTavPOP&, const std::string& s) { topSent |= s == "TOP 1 4"; };
    c.onPump = [&] {
        if (topSent) c.pop.Abort();
    };
    TTavMsgList list;
    EXPECT_EQ(c.pop.RetrieveAllMessages(list, 4), 0);
    ASSERT_TRUE(c.pop.Aborted());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.pop.Disconnect());  // QUIT never went out: the rest never came
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
    EXPECT_FALSE(c.pop.Connected());
    EXPECT_TRUE(c.errors.empty());
}

// A server that would hold the check forever or fill the memory is cut at
// a limit, and the account fails with an error that says why. Seen in the
// field: a 4-line TOP answered with lines without end drove the memory to
// the kernel's out-of-memory killer, and one byte every 10 s, each well
// within the time-out, held a check forever.
TEST(TavPopSocket, AServerThatWouldHoldTheCheckIsCut) {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "and more\r\n";
    constexpr int kSlowCount = 200;
    std::vector<Step> slowMailbox = Opening(kSlowCount);
    for (int n = 1; n <= kSlowCount; ++n) {
        // Every reply prompt enough, but a mailbox of them would never end.
        const std::string num = std::to_string(n);
        slowMailbox =
            Plus(slowMailbox, {Expect("UIDL " + num), Pause(milliseconds(20)),
                               Say("+OK " + num + " id" + num + "\r\n"), Expect("LIST " + num),
                               Say("+OK " + num + " 100\r\n"), Expect("TOP " + num + " 4"),
                               Say("+OK\r\nSubject: " + num + "\r\n.\r\n")});
    }
    struct Case {
        const char* name;
        std::vector<Step> script;
        std::function<void(TTavPOP&)> limit;
        std::pair<int, std::string> error;
        bool someFetched;
    } cases[] = {
        {"never stops talking",
         Plus(Opening(5), FirstMessage({Say("+OK\r\nSubject: x\r\n\r\n"), Stream(lines)})),
         [](TTavPOP& pop) { pop.MaxReplySize = 1024 * 1024; },
         {EMSGSIZE, "reply too large: more than 1 MiB"},
         false},
        {"trickles",
         Plus(Opening(1),
              FirstMessage({Dribble("+OK\r\n" + std::string(5000, 'x'), milliseconds(20))})),
         [](TTavPOP& pop) { pop.ReplyTimeLimit = 500; },
         {socket_error::kTimedOut, "server too slow: no complete reply within 500 ms"},
         false},
        {"answers slowly",
         slowMailbox,
         [](TTavPOP& pop) { pop.SessionTimeLimit = 1000; },
         {socket_error::kTimedOut, "server too slow: the connection lasted longer than 1 s"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.script);
        Client client(server, 10000);
        c.limit(client.pop);
        ASSERT_TRUE(client.Open());
        TTavMsgList list;
        const int offered = client.pop.RetrieveAllMessages(list, 4);
        EXPECT_EQ(offered > 0, c.someFetched);
        EXPECT_LT(offered, kSlowCount);
        ASSERT_EQ(client.errors.size(), 1u);
        EXPECT_EQ(client.errors[0], c.error);
        EXPECT_FALSE(client.pop.Connected());
    }
}

// The user's "Skip One" arrives through the wait hook while the identity
// check waits for the id: the id is still read, but no DELE goes out.
TEST(TavPopSocket, AbortWhileTheIdIsAwaitedSendsNoDele) {
    LoopbackServer server(
        Plus(Opening(1), {Expect("UIDL 1"), Pause(milliseconds(300)), Say("+OK 1 a\r\n")}));
    Client c(server, 10000);
    ASSERT_TRUE(c.Open());
    bool uidlSent = false;
    c.pop.OnSendTextToSocket = [&](TTavPOP&, const std::string& s) { uidlSent |= s == "UIDL 1"; };
    c.onPump = [&] {
        if (uidlSent) c.pop.Abort();
    };
    c.pop.DeleteMessage(1, "a");
    EXPECT_TRUE(c.pop.Aborted());
    EXPECT_TRUE(c.pop.DeletedNumbers().empty());
    EXPECT_TRUE(c.pop.Disconnect());
    EXPECT_TRUE(c.errors.empty());
    EXPECT_EQ(std::count(server.received.begin(), server.received.end(), "DELE 1"), 0);
}

// QUIT's answer decides; no answer at all ends the wait within the time-out.
TEST(TavPopSocket, DisconnectWaitsForQuitsAnswerWithinTheTimeOut) {
    struct Case {
        const char* name;
        std::vector<Step> afterQuit;
        bool confirmed;
    } cases[] = {
        {"+OK", {Say("+OK bye\r\n")}, true},
        {"-ERR", {Say("-ERR not removed\r\n")}, false},
        {"hung up", {Hangup()}, false},
        {"silent", {Silent()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(Plus(Plus(Opening(0), {Expect("QUIT")}), c.afterQuit));
        // The silent server keeps quiet for a minute: only the time-out ends the wait.
        Client client(server, 300);
        ASSERT_TRUE(client.Open());
        EXPECT_EQ(client.pop.Disconnect(), c.confirmed);
        EXPECT_FALSE(client.pop.Connected());
        EXPECT_TRUE(client.errors.empty());
    }
}

TEST(TavPopSocket, RefusedConnectionOnlySetsFailed) {
    // A port that was just free: nobody listens there now.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    close(fd);
    NullEventPump pump;
    TTavPOP pop(&pump);
    int errors = 0;
    pop.OnError = [&](TTavPOP&, int, const std::string&) { ++errors; };
    pop.Host = "127.0.0.1";
    pop.Port = std::to_string(ntohs(sa.sin_port));
    pop.Connect();
    EXPECT_TRUE(pop.Failed());
    EXPECT_FALSE(pop.Connected());
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(pop.SocketErrorText().empty());
}

}  // namespace
}  // namespace orvel
