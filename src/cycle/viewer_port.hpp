// The message viewer ("View Message") as the check cycle and the message
// center drive it, without knowing how it shows a message: emptied before
// the lists change under it, turned to the first message when an account
// brings some, and asked whether it shows one.
#pragma once

namespace orvel {

class ViewerPort {
  public:
    virtual ~ViewerPort() = default;
    virtual void Clear() = 0;    // ViderViewer
    virtual void ToFirst() = 0;  // the first message of the check shown
    // True when a message is on show (its From label is not the placeholder).
    virtual bool ShowsMessage() const = 0;
};

}  // namespace orvel
