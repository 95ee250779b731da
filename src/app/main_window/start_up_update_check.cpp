/*
 * Packages the start-up release check as a deferred callable: nothing runs until the returned
 * function is called, and each call builds its own HTTP client on the session's event pump and
 * reads the update settings afresh.
 */
#include "app/main_window/start_up_update_check.hpp"

#include "app/bridge/qt_desktop_services.hpp"
#include "session/session.hpp"
#include "update/http_client.hpp"
#include "update/update_check.hpp"
#include "update/update_settings.hpp"

namespace orvel::gui {

std::function<void()> StartUpUpdateCheck(Session& session) {
    // The session is captured by reference, so it must outlive every call of the returned
    // function.
    return [&session] {
        update::HttpClient http({}, session.services().pump);
        const update::UpdateSettings settings = update::ReadUpdateSettings(session.store());
        if (update::OfferNewerRelease(http, settings, session.paths().appPath,
                                      session.services().prompt))
            QtDesktopServices().OpenUrl(update::kVendorSite);
    };
}

}  // namespace orvel::gui
