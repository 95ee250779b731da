// TTavPOP against a real Dovecot (the "dovecot" CTest fixture): login, STAT,
// TOP of corpus messages byte for byte, incremental mode, deletion with the
// identity check, and TLS both ways with certificate checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "platform/scripted_prompt.hpp"
#include "pop3/dovecot_server.hpp"
#include "pop3/tav_pop.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

using test::DovecotServer;

// SetUp stops each test when the Dovecot fixture or the corpus is missing. Each test makes its own
// users, so tests can run in parallel against the one server. errors_ and sent_ collect what every
// client in a test reports through OnError and OnSendTextToSocket; they are shared by all those
// clients, which is why ClientAt empties them.
class DovecotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        server_ = DovecotServer::Get(&why);
        ASSERT_NE(server_, nullptr) << why;
        ASSERT_FALSE(test::CorpusDir().empty()) << "no mail corpus";
    }

    // A client for `user` on the plain listener (no STLS there).
    std::unique_ptr<TTavPOP> Client(const std::string& user, const std::string& password = "pw") {
        // The client keeps pointers to pump_ and prompt_, which live as long as the test fixture
        // does.
        auto pop = std::make_unique<TTavPOP>(&pump_, &prompt_);
        pop->Host = server_->plainHost;
        pop->Port = std::to_string(server_->plainPort);
        pop->UserId = user;
        pop->UserPasswd = password;
        pop->CAFile = server_->caFile;
        pop->TimeOut = 10000;
        // Every error a client raises lands in errors_ as its code and text; tests that expect
        // none check that the list is empty.
        pop->OnError = [this](TTavPOP&, int e, const std::string& m) {
            errors_.emplace_back(e, m);
        };
        pop->OnSendTextToSocket = [this](TTavPOP&, const std::string& s) { sent_.push_back(s); };
        return pop;
    }

    // A fresh client for `user` at `host` and `port`, with the records of
    // errors and commands emptied.
    std::unique_ptr<TTavPOP> ClientAt(const std::string& user, const std::string& host, int port) {
        errors_.clear();
        sent_.clear();
        auto pop = Client(user);
        pop->Host = host;
        pop->Port = std::to_string(port);
        return pop;
    }

    // Compares whole lines as they were handed to OnSendTextToSocket, such as "TOP 2 4".
    bool Sent(const std::string& command) const {
        return std::find(sent_.begin(), sent_.end(), command) != sent_.end();
    }

    // The ids of a mailbox, read over a connection of its own.
    StringList Uidls(const std::string& user, int count) {
        // The ids are read in a session of their own, which also adds to sent_, so tests that
        // check commands clear sent_ after calling this.
        auto pop = Client(user);
        pop->Connect();
        EXPECT_TRUE(pop->Login());
        pop->ReadStat();
        EXPECT_EQ(pop->MsgCount(), count);
        StringList ids;
        // Message numbers start at 1, so ids[i] belongs to message i + 1.
        for (int i = 1; i <= pop->MsgCount(); ++i) ids.push_back(pop->GetUIDL(i));
        pop->Disconnect();
        return ids;
    }

    const DovecotServer* server_ = nullptr;
    NullEventPump pump_;
    ScriptedPrompt prompt_;
    std::vector<std::pair<int, std::string>> errors_;
    StringList sent_;
};

TEST_F(DovecotTest, LoginSucceedsAndStatCountsTheMailbox) {
    const std::string user = test::UniqueUserName("login");
    // Five messages, starting at corpus message 0 by default.
    ASSERT_TRUE(server_->AddUser(user, "pw", 5));
    auto pop = Client(user);
    pop->Connect();
    ASSERT_FALSE(pop->Failed()) << pop->SocketErrorText();
    EXPECT_TRUE(pop->Connected());
    EXPECT_FALSE(pop->Secure());
    EXPECT_TRUE(pop->Login());
    pop->ReadStat();
    EXPECT_EQ(pop->MsgCount(), 5);
    // Dovecot has no LAST: that is no error.
    EXPECT_FALSE(pop->LastSupported());
    EXPECT_TRUE(pop->Connected());
    pop->Disconnect();
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DovecotTest, WrongPasswordFailsWithTheLoginError) {
    const std::string user = test::UniqueUserName("badpw");
    ASSERT_TRUE(server_->AddUser(user, "pw"));
    auto pop = Client(user, "not-the-password");
    pop->Connect();
    EXPECT_FALSE(pop->Login());
    // A refused login also drops the connection, and exactly one error comes back, carrying the
    // login code.
    EXPECT_FALSE(pop->Connected());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].first, pop_error::kLogin);
    // Matching "uthentication failed" accepts the leading letter in either case.
    EXPECT_NE(errors_[0].second.find("uthentication failed"), std::string::npos)
        << errors_[0].second;
}

// Corpus messages with dot-stuffed lines among them come back byte for byte
// (as lines) once unstuffed.
TEST_F(DovecotTest, TopGivesCorpusMessagesByteExact) {
    const std::string user = test::UniqueUserName("top");
    constexpr int kFirst = 0, kCount = 40;  // ham 00004 and others start lines with "."
    ASSERT_TRUE(server_->AddUser(user, "pw", kCount, kFirst));
    auto pop = Client(user);
    pop->Connect();
    ASSERT_TRUE(pop->Login());
    pop->ReadStat();
    ASSERT_EQ(pop->MsgCount(), kCount);
    TTavMsgList list;
    // The second argument appears as TOP's line count (see "TOP 2 4" below); 100000 lets these
    // messages come back whole.
    ASSERT_EQ(pop->RetrieveAllMessages(list, 100000), kCount);
    ASSERT_EQ(list.Count(), static_cast<std::size_t>(kCount));
    int dotted = 0;
    for (int i = 0; i < kCount; ++i) {
        const TTavMsg& m = *list.GetItem(i);
        const std::string stored = test::CorpusMessageAsStored(kFirst + i);
        StringList expected;
        std::size_t from = 0;
        // Cuts the stored text at each LF and drops a CR just before it, because RawMail holds
        // lines without their line ends. A last line without LF still counts, and a final LF adds
        // no empty line.
        while (from < stored.size()) {
            std::size_t lf = stored.find('\n', from);
            if (lf == std::string::npos) lf = stored.size();
            std::string line = stored.substr(from, lf - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Counts lines starting with a dot, to prove that the sample really tested unstuffing.
            if (!line.empty() && line[0] == '.') ++dotted;
            expected.push_back(line);
            from = lf + 1;
        }
        EXPECT_EQ(m.RawMail, expected) << "message " << i + 1;
        EXPECT_EQ(m.MsgNumber, i + 1);
        EXPECT_FALSE(m.UIDL.empty());
        EXPECT_GT(m.Size, 0);
    }
    EXPECT_GT(dotted, 0) << "the sample should hold lines that begin with a dot";
    pop->Disconnect();
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DovecotTest, IncrementalModeAsksNothingMoreForKnownIds) {
    const std::string user = test::UniqueUserName("incr");
    // Four messages, starting at corpus message 100.
    ASSERT_TRUE(server_->AddUser(user, "pw", 4, 100));
    StringList ids = Uidls(user, 4);
    auto pop = Client(user);
    pop->GetUIDLsOnRetrieve = true;
    // Known in another letter case: still known.
    pop->KnownUIDLs().Add(UpperCase(ids[0]));
    pop->KnownUIDLs().Add(ids[2]);
    // Emptied after Uidls, so only this session's commands are checked.
    sent_.clear();
    pop->Connect();
    ASSERT_TRUE(pop->Login());
    pop->ReadStat();
    TTavMsgList list;
    // The call returns 4 even though only the two messages with unknown ids are listed.
    EXPECT_EQ(pop->RetrieveAllMessages(list, 4), 4);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.GetItem(0)->UIDL, ids[1]);
    EXPECT_EQ(list.GetItem(1)->UIDL, ids[3]);
    // Known ids are skipped before LIST and TOP, so messages 1 and 3 get neither command while
    // message 2 is fetched.
    EXPECT_FALSE(Sent("LIST 1"));
    EXPECT_FALSE(Sent("TOP 1 4"));
    EXPECT_FALSE(Sent("LIST 3"));
    EXPECT_TRUE(Sent("TOP 2 4"));
    pop->Disconnect();
}

TEST_F(DovecotTest, DeleteRemovesTheCheckedMessageOnly) {
    const std::string user = test::UniqueUserName("dele");
    ASSERT_TRUE(server_->AddUser(user, "pw", 3, 200));
    StringList ids = Uidls(user, 3);
    auto pop = Client(user);
    pop->Connect();
    ASSERT_TRUE(pop->Login());
    pop->ReadStat();
    // The id given is the one expected at that number; here it matches, so the DELE goes through.
    pop->DeleteMessage(2, ids[1]);
    EXPECT_EQ(pop->DeletedNumbers(), StringList{"2"});
    EXPECT_EQ(pop->MsgCount(), 2);
    EXPECT_TRUE(pop->Disconnect());  // QUIT confirmed
    // prompt_ recorded nothing, so the deletion asked the user no question.
    EXPECT_EQ(prompt_.Count(), 0u);
    // The QUIT went through, so the deletion holds.
    EXPECT_EQ(Uidls(user, 2), (StringList{ids[0], ids[2]}));
}

// Another program deletes a message between our check and our deletion:
// the numbers shift, the id check sees it, and nothing else is deleted.
TEST_F(DovecotTest, SecondClientDeletingFirstStopsOurDeletion) {
    const std::string user = test::UniqueUserName("race");
    ASSERT_TRUE(server_->AddUser(user, "pw", 4, 300));
    StringList ids = Uidls(user, 4);  // what our check analysed

    auto other = Client(user);
    other->Connect();
    ASSERT_TRUE(other->Login());
    // The other client's QUIT commits its deletion, and the server renumbers the rest: the old
    // messages 2, 3 and 4 become 1, 2 and 3.
    other->DeleteMessage(1, ids[0]);
    other->Disconnect();

    auto pop = Client(user);
    sent_.clear();
    pop->Connect();
    ASSERT_TRUE(pop->Login());
    pop->ReadStat();
    pop->DeleteMessage(2, ids[1]);  // number 2 is now the message that was 3
    // After the first id mismatch, these later calls send no DELE either.
    pop->DeleteMessage(3, ids[2]);
    pop->DeleteMessage(4, ids[3]);
    // The mismatch is raised through the prompt once; after it the client is aborted and has
    // deleted nothing.
    EXPECT_EQ(prompt_.Count("message"), 1u);
    EXPECT_TRUE(pop->Aborted());
    EXPECT_TRUE(pop->DeletedNumbers().empty());
    pop->Disconnect();
    EXPECT_FALSE(Sent("DELE 2"));
    EXPECT_FALSE(Sent("DELE 3"));
    // QUIT is still sent last, and the three remaining messages keep their order.
    EXPECT_EQ(sent_.back(), "QUIT");
    EXPECT_EQ(Uidls(user, 3), (StringList{ids[1], ids[2], ids[3]}));
}

TEST_F(DovecotTest, TlsBothWaysWithTheTestCa) {
    const std::string user = test::UniqueUserName("tls");
    ASSERT_TRUE(server_->AddUser(user, "pw", 2, 400));
    struct Case {
        const char* name;
        std::string host;
        std::string port;
    } cases[] = {
        {"POP3S by name", "localhost:" + std::to_string(server_->pop3sPort), "110"},
        {"POP3S by address", server_->host, std::to_string(server_->pop3sPort)},
        {"STLS", server_->host, std::to_string(server_->stlsPort)},
        {"STLS by name", "localhost", std::to_string(server_->stlsPort)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pop = Client(user);
        pop->Host = c.host;
        pop->Port = c.port;
        // ImplicitTlsPort marks the POP3S port, so connecting to it starts TLS at once; on the
        // STLS port the client upgrades with STLS.
        pop->ImplicitTlsPort = static_cast<uint16_t>(server_->pop3sPort);
        pop->Connect();
        ASSERT_FALSE(pop->Failed()) << pop->SocketErrorText();
        EXPECT_TRUE(pop->Secure());
        EXPECT_TRUE(pop->Login());
        pop->ReadStat();
        EXPECT_EQ(pop->MsgCount(), 2);
        TTavMsgList list;
        EXPECT_EQ(pop->RetrieveAllMessages(list, 4), 2);
        pop->Disconnect();
    }
    EXPECT_TRUE(errors_.empty());
}

// Each choice of connection security against the private Dovecot's three
// listeners: plain (on 127.0.0.2, no STLS offered), STLS and POP3S.
TEST_F(DovecotTest, ConnectionSecurityChoices) {
    const std::string user = test::UniqueUserName("security");
    ASSERT_TRUE(server_->AddUser(user, "pw", 1, 500));
    // The two Auto cases use loopback hosts: Auto takes STLS where the server offers it and stays
    // plain on the plain listener.
    struct Case {
        const char* name;
        PopSecurity security;
        std::string host;
        int port;
        bool secure;
        std::string error;  // empty: logs in; "*": any TLS failure
    } cases[] = {
        {"TLS on the POP3S port", PopSecurity::Tls, server_->host, server_->pop3sPort, true, ""},
        {"TLS where the server speaks plain", PopSecurity::Tls, server_->host, server_->stlsPort,
         false, "*"},
        {"STARTTLS on the STLS port", PopSecurity::StartTls, "localhost", server_->stlsPort, true,
         ""},
        {"STARTTLS where the server offers none", PopSecurity::StartTls, server_->plainHost,
         server_->plainPort, false,
         "the server does not offer STARTTLS; the password was not sent"},
        {"None on the STLS port", PopSecurity::None, server_->host, server_->stlsPort, false, ""},
        {"None on the plain port", PopSecurity::None, server_->plainHost, server_->plainPort, false,
         ""},
        {"no choice, plain, this machine", PopSecurity::Auto, server_->plainHost,
         server_->plainPort, false, ""},
        {"no choice, STLS, this machine", PopSecurity::Auto, server_->host, server_->stlsPort, true,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ClientAt empties errors_ and sent_, so each case counts only its own.
        auto pop = ClientAt(user, c.host, c.port);
        pop->Security = c.security;
        pop->Connect();
        // STLS goes out only in the successful cases on the STLS port whose choice is not None.
        // Tls aimed at the STLS port fails its handshake before any command is sent.
        EXPECT_EQ(Sent("STLS"), c.security != PopSecurity::None && c.port == server_->stlsPort &&
                                    c.error.empty());
        if (c.error.empty()) {
            ASSERT_FALSE(pop->Failed()) << pop->SocketErrorText();
            EXPECT_EQ(pop->Secure(), c.secure);
            EXPECT_TRUE(pop->Login());
            pop->ReadStat();
            EXPECT_EQ(pop->MsgCount(), 1);
            EXPECT_TRUE(pop->Disconnect());
            EXPECT_TRUE(errors_.empty());
        } else {
            EXPECT_TRUE(pop->Failed());
            EXPECT_FALSE(pop->Connected());
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_EQ(errors_[0].first, socket_error::kTls);
            if (c.error != "*") {
                EXPECT_EQ(errors_[0].second, c.error);
            }
            // In every failure case the user name is never sent.
            EXPECT_FALSE(Sent("USER " + user));
        }
    }
}

// A certificate that does not prove the server's name, or that no trusted
// authority signed, ends the connection with a readable error and nothing
// is sent in plain text.
TEST_F(DovecotTest, CertificateChecksFailLoudly) {
    const std::string user = test::UniqueUserName("badcert");
    ASSERT_TRUE(server_->AddUser(user, "pw", 1));
    // wrongNameHost's TLS ports present a certificate for another name, so the name check must
    // fail even though the test CA is trusted.
    struct Case {
        const char* name;
        std::string host;
        int port;
        std::string caFile;
    } cases[] = {
        {"wrong host name, POP3S", server_->wrongNameHost, server_->pop3sPort, server_->caFile},
        {"wrong host name, STLS", server_->wrongNameHost, server_->stlsPort, server_->caFile},
        {"untrusted authority", server_->host, server_->pop3sPort, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pop = ClientAt(user, c.host, c.port);
        pop->ImplicitTlsPort = static_cast<uint16_t>(server_->pop3sPort);
        pop->CAFile = c.caFile;
        // Not the test CA: an empty file trusts nobody, whatever the system holds.
        if (c.caFile.empty()) {
            // The empty file goes in a folder of its own, whose path FreshFolder returns ready for
            // a file name to be appended.
            pop->CAFile = test::FreshFolder("ca") + "empty.pem";
            test::WriteFile(pop->CAFile, "");
        }
        pop->Connect();
        EXPECT_TRUE(pop->Failed());
        EXPECT_FALSE(pop->Connected());
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].first, socket_error::kTls);
        // The error text must begin with "certificate", so the user learns why the connection
        // ended.
        EXPECT_EQ(errors_[0].second.rfind("certificate", 0), 0u) << errors_[0].second;
        EXPECT_FALSE(Sent("USER " + user));
    }
}

TEST_F(DovecotTest, SystemStoreDoesNotTrustTheTestCa) {
    // "nobody" is never created; the connection has to fail at the certificate, before any login.
    auto pop = Client("nobody");
    pop->Host = "localhost";
    pop->Port = std::to_string(server_->pop3sPort);
    pop->ImplicitTlsPort = static_cast<uint16_t>(server_->pop3sPort);
    pop->CAFile.clear();
    // With no CA file and no ORVEL_CA_FILE, the client falls back to the system store, which does
    // not hold the test CA.
    unsetenv("ORVEL_CA_FILE");
    pop->Connect();
    EXPECT_TRUE(pop->Failed());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].second.find("certificate verify failed"), std::string::npos)
        << errors_[0].second;
}

TEST_F(DovecotTest, CaFileFromTheEnvironment) {
    const std::string user = test::UniqueUserName("envca");
    ASSERT_TRUE(server_->AddUser(user, "pw", 1));
    auto pop = Client(user);
    pop->Host = "localhost";
    pop->Port = std::to_string(server_->stlsPort);
    pop->CAFile.clear();
    // The variable is set just for Connect and removed right after, so the client reads it while
    // connecting and later tests find it unset.
    setenv("ORVEL_CA_FILE", server_->caFile.c_str(), 1);
    pop->Connect();
    unsetenv("ORVEL_CA_FILE");
    ASSERT_FALSE(pop->Failed()) << pop->SocketErrorText();
    EXPECT_TRUE(pop->Secure());
    EXPECT_TRUE(pop->Login());
    pop->Disconnect();
}

TEST_F(DovecotTest, ConnectsOverIpv6WithAPortInTheHostField) {
    if (server_->host6.empty()) GTEST_SKIP() << "no IPv6 loopback here";
    const std::string user = test::UniqueUserName("v6");
    ASSERT_TRUE(server_->AddUser(user, "pw", 1));
    auto pop = Client(user);
    // An IPv6 address in brackets with a port; the Port field still holds the plain port set by
    // Client, and the port in the host field overrides it.
    pop->Host = "[" + server_->host6 + "]:" + std::to_string(server_->pop3sPort);
    pop->ImplicitTlsPort = static_cast<uint16_t>(server_->pop3sPort);
    pop->Connect();
    ASSERT_FALSE(pop->Failed()) << pop->SocketErrorText();
    EXPECT_TRUE(pop->Secure());
    EXPECT_TRUE(pop->Login());
    pop->Disconnect();
}

// Dovecot pipelines: the windowed check gives the records of the check one
// command at a time, in full and in incremental mode, and the pipelined
// deletion removes exactly the messages asked, with one QUIT.
TEST_F(DovecotTest, PipelinedCheckGivesTheRecordsOfTheUnpipelinedOne) {
    const std::string user = test::UniqueUserName("pipe");
    constexpr int kCount = 300;
    ASSERT_TRUE(server_->AddUser(user, "pw", kCount, 600));
    const StringList ids = Uidls(user, kCount);
    // Runs each mode once unpipelined and once pipelined, then compares everything the two runs
    // recorded.
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental ? "incremental" : "full");
        // Indexed by the `pipelined` flag: records[0] is the unpipelined run, records[1] the
        // pipelined one.
        std::vector<StringList> records[2];
        for (const bool pipelined : {false, true}) {
            auto pop = Client(user);
            pop->UsePipelining = pipelined;
            pop->GetUIDLsOnRetrieve = incremental;
            // Every third message, ids[0], ids[3] and so on up to ids[297], is known: 100 ids,
            // which leaves 200 to fetch.
            for (int i = 0; incremental && i < kCount; i += 3) pop->KnownUIDLs().Add(ids[i]);
            std::vector<std::string> order;
            pop->OnBeforeRetrieve = [&](TTavPOP&, uint16_t n) {
                order.push_back("before " + std::to_string(n));
            };
            pop->OnAfterRetrieve = [&](TTavPOP&) { order.push_back("after"); };
            pop->Connect();
            ASSERT_TRUE(pop->Login());
            pop->ReadStat();
            TTavMsgList list;
            EXPECT_EQ(pop->RetrieveAllMessages(list, 4), kCount);
            EXPECT_TRUE(pop->Disconnect());
            StringList events(order.begin(), order.end());
            // The first record of each run is the order of the retrieve events, followed by one
            // record per listed message.
            records[pipelined].push_back(events);
            for (std::size_t i = 0; i < list.Count(); ++i) {
                const TTavMsg& m = *list.GetItem(i);
                // Each record holds the number, the id and the size, then the raw lines, so any
                // difference between the two runs shows up in the comparison.
                StringList record{std::to_string(m.MsgNumber), m.UIDL, std::to_string(m.Size)};
                record.insert(record.end(), m.RawMail.begin(), m.RawMail.end());
                records[pipelined].push_back(record);
            }
        }
        // One event record plus 200 messages in incremental mode, or plus 300 in full mode.
        EXPECT_EQ(records[1].size(), incremental ? 201u : 301u);
        EXPECT_EQ(records[0], records[1]);
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DovecotTest, PipelinedDeletionRemovesExactlyTheMessagesAsked) {
    const std::string user = test::UniqueUserName("pdel");
    constexpr int kCount = 300;
    ASSERT_TRUE(server_->AddUser(user, "pw", kCount, 900));
    const StringList ids = Uidls(user, kCount);
    auto pop = Client(user);
    std::vector<std::pair<int, bool>> answers;
    pop->OnDeleteAnswered = [&](TTavPOP&, int n, bool ok) { answers.emplace_back(n, ok); };
    sent_.clear();
    pop->Connect();
    ASSERT_TRUE(pop->Login());
    pop->ReadStat();
    StringList kept;
    std::vector<std::pair<int, bool>> expected;
    for (int n = 1; n <= kCount; ++n) {
        // Every third message is kept: 100 stay and 200 are queued for deletion.
        if (n % 3 == 0) {
            kept.push_back(ids[n - 1]);
            continue;
        }
        pop->QueueDelete(n, ids[n - 1]);
        expected.emplace_back(n, true);
    }
    pop->FinishDeletes();
    // Each DELE answer reaches OnDeleteAnswered in queue order, and every one of them succeeds.
    EXPECT_EQ(answers, expected);
    EXPECT_TRUE(pop->Disconnect());
    // The whole session sends UIDL only once, even though 200 deletions are checked against their
    // ids.
    EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "UIDL"), 1);
    EXPECT_EQ(prompt_.Count(), 0u);
    EXPECT_TRUE(errors_.empty());
    // The 100 kept messages remain, in their original order.
    EXPECT_EQ(Uidls(user, kCount / 3), kept);
}

// "Skip One" clicked as a message begins reaches the client at its next pump
// of events; with that message's replies already received, the pipelined
// check still pumps before each message, so it is not listed, and QUIT finds
// the session in step.
TEST_F(DovecotTest, PipelinedCheckPumpsBeforeEachMessage) {
    const std::string user = test::UniqueUserName("pump");
    ASSERT_TRUE(server_->AddUser(user, "pw", 300, 1200));
    std::unique_ptr<TTavPOP> pop;
    bool clickWaiting = false;
    // std::exchange clears the flag as it reads it, so Abort runs at the first pump after message
    // 200 is announced, and only then.
    CallbackEventPump pump([&] {
        if (std::exchange(clickWaiting, false)) pop->Abort();
    });
    // pop is created after the pump because the pump's callback refers to it; the callback runs
    // only during pop's own calls.
    pop = std::make_unique<TTavPOP>(&pump, &prompt_);
    pop->Host = server_->plainHost;
    pop->Port = std::to_string(server_->plainPort);
    pop->UserId = user;
    pop->UserPasswd = "pw";
    pop->OnBeforeRetrieve = [&](TTavPOP&, uint16_t n) { clickWaiting = n == 200; };
    pop->Connect();
    ASSERT_TRUE(pop->Login());
    pop->ReadStat();
    TTavMsgList list;
    pop->RetrieveAllMessages(list, 4);
    EXPECT_TRUE(pop->Aborted());
    // The abort at message 200 leaves exactly messages 1 to 199 in the list.
    EXPECT_EQ(list.Count(), 199u);
    // QUIT is still confirmed, so the replies already pipelined ahead were consumed and the
    // session stayed in step.
    EXPECT_TRUE(pop->Disconnect());
}

}  // namespace
}  // namespace orvel
