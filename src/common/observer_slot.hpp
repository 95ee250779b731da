// The one observer a core model reports its changes to: the view bound to
// it, or a recording observer in the tests. Every model of the core keeps
// its observer this way, so a view binds to any of them alike.
//
// The observer is not owned: whoever sets it clears it (with null) before it
// goes. A copy of a model is a new model that nobody observes yet. A second
// observer is refused loudly: taking the slot over would leave the first
// view silently stale.
#pragma once

#include <stdexcept>

namespace orvel {

template <class Observer>
class ObserverSlot {
  public:
    ObserverSlot() = default;
    ObserverSlot(const ObserverSlot&) {}
    // An assigned model keeps the observer bound to it.
    ObserverSlot& operator=(const ObserverSlot&) { return *this; }

    void Set(Observer* observer) {
        if (observer && observer_ && observer != observer_)
            throw std::logic_error("a model already has its observer");
        observer_ = observer;
    }
    Observer* Get() const { return observer_; }

    // Calls `notice` with the observer, when there is one.
    template <class Notice>
    void Notify(Notice&& notice) const {
        if (observer_) notice(*observer_);
    }

  private:
    Observer* observer_ = nullptr;
};

}  // namespace orvel
