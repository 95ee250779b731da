#include "analysis/message_file.hpp"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FetchLikeTop, CutsTheBodyAndCountsEveryLineEndAsCrLf) {
    struct Case {
        std::string text;
        std::size_t body_lines;
        StringList lines;
        int64_t size;
    };
    const Case cases[] = {
        {"A: 1\r\n\r\nb1\r\nb2\r\n", 1, {"A: 1", "", "b1"}, 16},
        {"A: 1\n\nb1\nb2\n", 1, {"A: 1", "", "b1"}, 16},  // LF counted as CR LF
        {"A: 1\r\rb1\rb2\r", 5, {"A: 1", "", "b1", "b2"}, 16},
        {"A: 1\n\nb1\nb2", 0, {"A: 1", ""}, 14},    // no final line break: no CR LF for it
        {"A: 1\nB: 2\n", 4, {"A: 1", "B: 2"}, 12},  // no body at all
        {"", 4, {}, 0},
    };
    for (const auto& c : cases) {
        const FetchedMessage f = FetchLikeTop(c.text, c.body_lines);
        EXPECT_EQ(f.lines, c.lines) << c.text;
        EXPECT_EQ(f.size, c.size) << c.text;
    }
}

TEST(FetchLikeTop, LinesByLevel) {
    EXPECT_EQ(TopLinesForLevel(SurveillanceLevel::High), 128u);
    EXPECT_EQ(TopLinesForLevel(SurveillanceLevel::Medium), 32u);
    EXPECT_EQ(TopLinesForLevel(SurveillanceLevel::Low), 4u);
}

}  // namespace
}  // namespace orvel
