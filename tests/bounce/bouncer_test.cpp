// Bouncers as built: one valid recipient however the sender's "From" reads,
// header values that cannot add a header, and the sender text.
#include "bounce/bouncer.hpp"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(BouncerTest, GoesToTheFirstValidAddressOnly) {
    struct Case {
        const char* from;
        const char* want;  // "" = no bouncer
    };
    const Case cases[] = {
        {"Spammer <spam@example.com>", "spam@example.com"},
        {"spam@example.com", "spam@example.com"},
        // A forged From listing third parties: only the first is answered.
        {"a@one.example, b@two.example; c@three.example", "a@one.example"},
        {"<a@one.example>, <b@two.example>", "a@one.example"},
        // A display name that reads like an address is not the address.
        {"\"victim@third.example\" <spam@example.com>", "spam@example.com"},
        {"<not-an-address>, real@example.net", "real@example.net"},
        {"x@example.com\r\nBcc: many@victims.example", "x@example.com"},
        {"Nobody", ""},
        {"", ""},
        {"<@example.com>", ""},
        {"a@b", ""},
        {"a@@b.example", ""},
    };
    for (const auto& c : cases) {
        auto b = MakeBouncer("S", "me@home.example", c.from, "", "Subject", {"body"});
        if (*c.want == '\0') {
            EXPECT_FALSE(b.has_value()) << c.from;
        } else {
            ASSERT_TRUE(b.has_value()) << c.from;
            EXPECT_EQ(b->SendTo, c.want) << c.from;
            EXPECT_EQ(EnvelopeRecipients(*b), StringList{c.want}) << c.from;
        }
    }
}

TEST(BouncerTest, HeaderValuesLoseCrAndLf) {
    auto b = MakeBouncer("Mail\r\nBcc: x@evil.example", "me@home.example\n", "spam@example.com",
                         "\"me@home.example\" <me@home.example>\r\nX: y",
                         "Rejected\r\nBcc: y@evil.example", {"line one", "two\rthree"});
    ASSERT_TRUE(b);
    const std::string m = ComposeBouncerMessage(*b, 0);
    EXPECT_EQ(m,
              "Date: Thu, 01 Jan 1970 00:00:00 +0000\r\n"
              "Sender: MailBcc: x@evil.example\r\n"
              "To: spam@example.com\r\n"
              "Subject: RejectedBcc: y@evil.example\r\n"
              "X-Priority: 1\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain\r\n"
              "\r\n"
              "line one\r\n"
              "two three\r\n");
    EXPECT_EQ(EnvelopeRecipients(*b), (StringList{"spam@example.com", "me@home.example"}));
}

TEST(BouncerTest, SenderTextFollowsTheServerText) {
    EXPECT_EQ(BouncerSenderText("smtp.example.net"), "Mail Delivery Subsystem on smtp.example.net");
    EXPECT_EQ(BouncerSenderText("me@mail.example.net"),
              "Mail Delivery Subsystem <MAILER-DAEMON@mail.example.net>");
}

}  // namespace
}  // namespace orvel
