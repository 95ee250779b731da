/*
 * Turns Now() into local broken-down time, so a MockClock drives it too.
 */
#include "platform/clock.hpp"

namespace orvel {

std::tm Clock::LocalNow() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(Now());
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

}  // namespace orvel
