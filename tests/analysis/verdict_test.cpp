/*
 * Checks ScoreVerdict: a message from PlainMessage gets a preset score and seeded Reason, and
 * per-case override, protected and address-book lists are compiled into an Env. The tests then
 * compare the final percentage, the filtered flag, the deletion and bounce marks, and the end of
 * Reason. Helper cases cover VerdictComment for each display setting, ShortDate and the
 * half-to-even LinesTenth that the picture rule divides lines by.
 */
#include "analysis/verdict.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace orvel {
namespace {

using test::Env;
using test::PlainMessage;

// reason_end is only a suffix of Reason. The name also decides whether the address book is passed
// to ScoreVerdict.
struct VerdictCase {
    const char* name;
    int16_t percentage;
    std::function<void(TTavMsg&, Env&)> setup;
    int16_t final_percentage;
    bool filtered;
    std::string reason_end;
};

TEST(Verdict, ListsAndOverrides) {
    // The second entry matches the sender of the plain message, as the address-book case's
    // expected reason shows.
    const StringList book = {"nobody@else.example", "ann@friends.example"};
    const VerdictCase cases[] = {
        {"35 and nothing else", 35, [](TTavMsg&, Env&) {}, 35, false, "<"},
        {"29 stays filtered", 29, [](TTavMsg&, Env&) {}, 29, true, "<"},
        {"override-forbid on the sender", 45, [](TTavMsg&, Env& e) { e.overbid = {"ann@friends"}; },
         100, false, "-[OVERBID: ann@friends]"},
        {"override-protect on the subject", 80, [](TTavMsg&, Env& e) { e.overtect = {"walk on"}; },
         9, true, "+[OVERTECT: walk on]"},
        {"override-protect at 100", 100, [](TTavMsg&, Env& e) { e.overtect = {"FRIDAY"}; }, 29,
         true, "+[OVERTECT: FRIDAY]"},
        {"override-forbid in the body text", 0, [](TTavMsg&, Env& e) { e.overbid = {"the lake"}; },
         71, false, "-[OVERBID: the lake]"},
        // Both override lists match: the protect list picks the list, the
        // score still decides at the end.
        {"both overrides", 10,
         [](TTavMsg&, Env& e) {
             e.overbid = {"lake"};
             e.overtect = {"station"};
         },
         10, true, "-[OVERBID: lake]+[OVERTECT: station]"},
        {"both overrides, high score", 100,
         [](TTavMsg&, Env& e) {
             e.overbid = {"lake"};
             e.overtect = {"station"};
         },
         100, false, "+[OVERTECT: station]"},
        {"address book", 50, [](TTavMsg&, Env&) {}, 0, true, "+[ADD.BOOK: ann@friends.example]"},
        {"address books not loaded", 50,
         [](TTavMsg&, Env& e) { e.settings.use_address_books = false; }, 50, false, "<"},
        {"protected entry", 60, [](TTavMsg&, Env& e) { e.protected_list = {"@friends.example"}; },
         9, true, "+{Protected: @friends.example}"},
        {"empty override entries never match", 20,
         [](TTavMsg&, Env& e) {
             e.overbid = {""};
             e.overtect = {""};
             e.protected_list = {""};
         },
         20, true, "<"},
        {"topic counters join the score", 90, [](TTavMsg& m, Env&) { m.Cptegeneral = 50; }, 100,
         false, "<"},
        {"clamped before the links count", 90,
         [](TTavMsg& m, Env&) {
             // 90 plus the topic sum of 50 is 140, clamped to 100; 15 links then take 69 off,
             // leaving 31.
             m.Cptegeneral = 50;
             for (int i = 0; i < 15; ++i)
                 m.HTMLlinks.Add("www.site" + std::string(1, char('a' + i)));
             m.NbLegitlinks = 15;
         },
         31, false, "<"},
        {"negative score clamps to 0", -80, [](TTavMsg&, Env&) {}, 0, true, "<"},
    };
    for (const auto& c : cases) {
        Env env;
        auto m = PlainMessage();
        // Reason starts as "<", so an expected end of "<" means the verdict appended nothing.
        m->Reason = "<";
        m->Percentage = c.percentage;
        // Chosen by name: "address books not loaded" gets the book too, but has use_address_books
        // off, so it must not match.
        const bool with_book = std::string(c.name).find("address book") != std::string::npos;
        c.setup(*m, env);
        env.Compile();
        const auto out =
            ScoreVerdict(*m, env.Context(), with_book ? StringList(book) : StringList{});
        EXPECT_EQ(m->Percentage, c.final_percentage) << c.name;
        EXPECT_EQ(out.filtered, c.filtered) << c.name;
        // WhichListView must agree with the filtered flag, and CheckforDeletion holds exactly when
        // the final score is above 49.
        EXPECT_EQ(m->WhichListView, c.filtered) << c.name;
        EXPECT_EQ(m->CheckforDeletion, c.final_percentage > 49) << c.name;
        EXPECT_TRUE(m->Reason.ends_with(c.reason_end)) << c.name << ": " << m->Reason;
    }
}

TEST(Verdict, LinksAndPictures) {
    struct Case {
        std::size_t text_lines;
        int16_t pictures, legit;
        int links;
        int16_t percentage;
        std::string reason;
    };
    const Case cases[] = {
        // 20 pictures over 10 lines: more than 1, and fewer than 40 other links.
        {10, 20, 3, 3, 99, "<+PicLnks+MktPack"},
        {10, 1, 2, 2, 0, "<"},           // 1 picture is not more than 10/10
        {15, 2, 4, 4, 0, "<"},           // 15/10 rounds to 2 (half to even)
        {25, 3, 6, 6, 66, "<+PicLnks"},  // 25/10 rounds to 2
        {10, 0, 0, 15, 0, "<"},          // 15 links: 69 off
        {10, 0, 0, 14, 0, "<"},
        {10, 0, 0, 7, 0, "<"},
    };
    for (const auto& c : cases) {
        Env env;
        env.Compile();
        auto m = PlainMessage();
        m->Reason = "<";
        m->Percentage = 0;
        m->Text = StringList(c.text_lines, "line");
        m->NbPictures = c.pictures;
        m->NbLegitlinks = c.legit;
        // Multiplying by 37 gives each link a distinct name.
        for (int i = 0; i < c.links; ++i) m->HTMLlinks.Add("www.l" + std::to_string(i * 37) + "x");
        ScoreVerdict(*m, env.Context());
        EXPECT_EQ(m->Reason, c.reason) << c.text_lines << "/" << c.pictures;
        EXPECT_EQ(m->Percentage, c.percentage) << c.text_lines << "/" << c.pictures;
    }
}

TEST(Verdict, LinkCountsLowerTheScore) {
    struct Case {
        int links;
        int16_t expected;
    };
    // From 8 to 14 links, 51 comes off; at 15, 69 comes off; 7 links take nothing.
    const Case cases[] = {{15, 100 - 69}, {14, 100 - 51}, {8, 100 - 51}, {7, 100}};
    for (const auto& c : cases) {
        Env env;
        env.Compile();
        auto m = PlainMessage();
        m->Reason = "<";
        m->Percentage = 100;
        m->NbLegitlinks = static_cast<int16_t>(c.links);
        for (int i = 0; i < c.links; ++i)
            m->HTMLlinks.Add("www.site" + std::string(1, char('a' + i)));
        ScoreVerdict(*m, env.Context());
        EXPECT_EQ(m->Percentage, c.expected) << c.links;
    }
}

TEST(Verdict, CommentByDisplaySetting) {
    TTavMsg m;
    m.Reason = "<-Phony subj.";
    m.Percentage = 42;
    // Setting 0 shows only the score, 1 only the reason closed with ">", 2 both joined by "-", and
    // an unknown value such as 7 gives nothing.
    EXPECT_EQ(VerdictComment(m, 0), "{42%}");
    EXPECT_EQ(VerdictComment(m, 1), "<-Phony subj.>");
    EXPECT_EQ(VerdictComment(m, 2), "{42%}-<-Phony subj.>");
    EXPECT_EQ(VerdictComment(m, 7), "");
}

TEST(Verdict, OverweightMessagesAreMarkedForBouncing) {
    struct Case {
        bool ticked;
        int32_t size;
        int limit;
        bool bounce;
    };
    // A bounce needs the box ticked and a size strictly above limit × 1024 bytes. A bouncing
    // message takes the template's name and both of its lines.
    const Case cases[] = {
        {true, 300 * 1024, 250, true},
        {true, 250 * 1024, 250, false},  // at the limit is not above it
        {false, 300 * 1024, 250, false},
        {true, 1024, 0, true},  // a limit of 0: every message weighs more
    };
    for (const auto& c : cases) {
        Env env;
        env.settings.bounce_all_heavy = c.ticked;
        env.settings.max_heavy_size_kb = c.limit;
        env.settings.heavy_template_name = "Too heavy";
        env.settings.heavy_template_lines = {"Your message was too large.", "$MSG$"};
        env.Compile();
        auto m = PlainMessage();
        m->Reason = "<";
        m->Size = c.size;
        ScoreVerdict(*m, env.Context());
        EXPECT_EQ(m->Checkforbounce, c.bounce) << c.size;
        EXPECT_EQ(m->Bouncecategory, c.bounce ? "Too heavy" : "");
        EXPECT_EQ(m->Bouncelines.size(), c.bounce ? 2u : 0u);
    }
}

TEST(Verdict, ShortDate) {
    struct Case {
        std::string date, short_date;
    };
    // The cases agree with taking the text after the first comma (or all of it without one) and
    // cutting it before its fourth blank. Shorter dates come back whole.
    const Case cases[] = {
        {"Tue, 13 Aug 2002 10:00:00 +0100", " 13 Aug 2002"},
        {"13 Aug 2002 10:00:00 +0100", "13 Aug 2002 10:00:00"},
        {"13 Aug 2002", "13 Aug 2002"},
        {"", ""},
        {"Yesterday", "Yesterday"},
        {"Tue,  13 Aug 2002", "  13 Aug"},  // every blank counts
    };
    for (const auto& c : cases) EXPECT_EQ(ShortDate(c.date), c.short_date) << c.date;
}

TEST(Verdict, LinesTenthRoundsHalfToEven) {
    // For example, 5 lines give a tenth of 0.5, rounded to 0, while 129 lines give 12.9, rounded
    // to 13.
    const std::pair<std::size_t, int> cases[] = {{0, 0},  {4, 0},  {5, 0},  {6, 1},   {14, 1},
                                                 {15, 2}, {25, 2}, {35, 4}, {129, 13}};
    for (auto [lines, tenth] : cases) EXPECT_EQ(LinesTenth(lines), tenth) << lines;
}

}  // namespace
}  // namespace orvel
