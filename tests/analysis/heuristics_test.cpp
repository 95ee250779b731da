/*
 * Pins down the heuristics for a single message through tables of inputs and expected answers:
 * illegible text, a phony subject, a recipient list harvested in alphabetical order, a postmaster
 * from the account's own domain, hidden recipients, mailing-list wording, and header markers of
 * origin or mailer. Each case builds its own input, often a bare TTavMsg holding just the fields
 * the check reads, so the cases do not interact. Thresholds are shown by pairs of cases on either
 * side of them, such as 5 versus 6 of 10 characters.
 */
#include "analysis/heuristics.hpp"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(Heuristics, Illegible) {
    struct Case {
        std::string text;
        bool illegible;
    };
    // Text is illegible when more than half its characters are not letters. Digits, question marks
    // and bytes above 0x7F all count toward that half, while plain words with spaces stay well
    // below it.
    const Case cases[] = {
        {"", false},
        {"123456789", true},
        {"12345abcde", false},  // exactly half is not more than half
        {"123456abcd", true},
        {"?????abcd", true},
        {"\xC0\xC1\xC2\xC3 ab", true},
        {"Plain words here", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsIllegible(c.text), c.illegible) << c.text;
}

TEST(Heuristics, PhonySubject) {
    struct Case {
        std::string subject;
        bool phony;
    };
    // Here only 0 among the digits counts. '!', bytes above 0x7F and the marks - ~ | _ count
    // toward the threshold, while #, $, ? and @ do not, so a subject made only of those is not
    // phony.
    const Case cases[] = {
        {"", false},           {"!!!!!abcde", false},  // 5 of 10
        {"!!!!!!abcd", true},                          // 6 of 10
        {"123456789", false},                          // digits other than 0 do not count
        {"00000abcd", true},   {"#$?@#$?@", false},    {"\xA4\xA7\xA8 x", true},
        {"- - - ~ | _", true}, {"Hello there", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPhonySubject(c.subject), c.phony) << c.subject;
}

// Formats each address as a quoted display name followed by the address in angle brackets, joined
// by a comma and a space, as a To header shows them.
std::string List(std::initializer_list<const char*> addresses) {
    std::string out;
    for (const char* a : addresses) {
        if (!out.empty()) out += ", ";
        out += std::string("\"") + a + "\" <" + a + ">";
    }
    return out;
}

TEST(Heuristics, AlphabeticalBulkList) {
    struct Case {
        std::string list;
        bool bulk;
    };
    // The cases show that bulk takes more than five recipients sharing short leading prefixes; six
    // recipients with unrelated names are not bulk.
    const Case cases[] = {
        // Harvested in order: all share the prefixes "a and <a.
        {List({"aaron@x.com", "abby@x.com", "abe@x.com", "ada@x.com", "adam@x.com", "al@x.com",
               "alan@x.com"}),
         true},
        // Five recipients are never a bulk list, however alike.
        {List({"aaron@x.com", "abby@x.com", "abe@x.com", "ada@x.com", "adam@x.com"}), false},
        // Ordinary mixed recipients.
        {List({"ann@x.com", "bob@y.org", "carl@z.net", "dora@w.de", "eve@v.fr", "fred@u.uk"}),
         false},
        // Case does not make a prefix distinct.
        {"AB1, ab2, Ab3, aB4, ab5, AB6, ab7, ab8, ab9, ab10", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAlphabeticalBulkList(c.list), c.bulk) << c.list;
}

TEST(Heuristics, OwnPostmaster) {
    struct Case {
        std::string from, account;
        bool own;
    };
    const Case cases[] = {
        {"postmaster@home.example", "me@home.example", true},
        {"\"Admin\" <POSTMASTER@home.example>", "me@home.example", true},
        {"postmaster@HOME.EXAMPLE", "me@home.example", false},  // the domain's case counts
        {"postmaster@other.example", "me@home.example", false},
        {"postmaster@home.example", "", false},  // no account address, no domain
        {"info@home.example", "me@home.example", false},
        {"postmaster@home.example", "home.example", true},  // no "@": the whole address
    };
    for (const auto& c : cases) {
        TTavMsg m;
        m.From = c.from;
        m.AccountAddress = c.account;
        // The marker passed in is upper-case and includes the "@"; the cases show it matches a
        // local part in either case.
        EXPECT_EQ(IsOwnPostmaster(m, "POSTMASTER@"), c.own) << c.from << " / " << c.account;
    }
}

TEST(Heuristics, UndisclosedRecipients) {
    struct Case {
        std::string cc, to;
        bool yes;
    };
    // A Cc holding undisclosed-recipients or a Valued Customer name is enough on its own, even
    // with To empty.
    const Case cases[] = {
        {"undisclosed-recipients:;", "", true},
        {"\"Valued Customer\" <a@b>", "", true},
        {"", "Recipient List Suppressed", true},
        {"", "\"Undisclosed\" <x@y>", false},  // only RECIPIENT counts in To
        {"\"Ann\" <ann@x>", "\"Bob\" <bob@y>", false},
    };
    for (const auto& c : cases) {
        TTavMsg m;
        m.CC = c.cc;
        m.SendTo = c.to;
        EXPECT_EQ(HasUndisclosedRecipients(m), c.yes) << c.cc << " / " << c.to;
    }
}

TEST(Heuristics, MailingListWording) {
    struct Case {
        StringList text, html;
        bool yes;
    };
    // The text needs both LIST, in any case, and unsubscribe or opt-out wording; unsubscribe alone
    // is not enough. A non-empty Text hides matching HTML text.
    const Case cases[] = {
        {{"You are on our list.", "To unsubscribe reply."}, {}, true},
        {{"Our LIST lets you opt out."}, {}, true},
        {{"Click to unsubscribe."}, {}, false},
        {{}, {"mailing list: unsubscribe here"}, true},  // the HTML text when there is no text
        {{"hello"}, {"mailing list: unsubscribe here"}, false},
    };
    for (const auto& c : cases) {
        TTavMsg m;
        m.Text = c.text;
        m.HTMLtoTEXT = c.html;
        EXPECT_EQ(IsMailingList(m), c.yes);
    }
}

TEST(Heuristics, KnownOriginAndSuspiciousMailer) {
    // Every listed marker must be found when it sits inside a Received header among other words.
    for (auto marker : kKnownOriginMarkers) {
        TTavMsg m;
        m.Headers = {"Received: from somewhere " + std::string(marker) + " whatever"};
        EXPECT_TRUE(HasKnownOrigin(m)) << marker;
    }
    TTavMsg upper;
    // The marker search is case-sensitive, so a lower-cased header name is not matched.
    upper.Headers = {"x-originating-ip: [10.0.0.1]"};  // case counts
    EXPECT_FALSE(HasKnownOrigin(upper));

    // A mailer name is found inside a longer header value, so version and language suffixes do not
    // hide it; an empty value matches nothing.
    EXPECT_TRUE(IsSuspiciousMailer("FoxMail 4.0 beta 2 [cn]"));
    EXPECT_TRUE(IsSuspiciousMailer("eGroups Message Poster"));
    EXPECT_TRUE(IsSuspiciousMailer("JPfreeMail"));
    EXPECT_FALSE(IsSuspiciousMailer("Microsoft Outlook Express 6.00"));
    EXPECT_FALSE(IsSuspiciousMailer(""));
}

}  // namespace
}  // namespace orvel
