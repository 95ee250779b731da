// Fetching the version-information file: the file and its detached
// signature from the update server, checked against the release key before
// anything in it is believed, then kept as a local copy in the program
// folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "update/http_client.hpp"
#include "update/update_settings.hpp"
#include "update/version_info.hpp"

namespace orvel::update {

enum class FetchFailure {
    None,
    Connection,  // no connection, an error status, a file too large
    Signature,   // the file came, but its signature is missing or wrong
};

struct FetchedVersionFile {
    FetchFailure failure = FetchFailure::Connection;
    std::string text;  // the verified file
    std::string detail;
    bool Ok() const { return failure == FetchFailure::None; }
};

// GETs "orvelver.ini" and "orvelver.ini.sig", verifies the signature with
// ReleaseKey(settings) and, when it holds, writes the text to
// `programFolder` + `copyName` (a copy that cannot be written is no
// failure: the text is at hand).
FetchedVersionFile FetchVersionFile(HttpGetter& http, const UpdateSettings& settings,
                                    const std::string& programFolder, std::string_view copyName,
                                    const HttpEvents& events = {});

// The message for a version file whose signature failed.
std::string SignatureFailureText(const UpdateSettings& settings);

}  // namespace orvel::update
