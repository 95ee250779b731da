#include "config/password.hpp"

#include <gtest/gtest.h>

#include <random>

namespace orvel::config {
namespace {

TEST(Password, EveryLengthAndByteComesBack) {
    std::mt19937 rng(7);
    for (std::size_t len = 0; len <= 200; ++len) {
        // Each byte value at each position, over several passwords of this length.
        for (int round = 0; round < 4; ++round) {
            std::string p(len, '\0');
            for (std::size_t i = 0; i < len; ++i)
                p[i] = static_cast<char>((i * 37 + round * 64 + rng()) & 0xFF);
            const std::string s = ScramblePassword(p);
            EXPECT_EQ(s.size(), len);
            ASSERT_EQ(UnscramblePassword(s), p) << "length " << len;
        }
    }
    for (int c = 0; c < 256; ++c) {
        for (std::size_t len : {1u, 2u, 3u, 128u}) {
            const std::string p(len, static_cast<char>(c));
            ASSERT_EQ(UnscramblePassword(ScramblePassword(p)), p) << c << " x" << len;
        }
    }
}

TEST(Password, NotStoredAsTyped) {
    for (const char* p : {"x", "secret", "My_password, please fill in!"})
        EXPECT_NE(ScramblePassword(p), p);
    EXPECT_EQ(ScramblePassword(""), "");
}

TEST(Password, ShiftsPerCharacterAsStoredByTheWizard) {
    // One shift for every middle character, fixed by the length: equal middle
    // characters scramble alike, and a different length shifts differently.
    const std::string s = ScramblePassword("aXXXXb");
    EXPECT_EQ(s[1], s[2]);
    EXPECT_EQ(s[2], s[4]);
    EXPECT_NE(ScramblePassword("aXXXXXb")[1], s[1]);
    // The last character depends on the first scrambled one.
    EXPECT_NE(ScramblePassword("ab")[1], ScramblePassword("cb")[1]);
    EXPECT_EQ(ScramblePassword("ab")[0], ScramblePassword("ac")[0]);
}

}  // namespace
}  // namespace orvel::config
