#include "mail/score16.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace orvel {
namespace {

TEST(Add16, SaturatesAtBothLimits) {
    constexpr int64_t kMaxStep = std::numeric_limits<int64_t>::max();
    const struct {
        int16_t acc;
        int64_t value;
        int16_t result;
    } cases[] = {
        {32766, 1, 32767},          {32767, 1, 32767},       {32767, 0, 32767},
        {32767, -1, 32766},         {32700, 90, 32767},      {30000, 30000, 32767},
        {100, 40000, 32767},        {0, 65536, 32767},  // a plain 16-bit add would leave 0
        {0, kMaxStep, 32767},       {-32768, 65535, 32767},  {-32767, -1, -32768},
        {-32768, -1, -32768},       {-32768, 0, -32768},     {-32768, 1, -32767},
        {-32760, -71, -32768},      {-100, -40000, -32768},  {0, -65536, -32768},
        {0, -kMaxStep - 1, -32768}, {32767, -65535, -32768},
    };
    for (const auto& c : cases) {
        int16_t acc = c.acc;
        Add16(acc, c.value);
        EXPECT_EQ(acc, c.result) << c.acc << " + " << c.value;
    }
}

// Inside the range nothing changes: the sum is that of a plain 16-bit add.
TEST(Add16, WithinTheRangeLikeAPlainAdd) {
    for (int32_t acc = -32768; acc <= 32767; acc += 97) {
        for (int32_t value : {-32768, -1000, -71, -1, 0, 1, 33, 90, 270, 1000, 32767}) {
            const int32_t sum = acc + value;
            if (sum < -32768 || sum > 32767) continue;
            int16_t got = static_cast<int16_t>(acc);
            Add16(got, value);
            ASSERT_EQ(got, sum) << acc << " + " << value;
        }
    }
}

}  // namespace
}  // namespace orvel
