// The bounce queue's runs against private SMTP servers on loopback: the
// bytes each bouncer arrives with, STARTTLS and AUTH LOGIN, "Skip One" and
// "Cancel All" mid-queue, a refused recipient, an unreachable and a silent
// server, and a login that would go in the clear to another machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bounce/bounce_queue.hpp"
#include "platform/scripted_prompt.hpp"
#include "support/server_env.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// The map supplies the keys used below: PLAIN, STARTTLS, STALL, FOREIGN, USER, PASSWORD, CA_FILE
// and INBOX. An empty map makes every test in this fixture skip in SetUp.
std::map<std::string, std::string> ServerEnv() { return test::ServerEnv("ORVEL_SMTP_ENV"); }

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps each "\r\n" exactly as written, which the byte-for-byte comparisons of the
    // message text depend on.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every message the servers took for `rcpt`, in arrival order.
std::vector<std::string> Received(const std::string& inbox, const std::string& rcpt) {
    // Each ".eml" file in the inbox is named by a number. The number is paired with the file's
    // text so that sorting restores arrival order. The angle brackets and the trailing newline
    // around `rcpt` mean only a recipient line carrying exactly that address selects a file.
    std::vector<std::pair<int, std::string>> found;
    for (const auto& e : fs::directory_iterator(inbox)) {
        if (e.path().extension() != ".eml") continue;
        std::string text = ReadFile(e.path());
        if (text.find("RCPT TO:<" + rcpt + ">\n") != std::string::npos)
            found.emplace_back(std::stoi(e.path().stem().string()), std::move(text));
    }
    // Pairs sort by the numeric stem first, so a file "10" comes after "9", which a sort on the
    // names as text would not give.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

// Always offers the single template "Rejection Notice". Its text carries a %ACCOUNT% placeholder,
// a lone "." line and a line opening with two dots; the deletion bouncer must deliver these
// unchanged, as checked after dispatch. Choose ignores its arguments.
class FixedTemplates : public TemplatesPort {
  public:
    StringList Names(TemplateKind) const override { return {"Rejection Notice"}; }
    int Selected(TemplateKind) const override { return 0; }
    std::string CurrentName(TemplateKind) const override { return "Rejection Notice"; }
    StringList CurrentText(TemplateKind) const override {
        return {"Your message to %ACCOUNT% was refused.", ".", "..leading dots stay"};
    }
    void Choose(TemplateKind, const std::string&, int) override {}
};

class BounceSmtpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env = ServerEnv();
        if (env.empty()) GTEST_SKIP() << "no SMTP servers (run through ctest)";
        // A unique domain per test keeps the shared inbox apart.
        tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::transform(tag.begin(), tag.end(), tag.begin(),
                       [](char c) { return static_cast<char>(std::tolower(c)); });
        options.bouncing.smtp_host = env["PLAIN"];
        options.bouncing.send_confirmation_bcc = false;
        extras.caFile = env["CA_FILE"];
        // Short response and connect timeouts let the unreachable and silent servers fail well
        // inside the 20-second bound checked in that test.
        extras.responseTimeoutMs = 3000;
        extras.connectTimeoutMs = 3000;
        extras.transferTimeoutMs = 10000;
        prompt.fallback.reset();
    }

    // The server with "My mail server requires me to log in" ticked.
    void LogInTo(const std::string& server) {
        // Points the queue at `server` and turns on login with the credentials the server
        // environment provides.
        options.bouncing.smtp_host = server;
        options.bouncing.smtp_login = true;
        options.bouncing.smtp_user = env["USER"];
        options.bouncing.smtp_password = env["PASSWORD"];
    }

    std::string Addr(const std::string& local) const { return local + "@" + tag + ".example"; }

    // The messages source reads `messages` each time it is called, so messages pushed before
    // dispatch are seen. fillPlaceholders replaces only the first %ACCOUNT% on a line; 9 is that
    // placeholder's length. The fixed clock makes the Date header of a sent bouncer predictable.
    BounceQueue MakeQueue(EventPump& pump) {
        BounceSources s;
        s.messages = [this] {
            std::vector<TTavMsg*> out;
            for (auto& m : messages) out.push_back(m.get());
            return out;
        };
        s.templates = &templates;
        s.fillPlaceholders = [](const TTavMsg& m, const StringList& lines) {
            StringList out;
            for (auto l : lines) {
                if (auto p = l.find("%ACCOUNT%"); p != std::string::npos)
                    l.replace(p, 9, m.AccountAddress);
                out.push_back(l);
            }
            return out;
        };
        s.now = [] { return std::time_t{1700000000}; };
        return BounceQueue(options, extras, s, window, prompt, pump);
    }

    void AddBouncers(BounceQueue& q, int n) {
        // A failed ASSERT here leaves only this helper, not the calling test. Recipients are s0 up
        // to s(n-1) at the test's domain.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(q.Add(MakeBouncer("S", "me@home.example", Addr("s" + std::to_string(i)), "",
                                          "Bounce " + std::to_string(i), {"text"})));
    }

    StringList Statuses() const {
        StringList out;
        // Column 1 of each row in the delivery window holds that bouncer's status text. The list
        // keeps the window's row order, not the order of sending.
        for (const auto& r : window.queue()) out.push_back(r.subItems.at(1));
        return out;
    }

    std::map<std::string, std::string> env;
    std::string tag;
    config::Options options;
    SmtpSettings extras;
    FixedTemplates templates;
    std::vector<std::unique_ptr<TTavMsg>> messages;
    DeliveryWindow window;
    ScriptedPrompt prompt;
    NullEventPump nullPump;
};

TEST_F(BounceSmtpTest, DispatchedBouncerArrivesExactly) {
    options.bouncing.send_confirmation_bcc = true;
    options.bouncing.bounce_all_deleted = true;
    auto marked = std::make_unique<TTavMsg>();
    // The display name looks like an address, and a second address follows the comma. Only the
    // address in angle brackets may be answered, as the empty inboxes for "third" and "victim"
    // show.
    marked->From = "\"" + Addr("third") + "\" <" + Addr("spammer") + ">, " + Addr("victim");
    marked->AccountAddress = Addr("me");
    marked->Checkforbounce = true;
    // The CR and LF are dropped from the subject, so the Bcc text stays inside the Subject value
    // and "injected" receives nothing.
    marked->Bouncecategory = "Complaint\r\nBcc: " + Addr("injected");
    marked->Bouncelines = {"We complain about %ACCOUNT%."};
    auto deletedOnly = std::make_unique<TTavMsg>();
    deletedOnly->From = Addr("deleted");
    deletedOnly->AccountAddress = Addr("me");
    deletedOnly->CheckforDeletion = true;
    // Without a valid sender address no bouncer is made. That is why two of the three messages
    // reach the queue.
    auto noAddress = std::make_unique<TTavMsg>();
    noAddress->From = "undisclosed sender";
    noAddress->Checkforbounce = true;
    messages.push_back(std::move(marked));
    messages.push_back(std::move(deletedOnly));
    messages.push_back(std::move(noAddress));

    auto q = MakeQueue(nullPump);
    q.DispatchBouncers();
    ASSERT_EQ(q.queue().size(), 2u);  // no bouncer without a valid address
    ASSERT_TRUE(q.SendQueue());
    EXPECT_EQ(q.lastSentCount(), 2);
    EXPECT_TRUE(q.queue().empty());

    const auto toSpammer = Received(env["INBOX"], Addr("spammer"));
    ASSERT_EQ(toSpammer.size(), 1u);
    const std::string sender = "Mail Delivery Subsystem on " + env["PLAIN"];
    // A recorded file starts with the envelope: MAIL FROM, one RCPT line per recipient, the login
    // user after AUTH: (empty here, as no login is set) and whether TLS was used. A blank line and
    // the message data follow. The second RCPT is the account itself, because
    // send_confirmation_bcc is on.
    EXPECT_EQ(toSpammer[0],
              "MAIL FROM:<>\n"
              "RCPT TO:<" +
                  Addr("spammer") +
                  ">\n"
                  "RCPT TO:<" +
                  Addr("me") +
                  ">\n"
                  "AUTH:\nTLS:no\n\n"
                  "Date: Tue, 14 Nov 2023 22:13:20 +0000\r\n"
                  "Sender: " +
                  sender +
                  "\r\n"
                  "To: " +
                  Addr("spammer") +
                  "\r\n"
                  "Subject: ComplaintBcc: " +
                  Addr("injected") +
                  "\r\n"
                  "X-Priority: 1\r\n"
                  "MIME-Version: 1.0\r\n"
                  "Content-Type: text/plain\r\n"
                  "\r\n"
                  "We complain about " +
                  Addr("me") + ".\r\n");
    EXPECT_TRUE(Received(env["INBOX"], Addr("third")).empty());
    EXPECT_TRUE(Received(env["INBOX"], Addr("victim")).empty());
    EXPECT_TRUE(Received(env["INBOX"], Addr("injected")).empty());

    // Marked for deletion only, bounced with the Rejection template; dots kept.
    const auto toDeleted = Received(env["INBOX"], Addr("deleted"));
    ASSERT_EQ(toDeleted.size(), 1u);
    // The envelope preamble uses bare "\n", so the first "\r\n\r\n" is the end of the bouncer's
    // own headers.
    const std::string body = toDeleted[0].substr(toDeleted[0].find("\r\n\r\n") + 4);
    EXPECT_EQ(body,
              "Your message to " + Addr("me") + " was refused.\r\n.\r\n..leading dots stay\r\n");
    EXPECT_NE(toDeleted[0].find("Subject: Rejection Notice\r\n"), std::string::npos);
    EXPECT_EQ(q.reportRows().size(), 2u);
    // Sent in the order of the message list.
    EXPECT_EQ(q.reportRows()[1], "<TR><TD>" + Addr("me") + "</TD><TD>" + Addr("deleted") +
                                     "</TD><TD>Bouncer sent off</TD></TR>");
}

TEST_F(BounceSmtpTest, LoginAfterStartTlsWithTheCertificateChecked) {
    LogInTo(env["STARTTLS"]);
    auto q = MakeQueue(nullPump);
    AddBouncers(q, 1);
    ASSERT_TRUE(q.SendQueue()) << q.lastError();
    const auto got = Received(env["INBOX"], Addr("s0"));
    ASSERT_EQ(got.size(), 1u);
    // The server records the logged-in user and "TLS:yes", which shows that login happened after
    // STARTTLS.
    EXPECT_NE(got[0].find("AUTH:" + env["USER"] + "\nTLS:yes\n"), std::string::npos);

    // Without the test CA the certificate is not trusted: nothing goes out.
    extras.caFile = "/nonexistent-ca.crt";
    auto untrusted = MakeQueue(nullPump);
    AddBouncers(untrusted, 1);
    EXPECT_FALSE(untrusted.SendQueue());
    EXPECT_EQ(untrusted.queue().size(), 1u);
    EXPECT_EQ(Received(env["INBOX"], Addr("s0")).size(), 1u);
}

TEST_F(BounceSmtpTest, RefusedRecipientFailsOnlyItsBouncer) {
    auto q = MakeQueue(nullPump);
    ASSERT_TRUE(q.Add(MakeBouncer("S", "me@home.example", Addr("last"), "", "x", {"t"})));
    ASSERT_TRUE(q.Add(MakeBouncer("S", "me@home.example", "refused@example.org", "", "x", {"t"})));
    ASSERT_TRUE(q.Add(MakeBouncer("S", "me@home.example", Addr("first"), "", "x", {"t"})));
    // A refused recipient fails only its own row. The run still returns true, counts 2 sent and
    // empties the queue, failed bouncer included.
    EXPECT_TRUE(q.SendQueue());
    EXPECT_EQ(Statuses(), (StringList{"Bouncer sent off", " Send Failed.", "Bouncer sent off"}));
    EXPECT_EQ(q.lastSentCount(), 2);
    EXPECT_EQ(window.progressLabel(), " Replies sent: 2");
    EXPECT_TRUE(q.queue().empty());
    EXPECT_EQ(Received(env["INBOX"], Addr("first")).size(), 1u);
    EXPECT_EQ(Received(env["INBOX"], Addr("last")).size(), 1u);
}

TEST_F(BounceSmtpTest, SkipOneSkipsOnlyTheBouncerInHand) {
    bool pressed = false;
    // The pump callback runs while the queue is being sent. It presses Skip One once, when the
    // focused row is row 1; that is the bouncer for s2, given the sending order noted below.
    CallbackEventPump pump([&] {
        if (!pressed && window.queue().Focused() == 1) {
            pressed = true;
            window.SkipOne();
        }
    });
    auto q = MakeQueue(pump);
    AddBouncers(q, 4);  // sent s3, s2, s1, s0
    EXPECT_TRUE(q.SendQueue());
    EXPECT_EQ(Statuses(), (StringList{"Bouncer sent off", kSkippedText, "Bouncer sent off",
                                      "Bouncer sent off"}));
    EXPECT_EQ(q.lastSentCount(), 3);
    EXPECT_TRUE(Received(env["INBOX"], Addr("s2")).empty());
    EXPECT_EQ(Received(env["INBOX"], Addr("s0")).size(), 1u);
    // Skip One stays enabled after use, so it can be pressed for a later bouncer.
    EXPECT_TRUE(window.skipOneEnabled());
}

TEST_F(BounceSmtpTest, CancelAllAsksAndNoKeepsTheQueue) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::No ? "No" : "Yes");
        bool pressed = false;
        // Cancel All is pressed once, at row 1. One bouncer has been sent by then, and exactly one
        // yes/no question follows. "No" keeps the three unsent bouncers; "Yes" empties the queue.
        CallbackEventPump pump([&] {
            if (!pressed && window.queue().Focused() == 1) {
                pressed = true;
                window.CancelAll();
            }
        });
        prompt.answers = {answer};
        prompt.shown.clear();
        auto q = MakeQueue(pump);
        AddBouncers(q, 4);
        EXPECT_TRUE(q.SendQueue());
        ASSERT_EQ(prompt.Count("yesno"), 1u);
        EXPECT_EQ(prompt.shown[0].text, kEmptyQueueQuestion);
        EXPECT_EQ(q.lastSentCount(), 1);
        EXPECT_EQ(Statuses(), (StringList{"Bouncer sent off", kAllCancelledText}));
        // The bouncer in hand and the two after it were not sent.
        EXPECT_EQ(q.queue().size(), answer == Answer::No ? 3u : 0u);
        EXPECT_TRUE(window.cancelAllEnabled());
        EXPECT_FALSE(q.busy());
        if (answer == Answer::No) {
            // Kept: the next run sends them.
            EXPECT_TRUE(q.SendQueue());
            EXPECT_EQ(q.lastSentCount(), 3);
            EXPECT_EQ(Received(env["INBOX"], Addr("s0")).size(), 1u);
        }
    }
}

TEST_F(BounceSmtpTest, UnreachableOrSilentServerKeepsTheQueueAndReturnsToIdle) {
    // Port 1 on loopback refuses the connection, and ":x" is not a numeric port. The STALL server
    // accepts but never answers, which exercises the response timeout.
    const std::string closedPort = "127.0.0.1:1";
    const std::string noPort = "127.0.0.1:x";
    for (const std::string& server : {closedPort, noPort, env["STALL"]}) {
        SCOPED_TRACE(server);
        options.bouncing.smtp_host = server;
        prompt.shown.clear();
        auto q = MakeQueue(nullPump);
        AddBouncers(q, 3);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(q.SendQueue());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(q.queue().size(), 3u);
        EXPECT_EQ(q.lastSentCount(), 0);
        EXPECT_FALSE(q.busy());
        EXPECT_EQ(window.accountStats(), " Bouncing completed!");
        ASSERT_EQ(prompt.Count("message"), 1u);
        // rfind with position 0 matches only at the start, so this checks that the error message
        // begins with "SMTP Error!".
        EXPECT_EQ(prompt.shown[0].text.rfind("SMTP Error!", 0), 0u);
        for (const auto& row : q.reportRows())
            EXPECT_EQ(row.find("Bouncer sent off"), std::string::npos);
    }
}

TEST_F(BounceSmtpTest, LoginIsNeverSentInTheClearToAnotherMachine) {
    // FOREIGN is an address of this machine that is not loopback. Logging in there without TLS is
    // refused, and the error names "not sent in the clear".
    if (env["FOREIGN"].empty()) GTEST_SKIP() << "this machine has no non-loopback address";
    LogInTo(env["FOREIGN"]);
    auto q = MakeQueue(nullPump);
    AddBouncers(q, 1);
    EXPECT_FALSE(q.SendQueue());
    EXPECT_EQ(q.queue().size(), 1u);
    EXPECT_NE(q.lastError().find("not sent in the clear"), std::string::npos) << q.lastError();
    EXPECT_TRUE(Received(env["INBOX"], Addr("s0")).empty());

    // Allowed on purpose, it goes.
    extras.allowPlainLogin = true;
    auto allowed = MakeQueue(nullPump);
    AddBouncers(allowed, 1);
    EXPECT_TRUE(allowed.SendQueue()) << allowed.lastError();
    EXPECT_EQ(Received(env["INBOX"], Addr("s0")).size(), 1u);
}

}  // namespace
}  // namespace orvel
