// The small text rules of the POP3 client.
#include "pop3/pop3_text.hpp"

#include <gtest/gtest.h>

#include "pop3/tav_pop.hpp"

namespace orvel {
namespace {

// After trimming, k counts single blanks from the start, so two blanks in a row make an empty word
// and give the default. A word may be wrapped in () or {} and may carry one sign.
TEST(ReplyNumber, TakesTheKthWordOrTheDefault) {
    struct Case {
        const char* text;
        int k;
        int32_t expected;
    } cases[] = {
        {"3 5120", 1, 3},
        {"3 5120", 2, 5120},
        {"  3 5120  ", 2, 5120},  // trimmed first
        {"3", 2, -1},             // no blank to skip at
        {"", 1, -1},              // nothing to convert
        {"(12) octets", 1, 12},   // brackets dropped
        {"1 {4096}", 2, 4096},
        {"no such message", 1, -1},  // not a number
        {"1 200 octets", 2, 200},
        {"1\r\n200", 2, 200},  // CR LF counts as a blank
        {"3  512", 2, -1},     // two blanks: the second word is empty
        {"+5 1", 1, 5},
        {"-5 1", 1, -5},
        {"99999999999 1", 1, -1},  // out of range
        {"12abc", 1, -1},
        {"+-5 1", 1, -1},  // one sign at most
        {"+ 1", 1, -1},
    };
    for (const auto& c : cases) {
        // The default -1 marks every failure; the "-5" case shows that a real negative number is
        // still returned.
        EXPECT_EQ(ReplyNumber(c.text, c.k, -1), c.expected) << '"' << c.text << "\" k=" << c.k;
    }
}

// True only for exactly four dot-separated decimal parts, each 0 to 255, with no signs, no empty
// part and no blanks around the text.
TEST(IsDottedQuad, FourNumbersUpTo255) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"127.0.0.1", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"256.0.0.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..3.4", false},
        {"a.b.c.d", false},
        {"1.2.3.4 ", false},
        {"", false},
        {"mail.example.com", false},
        {"::1", false},
        {"1.2.3.", false},
        {"1234.1.1.1", false},
        {"+1.2.3.4", false},  // no signs in an address
        {"1.-0.3.4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDottedQuad(c.text), c.expected) << c.text;
}

// 1/8 is 12.5 and rounds to the even 12, while 3/8 is 37.5 and rounds to 38. A total of 0 gives
// 100 instead of dividing, and more done than total goes past 100.
TEST(ProgressPercent, RoundsHalvesToEvenAndNeverDividesByZero) {
    struct Case {
        uint64_t done, total;
        uint16_t expected;
    } cases[] = {
        {1, 8, 12},                      // 12.5 -> 12
        {3, 8, 38},                      // 37.5 -> 38
        {5, 8, 62},                      // 62.5 -> 62
        {1, 3, 33},                      // 33.33
        {2, 3, 67},                      // 66.67
        {1, 200, 0},                     // 0.5 -> 0
        {3, 200, 2},                     // 1.5 -> 2
        {50, 100, 50}, {150, 100, 150},  // TOP may carry more than LIST counted
        {0, 0, 100},                     // a server that says 0 octets
        {7, 0, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressPercent(c.done, c.total), c.expected) << c.done << "/" << c.total;
    }
}

// The port field counts only when the host field carries no port. A bad port in either place falls
// back to 110, so "host:x" with "995" gives 110, not 995. An IPv6 address needs brackets to carry
// a port; a bare "::1" is kept whole as the host.
TEST(SplitHostPort, HostFieldMayCarryThePort) {
    struct Case {
        const char* field;
        const char* port;
        const char* host;
        uint16_t expected;
    } cases[] = {
        {"mail.example.com", "110", "mail.example.com", 110},
        {"mail.example.com", "995", "mail.example.com", 995},
        {"mail.example.com:995", "110", "mail.example.com", 995},
        {"192.0.2.1:2110", "110", "192.0.2.1", 2110},
        {"[::1]:995", "110", "::1", 995},
        {"[2001:db8::1]", "1110", "2001:db8::1", 1110},
        {"::1", "995", "::1", 995},                             // a bare IPv6 address has no port
        {"mail.example.com", "pop3", "mail.example.com", 110},  // not a number
        {"mail.example.com", "", "mail.example.com", 110},
        {"mail.example.com", "70000", "mail.example.com", 110},
        {"mail.example.com", "0", "mail.example.com", 110},
        {"mail.example.com:x", "995", "mail.example.com", 110},
        {" mail.example.com ", " 995 ", "mail.example.com", 995},
    };
    for (const auto& c : cases) {
        HostPort hp = SplitHostPort(c.field, c.port);
        EXPECT_EQ(hp.host, c.host) << c.field;
        EXPECT_EQ(hp.port, c.expected) << c.field << " / " << c.port;
    }
}

// Loopback means any 127.x.x.x dotted quad, "localhost" in any case with an optional final dot,
// ::1 in any spelling, or ::ffff: followed by 127.x; shorthand like "127.1" and the bracketed
// "[::1]" are not.
TEST(IsLoopbackHost, OnlyWhatIsWrittenAsThisMachine) {
    for (const char* host :
         {"localhost", "LOCALHOST", "localhost.", "127.0.0.1", "127.0.0.2", "127.255.255.254",
          "::1", "0:0:0:0:0:0:0:1", "::ffff:127.0.0.1", " localhost "}) {
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"", "pop.example.com", "localhost.example.com", "mylocalhost",
                             "128.0.0.1", "126.255.255.255", "10.0.0.1", "::2",
                             "::", "::ffff:10.0.0.1", "127.1", "[::1]", "127.0.0.1.example.com"}) {
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
    }
}

// A line that starts with "." and is longer than one byte loses that dot; a lone "." comes back
// unchanged.
TEST(Unstuffed, DropsOneLeadingDotOfLongerLines) {
    EXPECT_EQ(Unstuffed(".."), ".");
    EXPECT_EQ(Unstuffed("..text"), ".text");
    EXPECT_EQ(Unstuffed(".text"), "text");
    EXPECT_EQ(Unstuffed("."), ".");
    EXPECT_EQ(Unstuffed("text."), "text.");
    EXPECT_EQ(Unstuffed(""), "");
}

// A name is the text up to the first space, upper-cased. A tab is not a separator, so "UIDL\tfoo"
// stays one word, while a tab at the end is dropped. Empty lines give no name.
TEST(CapabilityNames, FirstWordOfEachLineUpperCased) {
    const StringList lines = {
        "TOP",
        "pipelining",        // letter case does not matter
        "SASL PLAIN LOGIN",  // arguments are not capabilities
        "Stls\t",            // control bytes at the end are dropped
        "",                  // an empty line names nothing
        "RESP-CODES",
        "IMPLEMENTATION Dovecot",
        "UIDL\tfoo",  // only a blank separates the arguments
    };
    const Capabilities expected = {"TOP",        "PIPELINING",     "SASL",     "STLS",
                                   "RESP-CODES", "IMPLEMENTATION", "UIDL\tFOO"};
    EXPECT_EQ(CapabilityNames(lines), expected);
    EXPECT_TRUE(CapabilityNames({}).empty());
    // Only a whole first word counts: not a longer name, not an argument.
    EXPECT_FALSE(CapabilityNames({"XSTLS", "STLS-NOT", "SASL STLS"}).contains(kCapStls));
}

// The default 7 marks any rejected text: 0, 65536, a negative number, empty text, trailing letters
// or two signs. Blanks around the number and one plus sign are accepted.
TEST(PortNumber, WholeNumberFrom1To65535) {
    struct Case {
        const char* text;
        uint16_t expected;
    } cases[] = {
        {"995", 995}, {" 110 ", 110}, {"+995", 995}, {"65535", 65535}, {"0", 7},
        {"65536", 7}, {"-1", 7},      {"", 7},       {"99x", 7},       {"+-995", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(PortNumber(c.text, 7), c.expected) << c.text;
}

// Everything after the first blank is returned, blanks included; text with no blank comes back
// whole.
TEST(AfterFirstBlank, GivesTheIdOfAUidlReply) {
    EXPECT_EQ(AfterFirstBlank("1 000000016b1e74c2"), "000000016b1e74c2");
    EXPECT_EQ(AfterFirstBlank("1 id with blanks"), "id with blanks");
    EXPECT_EQ(AfterFirstBlank("lonely"), "lonely");
    EXPECT_EQ(AfterFirstBlank(""), "");
}

}  // namespace
}  // namespace orvel
