// TTavPOP against a scripted server: each test is a transcript of what the
// server says and what the client must send, with the bytes arriving in the
// pieces the test chooses.
#include "pop3/tav_pop.hpp"

#include <gtest/gtest.h>

#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "platform/scripted_prompt.hpp"
#include "pop3/fake_transport.hpp"

namespace orvel {
namespace {

using test::Bytes;
using test::CutAt;
using test::FakeServer;

const std::string kWarning =
    "Orvel uses Secure Deletion technologies to serve you!\r\r"
    "This email does not correspond to Orvel' reference list. \r"
    "Is any other application accessing your mail box at\r"
    "this point? We suggest you close it to avoid damaging\r"
    "your email data. Please let Orvel run the show... ;-)\r\r"
    "Deletion process aborted...........................";

struct Harness {
    std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
    ScriptedPrompt prompt;
    std::function<void()> onPump;
    CallbackEventPump pump{[this] {
        ++pumps;
        if (onPump) onPump();
    }};
    TTavPOP pop{&pump, &prompt, test::FakeTransports(server)};
    int pumps = 0;
    std::vector<std::pair<int, std::string>> errors;
    std::vector<uint16_t> progress;
    std::vector<uint16_t> deleted;
    int afterRetrieve = 0;
    int disconnects = 0;

    Harness() {
        pop.Host = "pop.example.com";
        // Most transcripts are about POP3 itself, spoken in plain text; the
        // tests of connection security set their own choice.
        pop.Security = PopSecurity::None;
        pop.UserId = "joe";
        pop.UserPasswd = "s3cret";
        pop.OnError = [this](TTavPOP&, int e, const std::string& m) { errors.emplace_back(e, m); };
        pop.OnRetrieveProgress = [this](TTavPOP&, uint16_t p) { progress.push_back(p); };
        pop.OnDelete = [this](TTavPOP&, uint16_t n) { deleted.push_back(n); };
        pop.OnAfterRetrieve = [this](TTavPOP&) { ++afterRetrieve; };
        pop.OnDisconnect = [this](TTavPOP&) { ++disconnects; };
        server->On("CAPA", "-ERR unknown command\r\n");
    }

    // Connected and logged in, with `count` messages waiting.
    void LoggedIn(int count) {
        server->On("USER joe", "+OK\r\n").On("PASS s3cret", "+OK logged in\r\n");
        server->On("STAT", "+OK " + std::to_string(count) + " 4000\r\n");
        server->On("LAST", "-ERR unknown command\r\n");
        pop.Connect();
        ASSERT_FALSE(pop.Failed());
        ASSERT_TRUE(pop.Login());
        pop.ReadStat();
        ASSERT_EQ(pop.MsgCount(), count);
    }

    // A pipelining server with two messages; the first is fetched, and the
    // id of the second, asked for with it, is still unread.
    void IdAskedAhead() {
        server->script.clear();
        server->On("CAPA", "+OK\r\nPIPELINING\r\n.\r\n");
        LoggedIn(2);
        Message(1, "a", 100, "Subject: one\r\n");
        server->On("UIDL 2", "+OK 2 b\r\n");
        TTavMsg m;
        ASSERT_TRUE(pop.RetrieveMessage(1, 4, m));
    }

    // The exchanges of one fetched message.
    void Message(int n, const std::string& uidl, int size, const std::string& text, int lines = 4) {
        const std::string num = std::to_string(n);
        server->On("UIDL " + num, "+OK " + num + " " + uidl + "\r\n");
        server->On("LIST " + num, "+OK " + num + " " + std::to_string(size) + "\r\n");
        server->On("TOP " + num + " " + std::to_string(lines), "+OK\r\n" + text + ".\r\n");
    }
};

const std::string kText =
    "From: a@example.com\r\n"
    "Subject: hello\r\n"
    "\r\n"
    "..starts with a dot\r\n"
    "plain line\r\n"
    "..\r\n";

StringList UnstuffedLines() {
    return {"From: a@example.com", "Subject: hello", "", ".starts with a dot", "plain line", "."};
}

TEST(TavPop, LoginSendsUserThenPassAndReadsStat) {
    Harness h;
    h.server->On("USER joe", "+OK\r\n").On("PASS s3cret", "+OK\r\n");
    h.server->On("STAT", "+OK 7 12345\r\n").On("LAST", "+OK 5\r\n");
    h.pop.Connect();
    EXPECT_TRUE(h.pop.Connected());
    EXPECT_FALSE(h.pop.LoggedIn());
    EXPECT_TRUE(h.pop.Login());
    EXPECT_TRUE(h.pop.LoggedIn());
    h.pop.ReadStat();
    EXPECT_EQ(h.pop.MsgCount(), 7);
    EXPECT_TRUE(h.pop.LastSupported());
    EXPECT_EQ(h.pop.NewMsgCount(), 2);
    EXPECT_TRUE(h.errors.empty());
    EXPECT_TRUE(h.server->unexpected.empty());
    EXPECT_EQ(h.server->port, 110);
    EXPECT_FALSE(h.server->implicitTls);
}

TEST(TavPop, AFailedLastIsNoError) {
    Harness h;
    h.LoggedIn(3);
    EXPECT_FALSE(h.pop.LastSupported());
    EXPECT_EQ(h.pop.NewMsgCount(), 0);
    EXPECT_TRUE(h.pop.Connected());
    EXPECT_TRUE(h.errors.empty());
}

// Every command the client checks ends the connection on "-ERR", with its
// own error number, the server's text as the message, and nothing more sent.
TEST(TavPop, ErrOnEachCheckedCommandTakesTheErrorPath) {
    struct Case {
        const char* name;
        int expected;
        std::function<void(Harness&)> run;
    } cases[] = {
        {"USER", pop_error::kLogin,
         [](Harness& h) {
             h.server->On("USER joe", "-ERR no such user\r\n");
             h.pop.Connect();
             EXPECT_FALSE(h.pop.Login());
             EXPECT_FALSE(h.server->Sent("PASS s3cret"));
         }},
        {"PASS", pop_error::kLogin,
         [](Harness& h) {
             h.server->On("USER joe", "+OK\r\n").On("PASS s3cret", "-ERR no such user\r\n");
             h.pop.Connect();
             EXPECT_FALSE(h.pop.Login());
             EXPECT_FALSE(h.pop.LoggedIn());
         }},
        {"STAT", pop_error::kStat,
         [](Harness& h) {
             h.server->On("USER joe", "+OK\r\n").On("PASS s3cret", "+OK\r\n");
             h.server->On("STAT", "-ERR no such user\r\n");
             h.pop.Connect();
             ASSERT_TRUE(h.pop.Login());
             h.pop.ReadStat();
             EXPECT_FALSE(h.server->Sent("LAST"));
         }},
        {"UIDL", pop_error::kStat,
         [](Harness& h) {
             h.LoggedIn(2);
             h.server->On("UIDL 1", "-ERR no such user\r\n");
             TTavMsgList list;
             EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 0);
             EXPECT_FALSE(h.server->Sent("LIST 1"));
             EXPECT_FALSE(h.server->Sent("UIDL 2"));
         }},
        {"TOP", pop_error::kTop,
         [](Harness& h) {
             h.LoggedIn(3);
             h.Message(1, "id1", 100, kText);
             h.server->On("UIDL 2", "+OK 2 id2\r\n").On("LIST 2", "+OK 2 10\r\n");
             h.server->On("TOP 2 4", "-ERR no such user\r\n");
             TTavMsgList list;
             EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
             ASSERT_EQ(list.Count(), 1u);  // the message before the failure stays
             EXPECT_EQ(list.GetItem(0)->UIDL, "id1");
             EXPECT_FALSE(h.server->Sent("UIDL 3"));
         }},
        {"DELE", pop_error::kDele,
         [](Harness& h) {
             h.LoggedIn(2);
             h.server->On("UIDL 1", "+OK 1 id1\r\n").On("DELE 1", "-ERR no such user\r\n");
             h.pop.DeleteMessage(1, "id1");
             EXPECT_TRUE(h.deleted.empty());
             EXPECT_TRUE(h.pop.DeletedNumbers().empty());
             EXPECT_EQ(h.pop.MsgCount(), 2);
             EXPECT_EQ(h.prompt.Count(), 0u);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.run(h);
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_EQ(h.errors[0].first, c.expected);
        EXPECT_EQ(h.errors[0].second, "no such user");
        EXPECT_TRUE(h.pop.Failed());
        EXPECT_FALSE(h.pop.Connected());
        EXPECT_TRUE(h.server->closed);
        EXPECT_TRUE(h.server->unexpected.empty());
        EXPECT_EQ(h.disconnects, 1);
    }
}

TEST(TavPop, AnyStatusButErrCountsAsSuccess) {
    for (std::string status : {"+OK", "+OK\t", "WHAT is this", "OK", "+ERR"}) {
        SCOPED_TRACE(status);
        Harness h;
        h.server->On("USER joe", status + "\r\n").On("PASS s3cret", status + " fine\r\n");
        h.pop.Connect();
        EXPECT_TRUE(h.pop.Login());
        EXPECT_FALSE(h.pop.Failed());
    }
}

// A status line that arrives in pieces, or is longer than any single
// receive, is judged whole, and the next reply is still read as the next.
TEST(TavPop, StatusLinesInPiecesKeepTheSessionInStep) {
    const std::string longText(5000, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> statPieces;
    } cases[] = {
        {"one-byte pieces", Bytes("+OK 12 3456\r\n")},
        {"CR and LF apart", CutAt("+OK 12 3456\r\n", {12})},
        {"status word split", CutAt("+OK 12 3456\r\n", {2})},
        {"long line", CutAt("+OK 12 " + longText + "\r\n", {1024, 2048, 4000})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.server->On("USER joe", "+OK\r\n").On("PASS s3cret", "+OK\r\n");
        h.server->On("STAT", c.statPieces).On("LAST", Bytes("+OK 2\r\n"));
        h.pop.Connect();
        ASSERT_TRUE(h.pop.Login());
        h.pop.ReadStat();
        EXPECT_EQ(h.pop.MsgCount(), 12);
        EXPECT_TRUE(h.pop.LastSupported());
        EXPECT_EQ(h.pop.NewMsgCount(), 10);
        EXPECT_EQ(h.pop.ReplyStatus(), "+OK");
        EXPECT_EQ(h.pop.ReplyText(), "2");
        EXPECT_TRUE(h.errors.empty());
    }
}

TEST(TavPop, GreetingErrSetsFailed) {
    Harness h;
    h.server->greeting = {"-ERR go away\r\n"};
    h.pop.Connect();
    EXPECT_TRUE(h.pop.Failed());
    EXPECT_EQ(h.pop.ReplyText(), "go away");
    EXPECT_FALSE(h.server->Sent("CAPA"));
}

TEST(TavPop, RefusedConnectionOnlySetsFailed) {
    Harness h;
    h.server->connectError = ECONNREFUSED;
    h.pop.Connect();
    EXPECT_TRUE(h.pop.Failed());
    EXPECT_FALSE(h.pop.Connected());
    EXPECT_TRUE(h.errors.empty());
    EXPECT_THROW(h.pop.Login(), PopNotConnected);
}

TEST(TavPop, OperationsOnAClosedConnectionThrow) {
    Harness h;
    TTavMsg m;
    try {
        h.pop.Login();
        FAIL();
    } catch (const PopNotConnected& e) {
        EXPECT_STREQ(e.what(), "Invalid Op. Not connected.");
    }
    try {
        h.pop.RetrieveMessage(1, 4, m);
        FAIL();
    } catch (const PopNotConnected& e) {
        EXPECT_STREQ(e.what(), "Not connected.");
    }
    EXPECT_THROW(h.pop.DeleteMessage(1, "x"), PopNotConnected);
    EXPECT_TRUE(h.server->commands.empty());
}

TEST(TavPop, PortFields) {
    struct Case {
        const char* host;
        const char* port;
        const char* expectHost;
        uint16_t expectPort;
    } cases[] = {
        {"pop.example.com", "pop3", "pop.example.com", 110},  // not a number
        {"pop.example.com", "995", "pop.example.com", 995},
        {"pop.example.com:995", "110", "pop.example.com", 995},
        {"[::1]:1110", "110", "::1", 1110},
        {"192.0.2.7", "110", "192.0.2.7", 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        Harness h;
        h.pop.Host = c.host;
        h.pop.Port = c.port;
        h.pop.Connect();
        EXPECT_FALSE(h.pop.Failed());
        EXPECT_EQ(h.server->host, c.expectHost);
        EXPECT_EQ(h.server->port, c.expectPort);
        EXPECT_FALSE(h.server->implicitTls);  // the user chose plain text
    }
}

// The account's choice decides how the connection is made private, and a
// login never crosses the network in plain text unless the user chose None
// or, without a choice, the server is on this machine.
TEST(TavPop, ConnectionSecurityFollowsTheAccountsChoice) {
    const std::string kNoStls = "+OK\r\nUSER\r\nUIDL\r\n.\r\n";
    const std::string kStls = "+OK\r\nUSER\r\nSTLS\r\n.\r\n";
    const std::string kNoCapa = "-ERR unknown command\r\n";
    const std::string kNotOffered = "the server does not offer STARTTLS; the password was not sent";
    const std::string kCertificate = "certificate verify failed: hostname mismatch";
    struct Case {
        const char* name;
        PopSecurity security;
        std::string host;
        std::string capa;
        std::string stlsReply;  // empty: STLS must not be sent
        int handshakeError;     // of implicit TLS or of STLS
        uint16_t port;          // where the client connects
        bool implicitTls;
        std::string error;  // empty: the login goes out (encrypted when STLS or implicit)
    } cases[] = {
        {"no choice, remote, no STLS", PopSecurity::Auto, "pop.example.com", kNoStls, "", 0, 110,
         false, kNotOffered},
        {"no choice, remote, no CAPA", PopSecurity::Auto, "pop.example.com", kNoCapa, "", 0, 110,
         false, kNotOffered},
        {"no choice, remote, STLS", PopSecurity::Auto, "pop.example.com", kStls, "+OK\r\n", 0, 110,
         false, ""},
        {"no choice, remote, STLS refused", PopSecurity::Auto, "pop.example.com", kStls,
         "-ERR not now\r\n", 0, 110, false,
         "the server refused STARTTLS (not now); the password was not sent"},
        {"no choice, remote, handshake fails", PopSecurity::Auto, "pop.example.com", kStls,
         "+OK\r\n", socket_error::kTls, 110, false, kCertificate},
        {"no choice, port 995", PopSecurity::Auto, "pop.example.com:995", kNoCapa, "", 0, 995, true,
         ""},
        {"no choice, 127.0.0.1, no STLS", PopSecurity::Auto, "127.0.0.1", kNoStls, "", 0, 110,
         false, ""},
        {"no choice, 127.8.9.10, no CAPA", PopSecurity::Auto, "127.8.9.10:1110", kNoCapa, "", 0,
         1110, false, ""},
        {"no choice, localhost, no STLS", PopSecurity::Auto, "LocalHost", kNoStls, "", 0, 110,
         false, ""},
        {"no choice, ::1, no STLS", PopSecurity::Auto, "[::1]:1110", kNoStls, "", 0, 1110, false,
         ""},
        {"no choice, loopback, STLS", PopSecurity::Auto, "127.0.0.1", kStls, "+OK\r\n", 0, 110,
         false, ""},
        {"no choice, loopback, STLS refused", PopSecurity::Auto, "localhost", kStls,
         "-ERR not now\r\n", 0, 110, false,
         "the server refused STARTTLS (not now); the password was not sent"},
        {"no choice, a name that is not localhost", PopSecurity::Auto, "localhost.example.com",
         kNoStls, "", 0, 110, false, kNotOffered},
        {"STARTTLS, loopback, no STLS", PopSecurity::StartTls, "127.0.0.1", kNoStls, "", 0, 110,
         false, kNotOffered},
        {"STARTTLS, remote", PopSecurity::StartTls, "pop.example.com", kStls, "+OK\r\n", 0, 110,
         false, ""},
        {"STARTTLS on port 995", PopSecurity::StartTls, "pop.example.com:995", kStls, "+OK\r\n", 0,
         995, false, ""},
        {"STARTTLS, handshake fails", PopSecurity::StartTls, "pop.example.com", kStls, "+OK\r\n",
         socket_error::kTls, 110, false, kCertificate},
        {"TLS, no port named", PopSecurity::Tls, "pop.example.com", kStls, "", 0, 995, true, ""},
        {"TLS on any port", PopSecurity::Tls, "pop.example.com:1234", kStls, "", 0, 1234, true, ""},
        {"TLS, handshake fails", PopSecurity::Tls, "pop.example.com", kNoCapa, "",
         socket_error::kTls, 995, true, kCertificate},
        {"None, STLS offered", PopSecurity::None, "pop.example.com", kStls, "", 0, 110, false, ""},
        {"None, port 995", PopSecurity::None, "pop.example.com:995", kNoCapa, "", 0, 995, false,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.pop.Security = c.security;
        h.pop.Host = c.host;
        h.server->script.clear();
        h.server->startTlsError = c.handshakeError;
        h.server->errorText = kCertificate;
        h.server->On("CAPA", c.capa);
        const bool stls = !c.stlsReply.empty();
        const bool handshake = c.implicitTls || (stls && c.stlsReply[0] == '+');
        if (stls) h.server->On("STLS", c.stlsReply);
        if (handshake && c.handshakeError == 0 && stls) {
            h.server->On("CAPA", "+OK\r\nUSER\r\n.\r\n");
        }
        if (c.error.empty()) h.server->On("USER joe", "+OK\r\n").On("PASS s3cret", "+OK\r\n");

        h.pop.Connect();
        EXPECT_EQ(h.server->port, c.port);
        EXPECT_EQ(h.server->implicitTls, c.implicitTls);
        EXPECT_EQ(h.server->Sent("STLS"), stls);
        if (c.error.empty()) {
            ASSERT_FALSE(h.pop.Failed()) << h.pop.SocketErrorText();
            EXPECT_EQ(h.pop.ReplyText(), "ready");  // the greeting is what the caller judges
            EXPECT_EQ(h.pop.Secure(), handshake);
            EXPECT_TRUE(h.pop.Login());
            EXPECT_TRUE(h.server->Sent("PASS s3cret"));
            EXPECT_TRUE(h.errors.empty());
        } else {
            EXPECT_TRUE(h.pop.Failed());
            EXPECT_FALSE(h.pop.Connected());
            ASSERT_EQ(h.errors.size(), 1u);
            EXPECT_EQ(h.errors[0], std::make_pair(socket_error::kTls, c.error));
            EXPECT_EQ(h.pop.SocketErrorText(), c.error);
            EXPECT_THROW(h.pop.Login(), PopNotConnected);
            EXPECT_FALSE(h.server->Sent("USER joe"));
        }
        // The password went out in clear only where plain text is allowed.
        const auto& clear = h.server->inClear;
        const bool plainLogin = c.error.empty() && !handshake;
        EXPECT_EQ(std::find(clear.begin(), clear.end(), "PASS s3cret") != clear.end(), plainLogin);
        EXPECT_TRUE(h.server->unexpected.empty());
    }
}

// A choice changed between Connect and Login still holds.
TEST(TavPop, LoginRefusesPlainTextTheChoiceForbids) {
    Harness h;
    h.pop.Connect();
    ASSERT_FALSE(h.pop.Failed());
    h.pop.Security = PopSecurity::StartTls;
    EXPECT_FALSE(h.pop.Login());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].second, "the connection is not encrypted; the password was not sent");
    EXPECT_FALSE(h.server->Sent("USER joe"));
    EXPECT_FALSE(h.pop.Connected());
}

TEST(TavPop, ImplicitTlsCertificateFailureIsReported) {
    Harness h;
    h.pop.Security = PopSecurity::Auto;
    h.pop.Port = "995";
    h.server->startTlsError = socket_error::kTls;
    h.server->errorText = "certificate verify failed: unable to get local issuer certificate";
    h.pop.Connect();
    EXPECT_TRUE(h.pop.Failed());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].second.rfind("certificate", 0), 0u);
    EXPECT_EQ(h.pop.SocketErrorText(), h.errors[0].second);
    EXPECT_FALSE(h.pop.Connected());
    EXPECT_EQ(h.disconnects, 0);  // it never counted as connected
}

TEST(TavPop, TheTraceNeverShowsThePassword) {
    Harness h;
    std::string trace;
    h.pop.OnSendTextToSocket = [&](TTavPOP&, const std::string& s) { trace += s + "\n"; };
    h.server->On("USER joe", "+OK\r\n").On("PASS s3cret", "+OK\r\n");
    h.pop.Connect();
    ASSERT_TRUE(h.pop.Login());
    EXPECT_TRUE(h.server->Sent("PASS s3cret"));
    EXPECT_EQ(trace.find("s3cret"), std::string::npos);
    EXPECT_NE(trace.find("USER joe"), std::string::npos);
}

TEST(TavPop, ALineBreakInASettingNeverReachesTheServer) {
    for (std::string password :
         {std::string("pw\r\nDELE 1"), std::string("pw\nDELE 1"), std::string("pw\0x", 4)}) {
        Harness h;
        h.pop.UserPasswd = password;
        h.server->On("USER joe", "+OK\r\n");
        h.pop.Connect();
        EXPECT_FALSE(h.pop.Login());
        EXPECT_FALSE(h.pop.Connected());
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_EQ(h.errors[0].first, EINVAL);
        for (const auto& w : h.server->writes) EXPECT_EQ(w.find("PASS"), std::string::npos);
        EXPECT_FALSE(h.server->Sent("DELE 1"));
    }
}

TEST(TavPop, EmptyMailboxSendsNoCommand) {
    Harness h;
    h.LoggedIn(0);
    const auto before = h.server->commands.size();
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 0);
    EXPECT_EQ(h.server->commands.size(), before);
}

TEST(TavPop, FetchesAndUnstuffsAMessage) {
    Harness h;
    h.LoggedIn(1);
    h.Message(1, "id-1", 300, kText);
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
    ASSERT_EQ(list.Count(), 1u);
    const TTavMsg& m = *list.GetItem(0);
    EXPECT_EQ(m.MsgNumber, 1);
    EXPECT_EQ(m.UIDL, "id-1");
    EXPECT_EQ(m.Size, 300);
    EXPECT_EQ(m.RawMail, UnstuffedLines());
    EXPECT_EQ(m.Subject, "hello");
    EXPECT_EQ(h.afterRetrieve, 1);
    EXPECT_TRUE(h.server->unexpected.empty());
}

// However the reply is cut, even with the terminator spread over two
// receives, the text and the next reply come out the same.
TEST(TavPop, TopReplyCutAnywhereGivesTheSameText) {
    const std::string reply = "+OK\r\n" + kText + ".\r\n";
    for (std::size_t cut = 1; cut < reply.size(); ++cut) {
        SCOPED_TRACE(cut);
        Harness h;
        h.LoggedIn(2);
        h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", "+OK 1 300\r\n");
        h.server->On("TOP 1 4", CutAt(reply, {cut}));
        h.Message(2, "b", 300, "Subject: two\r\n");
        TTavMsgList list;
        ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 2);
        EXPECT_EQ(list.GetItem(0)->RawMail, UnstuffedLines());
        EXPECT_EQ(list.GetItem(1)->RawMail, StringList{"Subject: two"});
    }
    Harness h;
    h.LoggedIn(1);
    h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", "+OK 1 300\r\n");
    h.server->On("TOP 1 4", Bytes(reply));
    TTavMsgList list;
    ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
    EXPECT_EQ(list.GetItem(0)->RawMail, UnstuffedLines());
}

TEST(TavPop, ATextLineThatLooksLikeATerminatorIsNotOne) {
    Harness h;
    h.LoggedIn(1);
    // ".." (a stuffed ".") and ". " are text; only "." alone ends the reply.
    h.Message(1, "a", 50, "Subject: x\r\n\r\n..\r\n. \r\n.\r\n.. \r\n");
    TTavMsgList list;
    ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
    EXPECT_EQ(list.GetItem(0)->RawMail, (StringList{"Subject: x", "", ".", " "}));
}

TEST(TavPop, ProgressStepsAndTheFinalHundred) {
    Harness h;
    h.pop.RetrieveProgressStep = 25;
    h.LoggedIn(1);
    // 5 + 4 x 20 + 3 = 88 bytes; LIST says 80.
    std::vector<std::string> pieces{"+OK\r\n"};
    for (int i = 0; i < 4; ++i) pieces.push_back(std::string(18, 'a' + i) + "\r\n");
    pieces.push_back(".\r\n");
    h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", "+OK 1 80\r\n").On("TOP 1 4", pieces);
    TTavMsgList list;
    ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
    // 25/80=31, 45/80=56, 65/80=81, 85/80=106, then 110 (no new event: only one
    // step is raised per piece); the reply ends above 100.
    EXPECT_EQ(h.progress, (std::vector<uint16_t>{31, 56, 81, 106}));
    EXPECT_EQ(h.pop.RetrievePercent(), 110);
}

TEST(TavPop, ZeroOrMissingSizeStillCompletes) {
    struct Case {
        const char* name;
        std::string listReply;
        int32_t size;
    } cases[] = {
        {"zero octets", "+OK 1 0\r\n", 0},
        {"failed LIST", "-ERR no such message\r\n", 100},
        {"LIST error text with a number", "-ERR 1 77\r\n", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.LoggedIn(1);
        h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", c.listReply);
        h.server->On("TOP 1 4", CutAt("+OK\r\nSubject: x\r\n.\r\n", {5, 16}));
        TTavMsgList list;
        ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
        EXPECT_EQ(list.GetItem(0)->Size, c.size);
        ASSERT_FALSE(h.progress.empty());
        EXPECT_EQ(h.progress.back(), 100);
        EXPECT_TRUE(h.errors.empty());
        if (c.size == 0) {
            EXPECT_EQ(h.pop.RetrievePercent(), 100);
        }
    }
}

TEST(TavPop, IncrementalModeSkipsKnownUidlsInAnyCase) {
    Harness h;
    h.pop.GetUIDLsOnRetrieve = true;
    h.pop.KnownUIDLs().Add("AbC-1");
    int steps = 0;
    h.pop.OnIncrementalStep = [&](TTavPOP&) { ++steps; };
    h.LoggedIn(2);
    h.server->On("UIDL 1", "+OK 1 abc-1\r\n");
    h.Message(2, "new-2", 100, "Subject: new\r\n");
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 2);  // offered, known one included
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.GetItem(0)->UIDL, "new-2");
    EXPECT_FALSE(h.server->Sent("LIST 1"));
    EXPECT_FALSE(h.server->Sent("TOP 1 4"));
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(h.afterRetrieve, 1);
}

TEST(TavPop, OutsideIncrementalModeKnownUidlsAreFetched) {
    Harness h;
    h.pop.KnownUIDLs().Add("a");
    h.LoggedIn(1);
    h.Message(1, "a", 100, "Subject: x\r\n");
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
    EXPECT_EQ(list.Count(), 1u);
}

TEST(TavPop, AbortDuringTopStopsTheFetch) {
    Harness h;
    h.LoggedIn(3);
    h.Message(1, "a", 100, "Subject: one\r\n");
    h.server->On("UIDL 2", "+OK 2 b\r\n").On("LIST 2", "+OK 2 100\r\n");
    h.server->On("TOP 2 4", {"+OK\r\nSubject: two\r\n", "more\r\n", ".\r\n"});
    // "Skip One" is clicked while the second message's text is arriving.
    h.onPump = [&] {
        if (h.server->Sent("TOP 2 4") && h.server->waiting.size() == 2) h.pop.Abort();
    };
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_TRUE(h.pop.Aborted());
    EXPECT_EQ(h.afterRetrieve, 1);
    EXPECT_FALSE(h.server->Sent("UIDL 3"));
    EXPECT_TRUE(h.errors.empty());
    // The connection still ends with QUIT.
    h.pop.Disconnect();
    EXPECT_EQ(h.server->commands.back(), "QUIT");
}

TEST(TavPop, SilentOrVanishingServerMidReplyTakesTheErrorPath) {
    for (int dry : {socket_error::kTimedOut, socket_error::kClosed}) {
        SCOPED_TRACE(dry);
        Harness h;
        h.LoggedIn(2);
        h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", "+OK 1 100\r\n");
        h.server->On("TOP 1 4", "+OK\r\nSubject: cut\r\n");  // no terminator, then nothing
        h.server->whenDry = dry;
        TTavMsgList list;
        EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 0);
        EXPECT_EQ(list.Count(), 0u);
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_EQ(h.errors[0].first, dry);
        EXPECT_FALSE(h.pop.Connected());
        EXPECT_EQ(h.afterRetrieve, 0);
    }
}

// A server that pipelines gets LIST, TOP and the next message's UIDL in one
// write: one round trip per message, the same messages and events.
TEST(TavPop, PipelinesCommandsWhenTheServerCan) {
    Harness h;
    h.server->script.clear();
    h.server->On("CAPA", "+OK\r\nPIPELINING\r\n.\r\n");
    h.LoggedIn(3);
    h.Message(1, "a", 100, kText);
    h.server->On("UIDL 2", "+OK 2 b\r\n").On("LIST 2", "-ERR gone\r\n");
    h.server->On("TOP 2 4", "+OK\r\nSubject: two\r\n.\r\n");
    h.Message(3, "c", 100, "Subject: three\r\n");
    std::vector<int> before;
    h.pop.OnBeforeRetrieve = [&](TTavPOP&, uint16_t n) { before.push_back(n); };
    TTavMsgList list;
    ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 3);
    EXPECT_EQ(list.GetItem(0)->RawMail, UnstuffedLines());
    EXPECT_EQ(list.GetItem(1)->UIDL, "b");
    EXPECT_EQ(list.GetItem(1)->Size, 100);
    EXPECT_EQ(list.GetItem(2)->UIDL, "c");
    EXPECT_EQ(before, (std::vector<int>{1, 2, 3}));
    const auto& w = h.server->writes;
    EXPECT_NE(std::find(w.begin(), w.end(), "LIST 1\r\nTOP 1 4\r\nUIDL 2\r\n"), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), "LIST 3\r\nTOP 3 4\r\n"), w.end());  // no UIDL 4
    EXPECT_EQ(std::count(h.server->commands.begin(), h.server->commands.end(), "UIDL 2"), 1);
    EXPECT_TRUE(h.server->unexpected.empty());
    EXPECT_TRUE(h.errors.empty());
}

TEST(TavPop, AnIdAskedAheadAndNotWantedIsSetAside) {
    Harness h;
    h.IdAskedAhead();
    // The next thing asked is a deletion, not message 2.
    h.server->On("UIDL 1", "+OK 1 a\r\n").On("DELE 1", "+OK\r\n");
    h.pop.DeleteMessage(1, "a");
    EXPECT_EQ(h.deleted, std::vector<uint16_t>{1});
    EXPECT_EQ(h.prompt.Count(), 0u);
    EXPECT_TRUE(h.errors.empty());
    EXPECT_TRUE(h.server->unexpected.empty());
}

TEST(TavPop, AnIdAskedAheadThatFailsStopsAtItsMessage) {
    Harness h;
    h.server->script.clear();
    h.server->On("CAPA", "+OK\r\nPIPELINING\r\n.\r\n");
    h.LoggedIn(3);
    h.Message(1, "a", 100, "Subject: one\r\n");
    h.server->On("UIDL 2", "-ERR no such message\r\n");
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 1);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].first, pop_error::kStat);
    EXPECT_FALSE(h.server->Sent("LIST 2"));
}

// In incremental mode the ids travel ahead as well; a message's LIST and TOP
// go out only once its id shows it is not known.
TEST(TavPop, IncrementalModeAsksIdsAheadAndFetchesOnlyTheUnknown) {
    Harness h;
    h.server->script.clear();
    h.server->On("CAPA", "+OK\r\nPIPELINING\r\n.\r\n");
    h.pop.GetUIDLsOnRetrieve = true;
    h.pop.KnownUIDLs().Add("a");
    h.LoggedIn(2);
    h.server->On("UIDL 1", "+OK 1 a\r\n");
    h.Message(2, "b", 100, "Subject: two\r\n");
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 2);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.GetItem(0)->UIDL, "b");
    const auto& w = h.server->writes;
    EXPECT_NE(std::find(w.begin(), w.end(), "UIDL 2\r\n"), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), "LIST 2\r\nTOP 2 4\r\n"), w.end());
    EXPECT_FALSE(h.server->Sent("LIST 1"));
    EXPECT_TRUE(h.server->unexpected.empty());
}

TEST(TavPop, DeleteChecksTheIdentityFirst) {
    Harness h;
    h.LoggedIn(3);
    h.server->On("UIDL 2", "+OK 2 id-2\r\n").On("DELE 2", "+OK deleted\r\n");
    h.pop.DeleteMessage(2, "id-2");
    EXPECT_EQ(h.deleted, std::vector<uint16_t>{2});
    EXPECT_EQ(h.pop.DeletedNumbers(), StringList{"2"});
    EXPECT_EQ(h.pop.MsgCount(), 2);
    EXPECT_EQ(h.prompt.Count(), 0u);

    // Fetching after a deletion skips the deleted number.
    h.Message(1, "id-1", 10, "Subject: 1\r\n");
    TTavMsgList list;
    h.pop.RetrieveAllMessages(list, 4);
    EXPECT_FALSE(h.server->Sent("UIDL 3"));  // MsgCount is now 2, number 2 skipped
    EXPECT_EQ(list.Count(), 1u);
}

// Whatever makes the id differ, nothing is deleted, the warning comes once,
// and nothing more is deleted over that connection.
TEST(TavPop, IdentityMismatchWarnsOnceAndStopsAllDeletion) {
    struct Case {
        const char* name;
        std::string uidlReply;
        std::string expected;
        bool errorPath;
    } cases[] = {
        {"another message", "+OK 2 id-3\r\n", "id-2", false},
        {"letter case counts", "+OK 2 ID-2\r\n", "id-2", false},
        {"no id known", "+OK 2 id-2\r\n", "", false},
        {"UIDL refused", "-ERR no such message\r\n", "id-2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.LoggedIn(3);
        h.server->On("UIDL 2", c.uidlReply);
        h.pop.DeleteMessage(2, c.expected);
        ASSERT_EQ(h.prompt.Count("message"), 1u);
        EXPECT_EQ(h.prompt.shown[0].text, kWarning);
        EXPECT_TRUE(h.pop.Aborted());
        EXPECT_FALSE(h.server->Sent("DELE 2"));
        EXPECT_EQ(h.errors.size(), c.errorPath ? 1u : 0u);
        if (c.errorPath) {
            EXPECT_EQ(h.errors[0].first, pop_error::kStat);
        }
        if (!c.errorPath) {
            const auto sent = h.server->commands.size();
            h.pop.DeleteMessage(3, "id-3");
            EXPECT_EQ(h.server->commands.size(), sent);  // nothing sent at all
            EXPECT_EQ(h.prompt.Count(), 1u);
            h.pop.Disconnect();
            EXPECT_EQ(h.server->commands.back(), "QUIT");
        }
        EXPECT_TRUE(h.deleted.empty());
    }
}

TEST(TavPop, ConnectClearsTheAbortMark) {
    Harness h;
    h.LoggedIn(1);
    h.pop.Abort();
    h.pop.Disconnect();
    EXPECT_TRUE(h.pop.Aborted());
    h.server->On("CAPA", "-ERR\r\n");
    h.pop.Connect();
    EXPECT_FALSE(h.pop.Failed());
    EXPECT_FALSE(h.pop.Aborted());
    EXPECT_EQ(h.server->connects, 2);
}

TEST(TavPop, DisconnectSendsQuitAndForgetsDeletions) {
    Harness h;
    h.LoggedIn(2);
    h.server->On("UIDL 1", "+OK 1 x\r\n").On("DELE 1", "+OK\r\n");
    h.pop.DeleteMessage(1, "x");
    const int pumpsBefore = h.pumps;
    h.server->On("QUIT", "+OK\r\n");
    EXPECT_TRUE(h.pop.Disconnect());
    EXPECT_EQ(h.server->commands.back(), "QUIT");
    EXPECT_FALSE(h.pop.Connected());
    EXPECT_TRUE(h.pop.DeletedNumbers().empty());
    EXPECT_EQ(h.disconnects, 1);
    EXPECT_GT(h.pumps, pumpsBefore);
    EXPECT_FALSE(h.pop.Disconnect());  // only when connected
    EXPECT_EQ(h.disconnects, 1);
}

TEST(TavPop, PumpsBeforeEverySend) {
    Harness h;
    std::vector<std::size_t> sentAtPump;
    h.onPump = [&] { sentAtPump.push_back(h.server->commands.size()); };
    h.LoggedIn(0);
    // Each of CAPA, USER, PASS, STAT, LAST had a pump before it went out.
    for (std::size_t n = 0; n < 5; ++n) {
        EXPECT_NE(std::find(sentAtPump.begin(), sentAtPump.end(), n), sentAtPump.end()) << n;
    }
}

// A server that never stops talking, wherever it does so, fills no more than
// the reply limit before the account fails with a clear error.
TEST(TavPop, AReplyThatNeverEndsIsCutAtTheLimit) {
    // Message 1's TOP answered with `start`, then without end.
    auto topStarting = [](std::string start) {
        return [start](Harness& h) {
            h.LoggedIn(2);
            h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", "+OK 1 300\r\n");
            h.server->On("TOP 1 4", start);
            TTavMsgList list;
            EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 0);
            EXPECT_EQ(list.Count(), 0u);
            EXPECT_FALSE(h.server->Sent("UIDL 2"));
        };
    };
    struct Case {
        const char* name;
        int64_t limit;  // 0: the default
        std::string forever;
        std::function<void(Harness&)> run;
    } cases[] = {
        {"greeting line without end", 65536, "x",
         [](Harness& h) {
             h.server->greeting = {"+OK "};
             h.pop.Connect();
         }},
        {"endless capabilities", 65536, "CAPABILITY\r\n",
         [](Harness& h) {
             h.server->script.clear();
             h.server->On("CAPA", "+OK\r\n");
             h.pop.Connect();
         }},
        {"endless TOP of a 4-line message", 65536, "another line\r\n",
         topStarting("+OK\r\nSubject: x\r\n\r\n")},
        {"endless TOP, default limit", 0, std::string(60000, 'y') + "\r\n", topStarting("+OK\r\n")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.pop.MaxReplySize = c.limit;
        h.server->forever = c.forever;
        c.run(h);
        const int64_t limit = c.limit ? c.limit : TTavPOP::kDefaultMaxReplySize;
        const std::string text =
            c.limit ? "reply too large: more than 65536 bytes" : "reply too large: more than 8 MiB";
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_EQ(h.errors[0], std::make_pair(EMSGSIZE, text));
        EXPECT_TRUE(h.pop.Failed());
        EXPECT_FALSE(h.pop.Connected());
        // It stopped reading: at most one receive (64 KiB) past the limit.
        EXPECT_LE(h.server->received, static_cast<std::size_t>(limit) + 65536 + 1024);
    }
}

// The limit is on the reply's bytes as sent, status line and terminator
// included: exactly the limit passes, one byte more fails, however it arrives.
TEST(TavPop, TheReplyLimitIsExact) {
    const std::string reply = "+OK\r\nSubject: x\r\n\r\n" + std::string(200, 'b') + "\r\n.\r\n";
    const int64_t size = static_cast<int64_t>(reply.size());
    for (int64_t limit : {size, size - 1}) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::to_string(limit) + (whole ? " in one piece" : " in bytes"));
            Harness h;
            h.pop.MaxReplySize = limit;
            h.LoggedIn(1);
            h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", "+OK 1 300\r\n");
            h.server->On("TOP 1 4", whole ? std::vector<std::string>{reply} : Bytes(reply));
            TTavMsgList list;
            const bool fits = limit == size;
            EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), fits ? 1 : 0);
            EXPECT_EQ(h.errors.size(), fits ? 0u : 1u);
        }
    }
}

// Disconnect is true only when the server confirmed QUIT: only then were the
// deletions of the connection carried out.
TEST(TavPop, DisconnectTellsWhetherQuitWasConfirmed) {
    struct Case {
        const char* name;
        std::vector<std::string> quitReply;  // empty: nothing comes
        int whenDry;
        bool confirmed;
    } cases[] = {
        {"+OK", {"+OK bye\r\n"}, socket_error::kTimedOut, true},
        {"+OK in pieces", Bytes("+OK\r\n"), socket_error::kTimedOut, true},
        {"-ERR", {"-ERR some deleted messages not removed\r\n"}, socket_error::kTimedOut, false},
        {"not a status", {"BYE\r\n"}, socket_error::kTimedOut, false},
        {"dropped before the reply", {}, socket_error::kClosed, false},
        {"dropped in the reply", {"+O"}, socket_error::kClosed, false},
        {"silent", {}, socket_error::kTimedOut, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.LoggedIn(2);
        h.server->On("UIDL 1", "+OK 1 x\r\n").On("DELE 1", "+OK\r\n");
        h.pop.DeleteMessage(1, "x");
        h.server->On("QUIT", c.quitReply);
        h.server->whenDry = c.whenDry;
        EXPECT_EQ(h.pop.Disconnect(), c.confirmed);
        EXPECT_EQ(h.server->commands.back(), "QUIT");
        EXPECT_FALSE(h.pop.Connected());
        EXPECT_TRUE(h.pop.DeletedNumbers().empty());
        EXPECT_EQ(h.disconnects, 1);
        EXPECT_TRUE(h.errors.empty());  // the result tells; no error event
        EXPECT_TRUE(h.server->closed);
    }
}

// An id asked for ahead is still unread when QUIT goes out: its "+OK" is not
// QUIT's answer.
TEST(TavPop, QuitsAnswerIsNotTheIdAskedAhead) {
    Harness h;
    h.IdAskedAhead();
    h.server->On("QUIT", "-ERR cannot commit\r\n");
    EXPECT_FALSE(h.pop.Disconnect());
    EXPECT_EQ(h.pop.ReplyText(), "cannot commit");
}

// "Skip One" while the identity check waits for the server, or in the last
// pump before DELE would go out: the message stays on the server.
TEST(TavPop, AnAbortDuringTheIdentityCheckStopsTheDele) {
    struct Case {
        const char* name;
        bool replyRead;  // abort once UIDL's answer has been read, else while it is awaited
    } cases[] = {{"while the id is awaited", false}, {"after the id matched", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.LoggedIn(3);
        h.server->On("UIDL 2", "+OK 2 id-2\r\n");
        h.onPump = [&] {
            if (h.server->Sent("UIDL 2") && h.server->waiting.empty() == c.replyRead) {
                h.pop.Abort();
            }
        };
        h.pop.DeleteMessage(2, "id-2");
        EXPECT_TRUE(h.pop.Aborted());
        EXPECT_FALSE(h.server->Sent("DELE 2"));
        EXPECT_TRUE(h.deleted.empty());
        EXPECT_TRUE(h.pop.DeletedNumbers().empty());
        EXPECT_EQ(h.prompt.Count(), 0u);  // the id matched: no warning
        EXPECT_TRUE(h.pop.Connected());   // the session stays in step
        h.onPump = nullptr;
        h.server->On("QUIT", "+OK\r\n");
        EXPECT_TRUE(h.pop.Disconnect());
        EXPECT_TRUE(h.server->unexpected.empty());
    }
}

// "Skip One" in the middle of a text, one command at a time: the rest of the
// text is read before QUIT, so QUIT's answer is its own and not a text line.
TEST(TavPop, AnAbortMidTextLeavesQuitItsOwnAnswer) {
    Harness h;
    h.LoggedIn(2);
    h.server->On("UIDL 1", "+OK 1 a\r\n").On("LIST 1", "+OK 1 100\r\n");
    h.server->On("TOP 1 4", {"+OK\r\nSubject: one\r\n", "more\r\n", ".\r\n"});
    h.onPump = [&] {
        if (h.server->Sent("TOP 1 4") && h.server->waiting.size() == 2) h.pop.Abort();
    };
    TTavMsgList list;
    h.pop.RetrieveAllMessages(list, 4);
    EXPECT_TRUE(h.pop.Aborted());
    EXPECT_EQ(list.Count(), 0u);
    h.onPump = nullptr;
    h.server->On("QUIT", "+OK bye\r\n");
    EXPECT_TRUE(h.pop.Disconnect());
    EXPECT_EQ(h.pop.ReplyText(), "bye");
}

// ---- A server that pipelines: a window of commands in flight

// A pipelining server holding `count` messages, "id-N" with the subject "N",
// answering each command whenever it comes.
struct PipelineHarness : Harness {
    explicit PipelineHarness(int count, bool incremental = false) {
        server->script.clear();
        server->On("CAPA", "+OK\r\nPIPELINING\r\n.\r\n");
        pop.GetUIDLsOnRetrieve = incremental;
        for (int n = 1; n <= count; ++n) {
            const std::string num = std::to_string(n);
            server->Answer("UIDL " + num, "+OK " + num + " id-" + num + "\r\n");
            server->Answer("LIST " + num, "+OK " + num + " 40\r\n");
            server->Answer("TOP " + num + " 4", "+OK\r\nSubject: " + num + "\r\n\r\nbody\r\n.\r\n");
            server->Answer("DELE " + num, "+OK deleted\r\n");
        }
        LoggedIn(count);
    }

    // The one-line reply of `command` replaced.
    void Reply(const std::string& command, const std::string& reply) {
        server->Answer(command, reply);
    }
    std::size_t Count(const std::string& prefix) const {
        return static_cast<std::size_t>(
            std::count_if(server->commands.begin(), server->commands.end(),
                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

// Several commands go out before the first reply is read, never more than
// the window allows; the messages, records and events are those of the
// exchange one command at a time, in the same order.
TEST(TavPop, PipelinedCheckKeepsABoundedWindowInFlight) {
    PipelineHarness h(600);
    std::vector<std::string> events;
    h.pop.OnBeforeRetrieve = [&](TTavPOP&, uint16_t n) {
        events.push_back("before " + std::to_string(n));
    };
    h.pop.OnAfterRetrieve = [&](TTavPOP&) { events.push_back("after"); };
    TTavMsgList list;
    ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 600);
    ASSERT_EQ(list.Count(), 600u);
    std::vector<std::string> expected;
    for (int n = 1; n <= 600; ++n) {
        const std::string num = std::to_string(n);
        const TTavMsg& m = *list.GetItem(static_cast<std::size_t>(n - 1));
        EXPECT_EQ(m.MsgNumber, n);
        EXPECT_EQ(m.UIDL, "id-" + num);
        EXPECT_EQ(m.Size, 40);
        EXPECT_EQ(m.RawMail, (StringList{"Subject: " + num, "", "body"}));
        expected.push_back("before " + num);
        expected.push_back("after");
    }
    EXPECT_EQ(events, expected);
    // Each command once; many of them sent before their replies came.
    EXPECT_EQ(h.Count("UIDL "), 600u);
    EXPECT_EQ(h.Count("LIST "), 600u);
    EXPECT_EQ(h.Count("TOP "), 600u);
    EXPECT_GT(h.server->maxInFlight, static_cast<std::size_t>(TTavPOP::kPipelineWindow / 2));
    EXPECT_LE(h.server->maxInFlight, static_cast<std::size_t>(2 * TTavPOP::kPipelineWindow));
    EXPECT_TRUE(h.server->unexpected.empty());
    EXPECT_TRUE(h.errors.empty());
    h.server->On("QUIT", "+OK\r\n");
    EXPECT_TRUE(h.pop.Disconnect());
}

// Incremental mode: a known message costs its id alone, however many there are.
TEST(TavPop, PipelinedIncrementalCheckFetchesOnlyTheUnknown) {
    PipelineHarness h(400, true);
    for (int n = 1; n <= 400; n += 2) h.pop.KnownUIDLs().Add("ID-" + std::to_string(n));
    int steps = 0;
    h.pop.OnIncrementalStep = [&](TTavPOP&) { ++steps; };
    TTavMsgList list;
    EXPECT_EQ(h.pop.RetrieveAllMessages(list, 4), 400);
    ASSERT_EQ(list.Count(), 200u);
    EXPECT_EQ(list.GetItem(0)->UIDL, "id-2");
    EXPECT_EQ(list.GetItem(199)->UIDL, "id-400");
    EXPECT_EQ(steps, 400);
    EXPECT_EQ(h.afterRetrieve, 200);
    EXPECT_EQ(h.Count("LIST "), 200u);
    EXPECT_FALSE(h.server->Sent("TOP 1 4"));
    EXPECT_GT(h.server->maxInFlight, 10u);
    EXPECT_TRUE(h.errors.empty());
}

// What hostile servers do in the middle of a window ends as it does one
// command at a time: the messages before it listed, one clean error, the
// connection closed, nothing waiting for ever.
TEST(TavPop, PipelinedCheckMeetsHostileServersWithCleanErrors) {
    struct Case {
        const char* name;
        int dry;                  // what a receive gets once nothing is waiting
        bool oneCommandPerWrite;  // announces PIPELINING, reads one command a write
        std::size_t listed;
        int error;  // 0: none
    } cases[] = {
        {"stall mid-window", socket_error::kTimedOut, false, 99, socket_error::kTimedOut},
        {"drop mid-window", socket_error::kClosed, false, 99, socket_error::kClosed},
        {"answers one by one", socket_error::kTimedOut, true, 0, socket_error::kTimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineHarness h(300);
        // Message 100's text stops half way, and nothing comes after it.
        h.Reply("TOP 100 4", "+OK\r\nSubject: cut");
        h.server->quietAfter = "TOP 100 4";
        h.server->whenDry = c.dry;
        h.server->firstCommandOfEachWriteOnly = c.oneCommandPerWrite;
        TTavMsgList list;
        h.pop.RetrieveAllMessages(list, 4);
        EXPECT_EQ(list.Count(), c.listed);
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_EQ(h.errors[0].first, c.error);
        EXPECT_FALSE(h.pop.Connected());
        EXPECT_FALSE(h.pop.Disconnect());
    }
}

// Replies cut into single bytes, and a refused TOP or id in the middle of the
// window: the same outcome as one command at a time.
TEST(TavPop, PipelinedCheckReadsRepliesHoweverTheyArriveAndStopsAtARefusal) {
    {
        PipelineHarness h(20);
        h.server->answers["TOP 7 4"] = Bytes("+OK\r\nSubject: 7\r\n\r\n..dot\r\n.\r\n");
        h.server->answers["UIDL 8"] = Bytes("+OK 8 id-8\r\n");
        TTavMsgList list;
        ASSERT_EQ(h.pop.RetrieveAllMessages(list, 4), 20);
        EXPECT_EQ(list.GetItem(6)->RawMail, (StringList{"Subject: 7", "", ".dot"}));
        EXPECT_EQ(list.GetItem(7)->UIDL, "id-8");
        EXPECT_TRUE(h.errors.empty());
    }
    for (const std::string command : {"TOP 9 4", "UIDL 9"}) {
        SCOPED_TRACE(command);
        PipelineHarness h(50);
        h.Reply(command, "-ERR no such message\r\n");
        TTavMsgList list;
        h.pop.RetrieveAllMessages(list, 4);
        EXPECT_EQ(list.Count(), 8u);
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_EQ(h.errors[0].first, command[0] == 'T' ? pop_error::kTop : pop_error::kStat);
        EXPECT_EQ(h.errors[0].second, "no such message");
        EXPECT_FALSE(h.pop.Connected());
        if (command[0] == 'U') {
            EXPECT_FALSE(h.server->Sent("LIST 9"));
        }
    }
}

// "Skip One" or "Cancel All" in the middle of a window: the check stops at
// once; the replies still in flight are read before QUIT, so the server
// confirms it and the session was in step to the end.
TEST(TavPop, PipelinedCheckStopsAtOnceOnAbortAndQuitsInStep) {
    for (const bool midText : {false, true}) {
        SCOPED_TRACE(midText ? "during a text" : "between messages");
        PipelineHarness h(300);
        if (midText) {
            h.server->answers["TOP 40 4"] = {"+OK\r\nSubject: 40\r\n", "more\r\n", ".\r\n"};
            h.onPump = [&] {
                if (h.afterRetrieve == 39 && h.server->Sent("TOP 40 4")) h.pop.Abort();
            };
        } else {
            h.pop.OnAfterRetrieve = [&](TTavPOP& pop) {
                if (++h.afterRetrieve == 40) pop.Abort();
            };
        }
        TTavMsgList list;
        h.pop.RetrieveAllMessages(list, 4);
        EXPECT_TRUE(h.pop.Aborted());
        EXPECT_EQ(list.Count(), 39u);      // the message of the abort is not listed
        EXPECT_LT(h.Count("TOP "), 300u);  // the window did not run on
        EXPECT_TRUE(h.errors.empty());
        h.onPump = nullptr;
        h.server->On("QUIT", "+OK bye\r\n");
        EXPECT_TRUE(h.pop.Disconnect());
        EXPECT_EQ(h.pop.ReplyText(), "bye");
        EXPECT_TRUE(h.server->unexpected.empty());
    }
}

// ---- Pipelined deletion

struct Answers {
    std::vector<std::pair<int, bool>> got;
    void Bind(TTavPOP& pop) {
        pop.OnDeleteAnswered = [this](TTavPOP&, int n, bool ok) { got.emplace_back(n, ok); };
    }
    std::vector<std::pair<int, bool>> Expect(int from, int to, bool ok) const {
        std::vector<std::pair<int, bool>> v;
        for (int n = from; n <= to; ++n) v.emplace_back(n, ok);
        return v;
    }
};

std::string Listing(int count) {
    std::string text = "+OK\r\n";
    for (int n = 1; n <= count; ++n)
        text += std::to_string(n) + " id-" + std::to_string(n) + "\r\n";
    return text + ".\r\n";
}

// One UIDL listing checks every identity; DELEs go out a window at a time,
// each told only once the server accepted it, in order.
TEST(TavPop, PipelinedDeletionChecksIdentitiesAgainstOneListing) {
    PipelineHarness h(300);
    h.Reply("UIDL", Listing(300));
    Answers a;
    a.Bind(h.pop);
    for (int n = 1; n <= 300; ++n) {
        h.pop.QueueDelete(n, "id-" + std::to_string(n));
        // Never told before the server answered.
        EXPECT_EQ(h.deleted.size(), a.got.size());
    }
    h.pop.FinishDeletes();
    EXPECT_EQ(a.got, a.Expect(1, 300, true));
    EXPECT_EQ(h.deleted.size(), 300u);
    EXPECT_EQ(h.Count("UIDL"), 1u);
    EXPECT_EQ(h.Count("DELE "), 300u);
    EXPECT_GT(h.server->maxInFlight, static_cast<std::size_t>(TTavPOP::kPipelineWindow / 2));
    EXPECT_LE(h.server->maxInFlight, static_cast<std::size_t>(TTavPOP::kPipelineWindow));
    EXPECT_EQ(h.prompt.Count(), 0u);
    h.server->On("QUIT", "+OK\r\n");
    EXPECT_TRUE(h.pop.Disconnect());
}

// A mismatch, a refused DELE, a dropped connection or an abort in the middle
// of a run: every call is answered once and in order; nothing after the
// fault is deleted.
TEST(TavPop, PipelinedDeletionFaultsAnswerEveryCallInOrder) {
    struct Case {
        const char* name;
        int lastAccepted;  // the DELEs accepted are 1..lastAccepted
        bool warned;
        int error;  // 0: none
        bool connected;
    } cases[] = {
        {"identity mismatch", 9, true, 0, true},
        {"DELE refused", 9, false, pop_error::kDele, false},
        {"connection dropped", 9, false, socket_error::kClosed, false},
        {"Skip One", 9, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineHarness h(30);
        std::string listing = Listing(30);
        const std::string name = c.name;
        if (name == "identity mismatch") {
            listing.replace(listing.find("10 id-10"), 8, "10 id-99");
        } else if (name == "DELE refused") {
            h.Reply("DELE 10", "-ERR locked\r\n");
        } else if (name == "connection dropped") {
            h.server->quietAfter = "DELE 9";
            h.server->whenDry = socket_error::kClosed;
        }
        h.Reply("UIDL", listing);
        Answers a;
        a.Bind(h.pop);
        for (int n = 1; n <= 30; ++n) {
            if (name == "Skip One" && n == 10) h.pop.Abort();
            if (!h.pop.Connected()) {
                EXPECT_THROW(h.pop.QueueDelete(n, "id-" + std::to_string(n)), PopNotConnected);
                continue;
            }
            h.pop.QueueDelete(n, "id-" + std::to_string(n));
        }
        h.pop.FinishDeletes();
        std::vector<std::pair<int, bool>> expected = a.Expect(1, c.lastAccepted, true);
        // Calls made after the connection ended threw instead.
        const int answeredTo = a.got.empty() ? 0 : a.got.back().first;
        for (const auto& p : a.Expect(c.lastAccepted + 1, answeredTo, false)) expected.push_back(p);
        EXPECT_EQ(a.got, expected);
        EXPECT_EQ(h.deleted.size(), static_cast<std::size_t>(c.lastAccepted));
        EXPECT_EQ(h.prompt.Count(), c.warned ? 1u : 0u);
        EXPECT_EQ(h.errors.size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(h.errors[0].first, c.error);
        }
        EXPECT_EQ(h.pop.Connected(), c.connected);
        if (c.connected) {
            // Nothing went out after the fault, and the session is in step.
            EXPECT_EQ(a.got.size(), 30u);
            EXPECT_FALSE(h.server->Sent("DELE 10"));
            EXPECT_EQ(h.Count("DELE "), 9u);
            h.server->On("QUIT", "+OK\r\n");
            EXPECT_TRUE(h.pop.Disconnect());
        }
    }
}

// A server that does not pipeline keeps the exchange one command at a time:
// UIDL n, then DELE n, answered before the call returns.
TEST(TavPop, QueueDeleteWithoutPipeliningIsDeleteMessage) {
    Harness h;
    h.LoggedIn(3);
    Answers a;
    a.Bind(h.pop);
    h.server->On("UIDL 2", "+OK 2 id-2\r\n").On("DELE 2", "+OK\r\n");
    h.pop.QueueDelete(2, "id-2");
    EXPECT_EQ(a.got, (std::vector<std::pair<int, bool>>{{2, true}}));
    h.server->On("UIDL 3", "+OK 3 other\r\n");
    h.pop.QueueDelete(3, "id-3");
    EXPECT_EQ(a.got.back(), std::make_pair(3, false));
    EXPECT_EQ(h.prompt.Count(), 1u);
    EXPECT_TRUE(h.server->unexpected.empty());
}

}  // namespace
}  // namespace orvel
