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

    // Enabled: the cycle lets the timer run (it stops it while an account is
    // visited or a deletion runs). Paused: the user stopped it ("Stop
    // Timer"); the cycle's own enabling does not end a pause.
    bool enabled() const { return enabled_; }
    bool paused() const { return paused_; }
    // Whether the timer counts towards a check now.
    bool running() const { return enabled_ && !paused_; }
    int64_t intervalMs() const { return intervalMs_; }
    std::chrono::system_clock::time_point due() const { return due_; }

    // Enabling a stopped timer starts a full interval.
    void SetEnabled(bool on);
    // Setting the interval restarts a running timer, as a window timer does.
    void SetInterval(int64_t ms);
    // Resuming starts a full interval when the timer is enabled.
    void SetPaused(bool on);
    // True when the timer is running and due; it then starts its next interval.
    bool Fire();

  private:
    Clock& clock_;
    bool enabled_ = false;
    bool paused_ = false;
    int64_t intervalMs_;
    std::chrono::system_clock::time_point due_{};

    void Restart();
};

}  // namespace orvel
