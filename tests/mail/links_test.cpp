#include "mail/links.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "mail/tav_msg.hpp"

namespace orvel {
namespace {

TEST(NormalizeLink, KeepsLettersAndSixPunctuationMarks) {
    EXPECT_EQ(NormalizeLink("www.Shop-24.com/Page7.html?id=123&x=%20#top\r"),
              "www.shop.com/page.html?idxtop");
    EXPECT_EQ(NormalizeLink("mailto:Remove_Me@List.ORG"), "mailto:remove_me@list.org");
    EXPECT_EQ(NormalizeLink("\xE9t\xE9"), "t");
}

TEST(IsUnsubscribeLink, Table) {
    const struct {
        const char* link;
        bool unsub;
    } cases[] = {
        {"www.x.com/unsubscribe", true}, {"www.x.com/changesub", true},
        {"www.x.com/optout.cgi", true},  {"www.x.com/subchange", true},
        {"www.rem.x.com", true},         {"mailto:remove.me@x.com", true},
        {"www.x.com/remove", false},     {"www.x.com/offer", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUnsubscribeLink(c.link), c.unsub) << c.link;
}

struct Counts {
    int total, legit, pictures;
    StringList links, unsub;
};

Counts Scan(const std::string& text) {
    TTavMsg m;
    CollectLinks(m, text);
    return {m.NbTotalLinks, m.NbLegitlinks, m.NbPictures, m.HTMLlinks.Lines(),
            m.Unsubstrings.Lines()};
}

TEST(CollectLinks, Table) {
    const struct {
        const char* text;
        Counts want;
    } cases[] = {
        {"see www.a.com/logo.gif and www.a.com/page", {2, 1, 1, {"www.a.com/page"}, {}}},
        {"(www.paren.com) and <www.angle.com>", {2, 2, 0, {"www.angle.com", "www.paren.com"}, {}}},
        {"at the end www.eol.com/x\r", {1, 1, 0, {"www.eol.com/x"}, {}}},
        {"href=\"http://www.Shop.com/Unsub1.html?e=5\"",
         {1, 1, 0, {"www.shop.com/unsub.html?e"}, {"www.shop.com/unsub.html?e"}}},
        {"www.s.com/style.css www.s.com/i.PNG www.s.com/f.ico www.s.com/p.jpg", {4, 0, 4, {}, {}}},
        {"www.dup.com www.DUP.com", {2, 2, 0, {"www.dup.com"}, {}}},
        {"write to mailto:Remove.me@x.com today",
         {0, 0, 0, {"mailto:remove.me@x.com"}, {"mailto:remove.me@x.com"}}},
        {"mailto:", {0, 0, 0, {"mailto:"}, {}}},
        {"mailto:a@b.c\rmore text", {0, 0, 0, {"mailto:a@b.c"}, {}}},
        {"no links here", {0, 0, 0, {}, {}}},
    };
    for (const auto& c : cases) {
        const Counts got = Scan(c.text);
        EXPECT_EQ(got.total, c.want.total) << c.text;
        EXPECT_EQ(got.legit, c.want.legit) << c.text;
        EXPECT_EQ(got.pictures, c.want.pictures) << c.text;
        EXPECT_EQ(got.links, c.want.links) << c.text;
        EXPECT_EQ(got.unsub, c.want.unsub) << c.text;
    }
}

TEST(CollectLinks, EveryScanCountsAgainButListsHoldOnce) {
    TTavMsg m;
    CollectLinks(m, "www.twice.com");
    CollectLinks(m, "www.twice.com");
    EXPECT_EQ(m.NbTotalLinks, 2);
    EXPECT_EQ(m.NbLegitlinks, 2);
    EXPECT_EQ(m.HTMLlinks.Count(), 1u);
}

TEST(CollectLinks, ListsEndAsIfEachLinkWereAddedInTurn) {
    TTavMsg m;
    m.HTMLlinks.Add("WWW.B.COM");  // already there: its spelling stays
    m.Unsubstrings.Add("<mailto:leave@x.y>");
    CollectLinks(m, "www.c.com www.b.com www.a.com/unsub www.c.com mailto:z@q.r");
    EXPECT_EQ(m.HTMLlinks.Lines(),
              (StringList{"mailto:z@q.r", "www.a.com/unsub", "WWW.B.COM", "www.c.com"}));
    EXPECT_EQ(m.Unsubstrings.Lines(), (StringList{"<mailto:leave@x.y>", "www.a.com/unsub"}));

    // Many scans into one record agree with one list filled entry by entry.
    TTavMsg scanned;
    LinkScan scan(scanned);
    SortedStringList expected;
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string link = "www.";
        for (uint32_t v = seed >> 8, k = 0; k < 3; ++k, v /= 7)
            link += static_cast<char>('a' + v % 7);
        expected.Add(link);
        scan.Scan("<a href=\"http://" + link + "\">");
    }
    scan.Finish();
    EXPECT_EQ(scanned.HTMLlinks.Lines(), expected.Lines());
    EXPECT_EQ(scanned.NbTotalLinks, 3000);
}

// Each link keeps what the message wrote beside its normalised form, and
// only the written text is offered for opening.
TEST(CollectLinks, KeepsTheWrittenLinkBesideTheNormalisedOne) {
    const struct {
        const char* text;
        const char* normalized;
        const char* written;
    } cases[] = {
        {"href=\"http://www.Shop.com/Unsub1.html?e=5&id=77\">", "www.shop.com/unsub.html?eid",
         "http://www.Shop.com/Unsub1.html?e=5&id=77"},
        {"HTTPS://www.x.com/optout?u=9-8", "www.x.com/optout?u", "HTTPS://www.x.com/optout?u=9-8"},
        {"see www.shop-24.com/a%20b.", "www.shop.com/ab.", "www.shop-24.com/a%20b"},
        {"www.eol.com/x1\r\nnext", "www.eol.com/x", "www.eol.com/x1"},
        {"www.tag.com/p2<br>more", "www.tag.com/pbr", "www.tag.com/p2"},
        {"<a href=\"mailto:Remove-1@x.com\">Unsubscribe</a>", "mailto:remove@x.comunsubscribe/a",
         "mailto:Remove-1@x.com"},
        {"mailto:", "mailto:", "mailto:"},
        {"write to www.", "www.", "www."},
    };
    for (const auto& c : cases) {
        TTavMsg m;
        CollectLinks(m, c.text);
        ASSERT_EQ(m.HTMLlinks.Lines(), StringList{c.normalized}) << c.text;
        EXPECT_EQ(WrittenHtmlLinks(m), StringList{c.written}) << c.text;
        if (IsUnsubscribeLink(c.normalized)) {
            EXPECT_EQ(WrittenUnsubscribeLinks(m), StringList{c.written}) << c.text;
        }
    }
}

TEST(CollectLinks, FirstWrittenTextStaysAsTheFirstEntryDoes) {
    TTavMsg m;
    // Both normalise to "www.a.com/unsub?id"; the list keeps one entry, and
    // its written text is the one seen first, over scans and within one.
    CollectLinks(m, "www.a.com/unsub?id=1 www.A.com/unsub?id=2");
    CollectLinks(m, "www.a.com/unsub?id=3");
    EXPECT_EQ(m.HTMLlinks.Count(), 1u);
    EXPECT_EQ(WrittenHtmlLinks(m), StringList{"www.a.com/unsub?id=1"});
    EXPECT_EQ(WrittenUnsubscribeLinks(m), StringList{"www.a.com/unsub?id=1"});
}

TEST(CollectLinks, HeaderUnsubscribeValuesAreTheirOwnWrittenText) {
    TTavMsg m;
    m.SetRawMail(
        StringList{"From: a@b.c", "X-List-Unsubscribe: <http://l.example/u?id=4>", "", "text"});
    CollectLinks(m, "Leave: www.l.example/unsub?id=5");
    EXPECT_EQ(WrittenUnsubscribeLinks(m),
              (StringList{"<http://l.example/u?id=4>", "www.l.example/unsub?id=5"}));
    EXPECT_EQ(m.Unsubstrings.Lines(),
              (StringList{"<http://l.example/u?id=4>", "www.l.example/unsub?id"}));
    // An entry put in without a written text has nothing to open.
    m.HTMLlinks.Add("www.typed.example");
    EXPECT_EQ(m.HTMLlinksWritten.Find("www.typed.example"), nullptr);
}

TEST(UrlToOpen, Table) {
    const struct {
        const char* written;
        std::optional<std::string> url;
    } cases[] = {
        {"http://www.x.com/u?id=1", "http://www.x.com/u?id=1"},
        {"HTTPS://www.x.com/u", "HTTPS://www.x.com/u"},
        {"www.x.com/u?id=1", "http://www.x.com/u?id=1"},
        {"mailto:leave@x.com?subject=remove", "mailto:leave@x.com?subject=remove"},
        {" <http://l.example/u?id=4> ", "http://l.example/u?id=4"},
        {"mailto:", std::nullopt},
        {"www.", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"http://x.com/a b", std::nullopt},
        {"http://x.com/\001a", std::nullopt},
        {"<http://a.example/u>, <mailto:b@c.d>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlToOpen(c.written), c.url) << c.written;
}

TEST(CollectLinks, CountersStopAtTheirLimit) {
    std::string many;
    for (int i = 0; i < 33000; ++i) many += "www.a ";
    TTavMsg m;
    CollectLinks(m, many);
    EXPECT_EQ(m.NbTotalLinks, 32767);
    EXPECT_EQ(m.NbLegitlinks, 32767);
}

}  // namespace
}  // namespace orvel
