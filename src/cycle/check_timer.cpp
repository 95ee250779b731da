/*
 * Keeps a due time on the injected clock; each new interval sets it one full interval from now.
 */
#include "cycle/check_timer.hpp"

namespace orvel {

void CheckTimer::Restart() { due_ = clock_.Now() + std::chrono::milliseconds(intervalMs_); }

void CheckTimer::SetEnabled(bool on) {
    if (on && !enabled_) Restart();
    enabled_ = on;
}

void CheckTimer::SetInterval(int64_t ms) {
    intervalMs_ = ms;
    if (enabled_) Restart();
}

void CheckTimer::SetPaused(bool on) {
    // Only a real resume restarts; unpausing a disabled timer leaves the due time for SetEnabled
    // to set.
    if (!on && paused_ && enabled_) Restart();
    paused_ = on;
}

bool CheckTimer::Fire() {
    if (!running() || clock_.Now() < due_) return false;
    Restart();
    return true;
}

}  // namespace orvel
