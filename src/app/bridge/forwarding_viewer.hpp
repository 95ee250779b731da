// The viewer port the check cycle is built with. The cycle needs its
// viewer before it exists, and the viewer (ViewerModel) needs the cycle's
// message center: the window hands the cycle this port, then binds the
// viewer to it once the cycle is there. Until then it shows no message.
#pragma once

#include "cycle/viewer_port.hpp"

namespace orvel::gui {

class ForwardingViewer : public ViewerPort {
  public:
    // `target` outlives the binding; null unbinds.
    void Bind(ViewerPort* target) { target_ = target; }

    void Clear() override {
        if (target_) target_->Clear();
    }
    void ToFirst() override {
        if (target_) target_->ToFirst();
    }
    bool ShowsMessage() const override { return target_ && target_->ShowsMessage(); }

  private:
    ViewerPort* target_ = nullptr;
};

}  // namespace orvel::gui
