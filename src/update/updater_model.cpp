/*
 * Drives the updater window: GetInfoFromServer fills one row per item of the signed version file,
 * and UpdateSelection takes each ticked row through UpdateOne, Download and Install. A download
 * goes to a temporary file in the program folder while its SHA-256 is computed, is compared with
 * the signed checksum, and only then replaces the item, the old file kept under kBackupSuffix.
 * Progress, status and the abort flag live in the model, and each change is announced through the
 * changed callback. UpdateSelection has rows to work on only after GetInfoFromServer succeeded.
 */
#include "update/updater_model.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/safe_file.hpp"
#include "update/file_name.hpp"
#include "update/release_signature.hpp"
#include "update/version_fetch.hpp"
#include "update/version_info.hpp"

namespace orvel::update {

namespace {

// 512 MiB; Download refuses a body past this, which ends the GET as SinkFailed.
constexpr std::int64_t kMaxItemBytes = 512LL * 1024 * 1024;

// Why the program folder cannot take a new file, or empty when it can. A
// file is made and removed: that, not the mode bits, is what the
// download needs.
std::string FolderNotWritable(const std::string& folder) {
    // The folder is joined without a separator, so it must end with "/"; mkstemp replaces the six
    // X's.
    std::string probe = folder + ".orvel-probe-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return {};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried, and a short write goes on with the rest.
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string DefaultShortDate(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, "%x", &local);
    return text;
}

}  // namespace

std::string LocalFileDate(const std::string& path,
                          const std::function<std::string(std::time_t)>& shortDate) {
    struct stat st {};
    // Anything that is not a regular file, such as a folder under the item's name, shows as
    // missing.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "No such file";
    return shortDate ? shortDate(st.st_mtime) : DefaultShortDate(st.st_mtime);
}

UpdaterModel::UpdaterModel(UpdaterPorts ports) : ports_(std::move(ports)) {}

std::string UpdaterModel::serverColumnCaption() const {
    return "On " + ServerHost(ports_.settings);
}

void UpdaterModel::Changed() {
    if (changed) changed();
}

void UpdaterModel::SetStatus(std::string text) {
    status_ = std::move(text);
    Changed();
}

void UpdaterModel::SetTicked(std::size_t row, bool ticked) {
    if (row < rows_.size()) rows_[row].ticked = ticked;
}

HttpEvents UpdaterModel::ProgressEvents() {
    HttpEvents events;
    events.begin = [this](std::int64_t expected) {
        // An unknown length of -1, or 0, sets the maximum to 0.
        progressMax_ = expected > 0 ? expected : 0;
        Changed();
    };
    events.work = [this](std::int64_t received) {
        progressPos_ = received;
        Changed();
    };
    // The flag is read between pieces, so AbortDownload, reached through the pumped events, ends
    // the running GET.
    events.abort = [this] { return abort_; };
    return events;
}

bool UpdaterModel::GetInfoFromServer() {
    rows_.clear();
    const FetchedVersionFile fetched = FetchVersionFile(
        ports_.http, ports_.settings, ports_.programFolder, kListingCopy, ProgressEvents());
    std::optional<VersionInfo> info;
    // A fetch that succeeded but does not parse is reported with the connection message too.
    if (fetched.Ok()) info = ReadVersionInfo(fetched.text);
    if (!info) {
        const bool badSignature = fetched.failure == FetchFailure::Signature;
        SetStatus(badSignature ? "The version information is not signed by the release key"
                               : kConnectionFailed);
        ports_.prompt.Message(badSignature ? fetched.detail : kConnectionFailed);
        return false;
    }
    for (const UpdateItem& item : info->items) {
        UpdaterRow row;
        row.caption = item.section;
        row.name = item.name;
        row.sha256 = item.sha256;
        row.serverDate = SlashedDate(item.time);
        // A name that is not plain is shown as missing without touching the disk; UpdateOne
        // refuses it later.
        row.localDate = IsPlainFileName(item.name)
                            ? LocalFileDate(ports_.programFolder + item.name, ports_.shortDate)
                            : "No such file";
        rows_.push_back(std::move(row));
    }
    versionCaption_ = "Version on server is: " + DottedVersion(info->version);
    SetStatus(kConnectionOk);
    return true;
}

void UpdaterModel::AbortDownload() {
    abort_ = true;
    progressPos_ = 0;
    Changed();
}

void UpdaterModel::UpdateSelection() {
    progressVisible_ = true;
    progressPos_ = 0;
    Changed();
    // A second click during a run, which the pumped events allow, only resets the progress bar.
    if (running_) return;
    abort_ = false;
    filesFetched_ = 0;
    const std::string why = ports_.folderProblem ? ports_.folderProblem(ports_.programFolder)
                                                 : FolderNotWritable(ports_.programFolder);
    if (!why.empty()) {
        const std::string text = "Orvel folder " + ports_.programFolder +
                                 " cannot be written by you (" + why +
                                 "), so its files are left as they are.";
        SetStatus(text);
        ports_.prompt.Message(text + "\rPlease ask whoever installed Orvel Guard to update it.");
        return;
    }
    running_ = true;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const UpdaterRow row = rows_[i];
        if (!row.ticked || row.name.empty()) continue;
        // EndRun, from an abort or a declined backup question, skips the remaining rows; every
        // other failure goes on to the next row.
        if (UpdateOne(row) == Step::EndRun) break;
    }
    running_ = false;
    // A run ended by an abort reports no completion, even when earlier files arrived.
    if (filesFetched_ > 0 && status_ != kOperationAborted) {
        SetStatus(kUpdateCompleted);
        ports_.prompt.Message(kUpdateCompleted);
    }
    Changed();
}

void UpdaterModel::Refuse(const std::string& status, const std::string& message) {
    SetStatus(status);
    ports_.prompt.Message(message);
}

UpdaterModel::Step UpdaterModel::UpdateOne(const UpdaterRow& row) {
    const std::string& name = row.name;
    if (!IsPlainFileName(name)) {
        Refuse("Refused: \"" + name + "\" is not a plain file name",
               "The server names the file \"" + name +
                   "\", which is no plain file name in Orvel folder.\rIt was not downloaded.");
        return Step::Next;
    }
    if (row.sha256.empty()) {
        Refuse("Refused: no checksum for " + name,
               "The version information gives no SHA256 checksum for \"" + name +
                   "\".\rIt was not downloaded.");
        return Step::Next;
    }
    const std::string path = ports_.programFolder + name;
    const std::string backup = path + kBackupSuffix;
    // Both the item and an older backup exist, and Install will replace that backup, so the user
    // decides first.
    if (access(path.c_str(), F_OK) == 0 && access(backup.c_str(), F_OK) == 0) {
        // The old backup goes only once the new file is in place.
        if (!ports_.prompt.AskYesNo("Warning: Could not back up " + name +
                                        "\rDelete the existing backup file and continue?",
                                    {}, Answer::No))
            return Step::EndRun;
    }
    SetStatus("Downloading File " + name);
    bool aborted = false;
    const std::string temp = Download(row, aborted);
    // An empty path means failure, already reported by Download.
    if (temp.empty()) return aborted ? Step::EndRun : Step::Next;
    SetStatus("File " + name + " is now on your hard drive!");
    if (!Install(name, temp)) return Step::Next;
    ++filesFetched_;
    // Only the program's own executables are started, and only after the checksum matched and the
    // file is in place.
    if (IsOwnExecutable(name) && ports_.startProgram) {
        if (const std::string why = ports_.startProgram(path); !why.empty())
            SetStatus(name + " could not be started: " + why);
    }
    return Step::Next;
}

std::string UpdaterModel::Download(const UpdaterRow& row, bool& aborted) {
    // mkstemps keeps the 5-character suffix ".temp" and replaces the six X's before it.
    std::string temp = ports_.programFolder + "orvelDL-XXXXXX.temp";
    const int fd = mkstemps(temp.data(), 5);
    if (fd < 0) {
        Refuse(kDownloadFailed, std::string(kDownloadFailed) + "\r" + std::strerror(errno));
        return {};
    }
    Sha256 digest;
    std::int64_t size = 0;
    HttpEvents events = ProgressEvents();
    events.body = [&](std::string_view bytes) {
        size += static_cast<std::int64_t>(bytes.size());
        // size grows before the check, so the piece that crosses 512 MiB is refused; refused bytes
        // are never hashed.
        if (size > kMaxItemBytes || !WriteAll(fd, bytes)) return false;
        digest.Add(bytes);
        return true;
    };
    const HttpResult got =
        ports_.http.Get(ServerUrl(ports_.settings, std::string(kFilesFolder) + row.name), events);
    // fsync runs only after a complete GET; the descriptor is closed in every case before any
    // result is acted on.
    const bool synced = got.Ok() && fsync(fd) == 0;
    close(fd);
    auto fail = [&](const std::string& status, const std::string& message) {
        unlink(temp.c_str());
        Refuse(status, message);
        return std::string();
    };
    // An abort is handled first so the run ends; each failure below removes the temporary file
    // through fail.
    if (got.outcome == HttpOutcome::Aborted) {
        aborted = true;
        return fail(kOperationAborted, kDownloadFailed);
    }
    if (!got.Ok()) return fail(kDownloadFailed, std::string(kDownloadFailed) + "\r" + got.detail);
    if (!synced) return fail(kDownloadFailed, "Download failed\rThe file could not be written.");
    // row.sha256 must be lower-case hex, as HexDigest writes it, to match.
    if (digest.HexDigest() != row.sha256)
        return fail("Refused: " + row.name + " does not match its checksum",
                    "The file \"" + row.name + "\" from " + ServerHost(ports_.settings) +
                        " does not match the checksum of the signed version "
                        "information.\rIt was not installed and not started.");
    return temp;
}

bool UpdaterModel::Install(const std::string& name, const std::string& temp) {
    const std::string path = ports_.programFolder + name;
    const std::string backup = path + kBackupSuffix;
    struct stat old {};
    const bool hadFile = stat(path.c_str(), &old) == 0;
    // The new file takes the old file's permission bits; a new item gets 0755 when it is an own
    // executable, else 0644.
    const mode_t mode = hadFile ? (old.st_mode & 07777) : IsOwnExecutable(name) ? 0755 : 0644;
    chmod(temp.c_str(), mode);
    auto fail = [&](const std::string& why) {
        unlink(temp.c_str());
        Refuse(kDownloadFailed, std::string(kDownloadFailed) + "\r" + why);
        return false;
    };
    // The backup is a second name of the old file, so the item keeps its
    // name until the new file replaces it in one step. Where the folder
    // has no second names the old file moves, and comes back on a failure.
    bool movedAway = false;
    if (hadFile) {
        // An older backup is removed first, since link fails when its target exists; a missing
        // backup is fine.
        if (unlink(backup.c_str()) != 0 && errno != ENOENT)
            return fail("Could not back up " + name + ": " + std::strerror(errno));
        if (link(path.c_str(), backup.c_str()) != 0) {
            const int error = errno;
            // These errors mean the file system cannot add a second name here, so a rename is
            // tried instead; any other error stops the install.
            const bool noLinks = error == EPERM || error == ENOTSUP || error == EOPNOTSUPP ||
                                 error == EMLINK || error == EXDEV;
            if (!noLinks || rename(path.c_str(), backup.c_str()) != 0)
                return fail("Could not back up " + name + ": " + std::strerror(error));
            movedAway = true;
        }
        SetStatus("Previous file saved to backup file " + name + kBackupSuffix);
        ports_.prompt.Message("Previous file saved to backup file \"" + name + kBackupSuffix +
                              "\" in Orvel folder...");
    }
    // rename replaces the item in one step; with a linked backup the old file keeps both names
    // until this moment.
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        // Never leave the program without one of its files.
        if (movedAway) rename(backup.c_str(), path.c_str());
        return fail(why);
    }
    SyncParentFolder(path);
    return true;
}

}  // namespace orvel::update
