// Lets pending user actions run while the core waits on the network.
//
// Everything runs on one thread. While a socket call waits, the core calls
// ProcessEvents() so that "Skip One", "Cancel All" and "Abort Download"
// clicks are handled mid-transfer. orvel pumps the Qt event loop; the command
// line and the tests use NullEventPump or a pump that runs scripted actions.
#pragma once

#include <functional>

namespace orvel {

class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual void ProcessEvents() = 0;
};

class NullEventPump : public EventPump {
  public:
    void ProcessEvents() override {}
};

// Calls a function on every pump: tests use it to click "Abort" mid-transfer.
class CallbackEventPump : public EventPump {
  public:
    explicit CallbackEventPump(std::function<void()> f) : f_(std::move(f)) {}
    void ProcessEvents() override {
        if (f_) f_();
    }

  private:
    std::function<void()> f_;
};

}  // namespace orvel
