// The message viewer ("View Message") as the check cycle drives it: emptied
// when the lists go, turned to the first message when an account brings some,
// and asked whether it shows one.
#pragma once

namespace orvel {

class ViewerPort {
  public:
    virtual ~ViewerPort() = default;
    virtual void Clear() = 0;
    virtual void ToFirst() = 0;
    // True when a message is on show (its From label is not the placeholder).
    virtual bool ShowsMessage() const = 0;
};

}  // namespace orvel
