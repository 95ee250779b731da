// orvel's look for a newer release at start: silent on every failure; when
// the server's signed release is newer, the user is asked and the vendor's
// site opens on Yes.
#pragma once

#include <functional>

namespace orvel {
class Session;
}

namespace orvel::gui {

std::function<void()> StartUpUpdateCheck(Session& session);

}  // namespace orvel::gui
