// The check timer (Timer1), run from the injected clock: the window's event
// loop, or the tests, poll it.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/clock.hpp"

namespace orvel {

class CheckTimer {
  public:
    CheckTimer(Clock& clock, int64_t intervalMs) : clock_(clock), intervalMs_(intervalMs) {}

    bool enabled() const { return enabled_; }
    int64_t intervalMs() const { return intervalMs_; }
    std::chrono::system_clock::time_point due() const { return due_; }

    // Enabling a stopped timer starts a full interval.
    void SetEnabled(bool on);
    // Setting the interval restarts a running timer, as a window timer does.
    void SetInterval(int64_t ms);
    // True when the timer is due; it then starts its next interval.
    bool Fire();

  private:
    Clock& clock_;
    bool enabled_ = false;
    int64_t intervalMs_;
    std::chrono::system_clock::time_point due_{};

    void Restart();
};

}  // namespace orvel
