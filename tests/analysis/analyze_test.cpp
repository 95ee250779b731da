// Every mark of the analysis, each fired by a small change to a harmless
// message, with the exact reason string and score it must leave.
#include "analysis/analyze.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "analysis/attachment_checks.hpp"
#include "fixtures.hpp"

namespace orvel {
namespace {

using test::Env;
using test::PlainMessage;

// Option labels as ticked_options holds them; kSuspicious, kPostmaster, kMyself and kSelfSubject
// raise their mark from 33 to 50 below, while kNonLatin turns the illegible checks on at all.
const char* const kSuspicious = "Please mark suspicious e-mail for deletion";
const char* const kNonLatin = "I can't read non-Latin characters";
const char* const kPostmaster = "I don't receive email from my postmaster";
const char* const kMyself = "I don't send email to myself";
const char* const kSelfSubject = "I don't allow my email address in any email subject";

void AddAttachment(TTavMsg& m, const std::string& name, const std::string& body) {
    m.Attachments.Add(name).Body = body;
}

std::string Addresses(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        // Distinct first letters: no harvest order.
        const std::string a = std::string(1, char('a' + i)) + "name@x.org";
        out += "\"" + a + "\" <" + a + ">";
    }
    return out;
}

// setup edits the message and the environment before Compile runs, so setting changes take effect
// in the analysis.
struct MarkCase {
    const char* name;
    std::function<void(TTavMsg&, Env&)> setup;
    std::string reason;
    int percentage;
};

// The baseline every case below departs from: the reason holds only its leading "<" and the score
// is zero.
TEST(AnalyzeMessage, APlainMessageGetsNothing) {
    Env env;
    env.Compile();
    auto m = PlainMessage();
    AnalyzeMessage(*m, env.Context());
    EXPECT_EQ(m->Reason, "<");
    EXPECT_EQ(m->Percentage, 0);
}

TEST(AnalyzeMessage, EachMarkFromASmallFixture) {
    const MarkCase cases[] = {
        {"alphabet",
         [](TTavMsg& m, Env& e) {
             e.settings.alphabet_groups[4] = true;
             m.Headers.push_back("Content-Type: text/plain; charset=\"koi8-r\"");
         },
         "<-Alphabet", 50},
        {"bulk precedence", [](TTavMsg& m, Env&) { m.Precedence = "BULK"; }, "<Bulk", 33},
        {"bulk message id", [](TTavMsg& m, Env&) { m.MessageId = "<123.Bulk@x>"; }, "<Bulk", 33},
        {"possible virus", [](TTavMsg& m, Env&) { AddAttachment(m, "readme.exe.txt", "MZ"); },
         "<-Poss. Virus", 33},
        {"empty body", [](TTavMsg& m, Env&) { m.Text.clear(); }, "<-Suspicious", 33},
        {"empty body, option ticked",
         [](TTavMsg& m, Env& e) {
             m.Text.clear();
             e.settings.ticked_options = {kSuspicious};
         },
         "<-Suspicious", 50},
        // The inspection runs for the empty body and again for the short one.
        {"empty body, virus sign in an HTML attachment",
         [](TTavMsg& m, Env&) {
             m.Text.clear();
             AddAttachment(m, "page.htm", "<iframe src=cid:EA4DMGBP9p height=0 width=0>");
         },
         "<-Suspicious-Virus Al.-Virus Al.", 33 + 198},
        {"illegible subject",
         [](TTavMsg& m, Env& e) {
             m.Subject = "123456789";
             e.settings.ticked_options = {kNonLatin};
         },
         "<-Illegible subj.", 50},
        {"illegible end of body",
         [](TTavMsg& m, Env& e) {
             m.Text.push_back(std::string(600, '\xC7'));
             e.settings.ticked_options = {kNonLatin};
         },
         "<-Illegible body", 50},
        {"illegible HTML text when there is no text",
         [](TTavMsg& m, Env& e) {
             m.Text.clear();
             m.HTMLtoTEXT = {std::string(500, '?')};
             e.settings.ticked_options = {kNonLatin};
         },
         "<-Suspicious-Illegible body", 83},
        {"option unticked: never illegible",
         [](TTavMsg& m, Env&) {
             m.Subject = "123456789";
             // Without kNonLatin ticked, neither the illegible subject nor 600 bytes outside ASCII
             // leave a mark.
             m.Text.push_back(std::string(600, '\xC7'));
         },
         "<", 0},
        {"harvested recipients",
         [](TTavMsg& m, Env&) { m.CC = "aa1, aa2, aa3, aa4, aa5, aa6, aa7"; }, "<-Alpha. bulk", 50},
        {"own postmaster", [](TTavMsg& m, Env&) { m.From = "postmaster@home.example"; }, "<", 33},
        {"own webmaster, option ticked",
         [](TTavMsg& m, Env& e) {
             m.From = "Webmaster@home.example";
             e.settings.ticked_options = {kPostmaster};
         },
         "<", 50},
        {"from myself", [](TTavMsg& m, Env&) { m.From = test::kAccount; }, "<", 33},
        {"from myself, option ticked",
         [](TTavMsg& m, Env& e) {
             m.From = test::kAccount;
             e.settings.ticked_options = {kMyself};
         },
         "<", 50},
        {"myself with a display name",
         [](TTavMsg& m, Env&) { m.From = std::string("\"Me\" <") + test::kAccount + ">"; }, "<", 0},
        {"own address in the subject",
         [](TTavMsg& m, Env&) { m.Subject = std::string("Hello ") + test::kAccount; },
         "<-Self subj.", 33},
        {"own address in the subject, option ticked",
         [](TTavMsg& m, Env& e) {
             m.Subject = std::string("Hello ") + test::kAccount;
             e.settings.ticked_options = {kSelfSubject};
         },
         "<-Self subj.", 50},
        {"own address in other case", [](TTavMsg& m, Env&) { m.Subject = "ME@HOME.EXAMPLE"; }, "<",
         0},
        {"forbidden words",
         [](TTavMsg& m, Env& e) {
             // Matching ignores case, so "Free" in the subject counts for "free"; the reason lists
             // the words in the reverse of the subject's order.
             e.forbidden = {"free", "sex"};
             m.Subject = "Free sex";
         },
         "<-Forbid. word: -sex-free", 180},
        {"ten copy recipients", [](TTavMsg& m, Env&) { m.CC = Addresses(10); }, "<", 0},
        {"eleven copy recipients", [](TTavMsg& m, Env&) { m.CC = Addresses(11); },
         "<-Too many rec.", 33},
        {"undisclosed", [](TTavMsg& m, Env&) { m.SendTo = "Undisclosed Recipients"; },
         "<-Undiscl. Rec.", 33},
        {"mailing list",
         [](TTavMsg& m, Env&) { m.Text.push_back("You are on our list; to unsubscribe reply."); },
         "<-Prof. List", 33},
        {"newsletter",
         [](TTavMsg& m, Env& e) {
             // The match ignores case, so "WEEKLY DIGEST" finds "Weekly Digest" in RawMail while
             // "lowercase never" finds nothing; the negative score counts in the message's favour.
             e.newsletters = {"lowercase never", "WEEKLY DIGEST"};
             m.RawMail.push_back("The Weekly Digest of nothing");
         },
         "<-News", -33},
        {"phony subject", [](TTavMsg& m, Env&) { m.Subject = "!!!!!!abcd"; }, "<-Phony subj.", 50},
        {"suspicious mailer", [](TTavMsg& m, Env&) { m.XMailer = "FoxMail 3.11 [cn]"; },
         "<Susp. Orig.: FoxMail 3.11 [cn]", 50},
        {"known origin",
         [](TTavMsg& m, Env&) { m.Headers.push_back("X-Originating-IP: [10.1.2.3]"); },
         "<+Origin OK", -19},
        {"newsletter look",
         [](TTavMsg& m, Env&) {
             // Six links give the NLetter? mark without changing the score; the next case shows
             // five are not enough.
             m.Text.push_back(
                 "www.a.org/x www.b.org/x www.c.org/x www.d.org/x www.e.org/x www.f.org/x");
         },
         "<-NLetter?", 0},
        {"five links are no newsletter look",
         [](TTavMsg& m, Env&) {
             m.Text.push_back("www.a.org/x www.b.org/x www.c.org/x www.d.org/x www.e.org/x");
         },
         "<", 0},
        {"referenced spammer",
         [](TTavMsg& m, Env& e) {
             // The reference matches the X-Mailer header although its case differs.
             e.spammers = {"bulk-o-matic"};
             m.Headers.push_back("X-Mailer: Bulk-O-Matic 2.0");
         },
         "<|Ref. spammer|", 50},
        {"large message",
         [](TTavMsg& m, Env&) {
             // One octet above the 100000 of the last case: the origin and mailer headers, which
             // score on their own in earlier cases, leave no mark, and only Large Msg counts.
             m.Size = 100001;
             m.Headers.push_back("X-Originating-IP: [10.1.2.3]");
             m.XMailer = "FoxMail";
         },
         "<+Large Msg", -50},
        {"exactly 100000 octets is not large", [](TTavMsg& m, Env&) { m.Size = 100000; }, "<", 0},
    };
    // Each case gets a fresh Env and message, so no setting or mark carries over into the next
    // case.
    for (const auto& c : cases) {
        Env env;
        auto m = PlainMessage();
        c.setup(*m, env);
        env.Compile();
        AnalyzeMessage(*m, env.Context());
        EXPECT_EQ(m->Reason, c.reason) << c.name;
        EXPECT_EQ(m->Percentage, c.percentage) << c.name;
    }
}

// A message of 250000 octets is scored only as large: the known spammer, origin header, mailer and
// six links add no mark, and the spammer count stays 0.
TEST(AnalyzeMessage, ALargeMessageSkipsTheLastTests) {
    Env env;
    env.spammers = {"spam-king"};
    env.Compile();
    auto m = PlainMessage();
    m->Size = 250000;
    m->Headers.push_back("X-Originating-IP: [10.1.2.3]");
    m->Headers.push_back("Received: from spam-king.example");
    m->XMailer = "eGroups";
    m->Text.push_back("www.a.org/1 www.b.org/2 www.c.org/3 www.d.org/4 www.e.org/5 www.f.org/6");
    AnalyzeMessage(*m, env.Context());
    EXPECT_EQ(m->Reason, "<+Large Msg");
    EXPECT_EQ(m->Percentage, -50);
    EXPECT_EQ(m->CpteSpammers, 0);
}

TEST(AnalyzeMessage, MessageTxtAttachmentStandsInForAnEmptyBody) {
    Env env;
    env.Compile();
    auto m = PlainMessage();
    m->Text.clear();
    // The attachment's text is split at its CRLF line ends into HTMLtoTEXT, as the expectation
    // below shows.
    AddAttachment(*m, "Message.txt", "Visit www.shop.example/offer now\r\nbye\r\n");
    AnalyzeMessage(*m, env.Context());
    EXPECT_EQ(m->HTMLtoTEXT, (StringList{"Visit www.shop.example/offer now", "bye"}));
    EXPECT_TRUE(m->HTMLlinks.Contains("www.shop.example/offer"));
    // Twice by the two inspections, once more by the link step over HTMLtoTEXT.
    EXPECT_EQ(m->NbLegitlinks, 3);
}

TEST(AnalyzeMessage, HtmlAttachmentGivesItsTextAndLinks) {
    Env env;
    env.Compile();
    auto m = PlainMessage();
    m->Text = {"See the attached page."};
    AddAttachment(*m, "offer.html",
                  "<html><body><p>Best &amp; cheapest</p><a href=\"http://www.deal.example/go\">"
                  "here</a></body></html>");
    AnalyzeMessage(*m, env.Context());
    EXPECT_TRUE(m->HTMLlinks.Contains("www.deal.example/go"));
    ASSERT_FALSE(m->HTMLtoTEXT.empty());
    // The &amp; entity must come out decoded as a plain &.
    EXPECT_NE(JoinLines(m->HTMLtoTEXT).find("Best & cheapest"), std::string::npos);
    EXPECT_FALSE(m->VirusAlert);
}

TEST(AnalyzeMessage, DangerousNameOnlyInTheFirstAttachment) {
    struct Case {
        std::vector<std::string> names;
        bool dangerous;
    };
    // Only the first attachment's name counts: a.txt followed by b.exe is not dangerous, and no
    // attachment at all is not either; .PIF in capitals still counts.
    const Case cases[] = {
        {{"photo.exe.jpg"}, true}, {{"x.PIF"}, true},      {{"a.txt", "b.exe"}, false}, {{}, false},
        {{"script.vbs"}, true},    {{"notes.doc"}, false},
    };
    for (const auto& c : cases) {
        TTavMsg m;
        for (const auto& n : c.names) AddAttachment(m, n, "x");
        // The failure message names the first attachment, or nothing when there is none.
        EXPECT_EQ(HasDangerousAttachment(m), c.dangerous) << (c.names.empty() ? "" : c.names[0]);
    }
}

TEST(AnalyzeMessage, BodySearchByLevel) {
    Env env;
    env.forbidden = {"lake"};
    env.settings.ticked_topics = {"Adult/Erotic"};
    env.Dict(Topic::Adult) = {"1walk"};
    env.Compile();
    struct Case {
        SurveillanceLevel level;
        int16_t perso, sex;
        bool forbid_body_mark;
    };
    // High fills both counters with 12 and leaves no forbidden-body mark, Medium leaves the mark
    // with both counters at 0, and Low does neither.
    const Case cases[] = {
        {SurveillanceLevel::High, 12, 12, false},
        {SurveillanceLevel::Medium, 0, 0, true},
        {SurveillanceLevel::Low, 0, 0, false},
    };
    for (const auto& c : cases) {
        auto m = PlainMessage();
        AnalyzeMessage(*m, env.Context());
        // The search runs after the full analysis, on the same message and context, at the case's
        // level.
        RunBodySearch(*m, env.Context(), c.level);
        EXPECT_EQ(m->CptePerso, c.perso);
        EXPECT_EQ(m->CpteSex, c.sex);
        EXPECT_EQ(m->Reason.find("-Forbid. body 1 [0.08]") != std::string::npos, c.forbid_body_mark)
            << m->Reason;
    }
}

TEST(MarkerIndex, FromTheTwoMarks) {
    struct Case {
        bool del, bounce;
        int index;
    };
    // The index works out as (del ? 0 : 1) + (bounce ? 2 : 0), e.g. neither mark gives 1 and
    // bounce alone gives 3.
    const Case cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 2}, {false, true, 3}};
    for (const auto& c : cases) {
        TTavMsg m;
        m.CheckforDeletion = c.del;
        m.Checkforbounce = c.bounce;
        EXPECT_EQ(MarkerIndex(m), c.index);
    }
}

}  // namespace
}  // namespace orvel
