// What the check cycle and the message center ask of the viewer, without
// knowing how it shows a message: empty it before the lists change under
// it, and show the first message of a check that has just ended.
#pragma once

namespace orvel {

class ViewerPort {
  public:
    virtual ~ViewerPort() = default;
    virtual void Clear() = 0;    // ViderViewer
    virtual void ToFirst() = 0;  // the first message of the check shown
    virtual bool ShowsMessage() const = 0;
};

}  // namespace orvel
