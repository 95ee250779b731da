// Time as the core sees it: injected, so dates and timers are testable.
#pragma once

#include <chrono>
#include <ctime>

namespace orvel {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
    // Broken-down local time of Now().
    std::tm LocalNow() const;
};

class SystemClock : public Clock {
  public:
    std::chrono::system_clock::time_point Now() const override {
        return std::chrono::system_clock::now();
    }
};

// A clock that stands still until the test moves it.
class MockClock : public Clock {
  public:
    explicit MockClock(std::chrono::system_clock::time_point t = {}) : now_(t) {}
    std::chrono::system_clock::time_point Now() const override { return now_; }
    void Set(std::chrono::system_clock::time_point t) { now_ = t; }
    void Advance(std::chrono::milliseconds d) { now_ += d; }

  private:
    std::chrono::system_clock::time_point now_;
};

}  // namespace orvel
