// orvel's look at the update server: once at start, to offer a newer
// release, and on the web-updates page, to list what the server offers.
// Both read the signed version file; downloading is OrvelUp's.
#pragma once

#include <string>

#include "common/text.hpp"
#include "platform/prompt.hpp"
#include "update/http_client.hpp"
#include "update/update_settings.hpp"

namespace orvel::update {

// This program's release as the version file writes one ("150" is 1.5.0).
inline constexpr int kRunningRelease = 150;
inline constexpr char kNewerReleaseQuestion[] =
    "A newer version of Brennix' Orvel is\ravailable from our server. Download it now?";
// Where a newer release is downloaded from by hand.
inline constexpr char kVendorSite[] = "https://brennix.example/orvel/";

// The server's release number as decimal text, or empty when the lookup
// failed in any way (no connection, no valid signature). Keeps "temp.ini".
std::string GetCurrentVersion(HttpGetter& http, const UpdateSettings& settings,
                              const std::string& programFolder);

// The start-up check: when the server's release is newer than this one,
// asks whether to download it; true when the user says Yes (the caller
// opens kVendorSite). Every failure is silent.
bool OfferNewerRelease(HttpGetter& http, const UpdateSettings& settings,
                       const std::string& programFolder, Prompt& prompt,
                       int runningRelease = kRunningRelease);

// "Look up on server": the lines of lbUPDATES. A failure is told through
// `prompt`; the lines added before it stay.
StringList GetInfoFromServer(HttpGetter& http, const UpdateSettings& settings,
                             const std::string& programFolder, Prompt& prompt);

}  // namespace orvel::update
