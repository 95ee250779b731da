// The score and the counters are signed 16-bit, as the stored records and
// the message center expect: additions wrap instead of saturating, exactly as
// a 16-bit add would, and only the verdict clamps.
#pragma once

#include <cstdint>

namespace orvel {

inline void Add16(int16_t& acc, int64_t value) {
    acc = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint16_t>(acc) + static_cast<uint16_t>(value)));
}

}  // namespace orvel
