// OrvelUp without its window: the rows of the items the server offers, the
// run that downloads the ticked ones, "Abort Download", the status texts
// and the progress. The window shows this model and forwards clicks.
//
// An item is installed only when its name is a plain file name, the signed
// version file gives its SHA-256 and the downloaded bytes match it. The
// download goes to a fresh temporary file in the program folder, is synced
// and checked; only then does the old file get its ".ovb" backup (a second
// name of it) and the new one replace it in one rename, so the item never
// goes missing. Where the folder knows no second names the old file is
// moved to the backup and put back should the rename fail. Abort ends the
// run.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/prompt.hpp"
#include "update/http_client.hpp"
#include "update/update_settings.hpp"

namespace orvel::update {

// Texts the window and the tests share.
inline constexpr char kGaugeReady[] = "Gauge is ready";
inline constexpr char kConnectionOk[] = "Connection with BRENNIX' server OK";
inline constexpr char kConnectionFailed[] =
    "Connection with BRENNIX' server failed!\rPlease retry later...";
inline constexpr char kOperationAborted[] = "Operation aborted";
inline constexpr char kDownloadFailed[] = "Download failed";
inline constexpr char kUpdateCompleted[] = "Update completed. Please restart Orvel";
inline constexpr char kBackupSuffix[] = ".ovb";

struct UpdaterRow {
    std::string caption;     // the item's section
    std::string localDate;   // the program folder's copy, or "No such file"
    std::string serverDate;  // SlashedDate of the item's "time"
    std::string name;        // the file (not shown)
    std::string sha256;
    bool ticked = false;
};

struct UpdaterPorts {
    Prompt& prompt;
    HttpGetter& http;
    std::string programFolder;  // ends with "/"
    UpdateSettings settings;
    // Starts a program of the folder without a shell; empty when it started,
    // else why not.
    std::function<std::string(const std::string& path)> startProgram = {};
    // A file's modification time in the user's short date format.
    std::function<std::string(std::time_t)> shortDate = {};
    // Why the program folder cannot be written, or empty; null: a file is
    // made there and removed.
    std::function<std::string(const std::string& folder)> folderProblem = {};
};

class UpdaterModel {
  public:
    explicit UpdaterModel(UpdaterPorts ports);

    // Fetches and lists. False after the failure was told: the updater closes.
    bool GetInfoFromServer();
    // "Update my Selection".
    void UpdateSelection();
    // "Abort Download": ends the transfer and the run.
    void AbortDownload();

    const std::vector<UpdaterRow>& rows() const { return rows_; }
    void SetTicked(std::size_t row, bool ticked);
    const std::string& status() const { return status_; }
    // "Version on server is: " and the release's dotted version once listed.
    const std::string& versionCaption() const { return versionCaption_; }
    // The third column's caption: "On " and the server's host name.
    std::string serverColumnCaption() const;
    bool running() const { return running_; }
    bool progressVisible() const { return progressVisible_; }
    std::int64_t progressMax() const { return progressMax_; }
    std::int64_t progressPosition() const { return progressPos_; }
    int filesFetched() const { return filesFetched_; }

    // Told after every change of the rows, status or progress.
    std::function<void()> changed;

  private:
    enum class Step { Next, EndRun };

    UpdaterPorts ports_;
    std::vector<UpdaterRow> rows_;
    std::string status_ = kGaugeReady;
    std::string versionCaption_ = "Version on server is: ";
    bool running_ = false;
    bool abort_ = false;
    bool progressVisible_ = false;
    std::int64_t progressMax_ = 0;
    std::int64_t progressPos_ = 0;
    int filesFetched_ = 0;

    Step UpdateOne(const UpdaterRow& row);
    // Downloads into a fresh temporary file; its path, or empty after the
    // failure was told (`aborted` says whether the user ended it).
    std::string Download(const UpdaterRow& row, bool& aborted);
    bool Install(const std::string& name, const std::string& temp);
    void Refuse(const std::string& status, const std::string& message);
    void SetStatus(std::string text);
    HttpEvents ProgressEvents();
    void Changed();
};

// The local date column of a file: its modification date, or "No such file".
std::string LocalFileDate(const std::string& path,
                          const std::function<std::string(std::time_t)>& shortDate);

}  // namespace orvel::update
