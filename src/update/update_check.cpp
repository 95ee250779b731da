/*
 * Both checks fetch the signed version file through FetchVersionFile, each into its own local
 * copy, and read it with the version helpers. OfferNewerRelease compares release numbers and asks
 * only when the server is ahead. GetInfoFromServer builds display lines, telling a failed
 * signature by its own detail and any other failure by the connection message.
 */
#include "update/update_check.hpp"

#include "common/integer.hpp"
#include "update/updater_model.hpp"
#include "update/version_fetch.hpp"
#include "update/version_info.hpp"

namespace orvel::update {

std::string GetCurrentVersion(HttpGetter& http, const UpdateSettings& settings,
                              const std::string& programFolder) {
    const FetchedVersionFile fetched =
        FetchVersionFile(http, settings, programFolder, kStartUpCopy);
    if (!fetched.Ok()) return {};
    return std::to_string(ReleaseNumber(fetched.text));
}

bool OfferNewerRelease(HttpGetter& http, const UpdateSettings& settings,
                       const std::string& programFolder, Prompt& prompt, int runningRelease) {
    const std::string version = GetCurrentVersion(http, settings, programFolder);
    // Text that does not parse counts as 0 and is never newer: a server release of 151 against a
    // running 150 asks, 150 does not.
    const int server = ParseInteger<int>(version).value_or(0);
    if (version.empty() || server <= runningRelease) return false;
    return prompt.AskYesNo(kNewerReleaseQuestion, {}, Answer::No);
}

StringList GetInfoFromServer(HttpGetter& http, const UpdateSettings& settings,
                             const std::string& programFolder, Prompt& prompt) {
    StringList lines;
    const FetchedVersionFile fetched =
        FetchVersionFile(http, settings, programFolder, kListingCopy);
    if (!fetched.Ok()) {
        prompt.Message(fetched.failure == FetchFailure::Signature ? fetched.detail
                                                                  : kConnectionFailed);
        return lines;
    }
    lines.push_back("Currently available on " + ServerHost(settings) +
                    " are the following updates:");
    const IniText ini(fetched.text);
    // This line reads the raw INI, with "0" and the integer default for missing values, before
    // ReadVersionInfo parses the items; when that parse fails, the two lines already added stay.
    lines.push_back("Full Install version " +
                    DottedVersion(ini.ReadString("CurrentVersion", "version", "0")) +
                    " dated :" + SlashedDate(ini.ReadInteger("CurrentVersion", "time")));
    const std::optional<VersionInfo> info = ReadVersionInfo(fetched.text);
    if (!info) {
        prompt.Message(kConnectionFailed);
        return lines;
    }
    for (const UpdateItem& item : info->items)
        lines.push_back(item.section + " for " + item.usertype + " Users, dated " +
                        SlashedDate(item.time));
    lines.push_back("Use Updater to download the upgrades to your computer...");
    return lines;
}

}  // namespace orvel::update
