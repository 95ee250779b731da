// The score and the counters of a record are signed 16-bit, as the stored
// records and the message center expect. Additions saturate at the limits of
// that range instead of wrapping: a message stuffed with spam words must end
// at the top of the scale, never wrap round to a harmless-looking negative
// score. Within the range the sums are those of a plain 16-bit add; only the
// verdict clamps into 0..100.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvel {

inline void Add16(int16_t& acc, int64_t value) {
    constexpr int64_t kLow = std::numeric_limits<int16_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int16_t>::max();
    // A value far outside the range is limited first, so that the sum
    // cannot overflow 64 bits either.
    const int64_t step = std::clamp<int64_t>(value, kLow - kHigh, kHigh - kLow);
    acc = static_cast<int16_t>(std::clamp<int64_t>(acc + step, kLow, kHigh));
}

}  // namespace orvel
