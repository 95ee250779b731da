// The viewer until the "View Message" page shows messages: it never shows one.
#pragma once

#include "cycle/viewer_port.hpp"

namespace orvel::gui {

class PlaceholderViewer : public ViewerPort {
  public:
    void Clear() override {}
    void ToFirst() override {}
    bool ShowsMessage() const override { return false; }
};

}  // namespace orvel::gui
