// The event pump of orvel: while the core waits on a socket it lets Qt
// handle what is pending, so "Skip One", "Cancel All" and "Abort Download"
// are clicked mid-transfer. Re-entry is the core's to guard (its busy mark).
#pragma once

#include <QCoreApplication>

#include "platform/event_pump.hpp"

namespace orvel::gui {

class QtEventPump : public EventPump {
  public:
    void ProcessEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
};

}  // namespace orvel::gui
