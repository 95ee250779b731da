// The Bouncing Center: every message of the deletion log, newest first,
// with a mark for those whose excerpt is still in the quarantine folder;
// the Log-Book written from it; and "Rescue" and "Bounce", which answer
// logged deletions with a bouncer for the next sending run.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "bounce/bounce_queue.hpp"
#include "bounce/bouncer.hpp"
#include "bounce/reports.hpp"
#include "common/text.hpp"
#include "config/options.hpp"
#include "cycle/cycle_ports.hpp"
#include "cycle/desktop_views.hpp"
#include "cycle/list_model.hpp"

namespace orvel {

// The row icons of the list.
inline constexpr int kIconNoExcerpt = 0;
inline constexpr int kIconExcerpt = 3;  // a green square: the excerpt can be opened
inline constexpr int kIconQueued = 4;   // a bouncer waits for the next sending run

inline constexpr char kBouncingCenterHeader[] =
    "Bounce, Rescue or Sort out Deleted Messages [Double-click to open quarantined -green "
    "square- message]";
inline constexpr int kBouncingCenterColumns = 9;

// The deletion log's columns as the list holds them (after the caption).
enum class LogColumn : std::size_t {
    Account = 0,
    Comment = 1,
    Subject = 2,
    From = 3,
    Number = 4,
    CC = 5,
    SizeKb = 6,
    Date = 7,
};

class BouncingCenter {
  public:
    struct Ports {
        const config::Options& options;
        TemplatesPort& templates;
        StatusView* status;  // none: nothing told (bound once the window exists)
        // Queues a bouncer (the bounce queue's Add); false when nothing was queued.
        std::function<bool(std::optional<Bouncer>)> queue;
        // The full address shown on the "Account Data" page.
        std::function<std::string()> accountPageAddress;
        // "Clear MQE", for the threshold rule.
        std::function<void()> clearQuarantine;
        // The local time for the templates and the Log-Book; now when not set.
        std::function<std::time_t()> now;
    };

    BouncingCenter(std::string appPath, std::string quarantineFolder, Ports ports);

    void BindStatus(StatusView* status) { ports_.status = status; }

    // LoadBouncers: the list refilled from the deletion log, then the
    // threshold rule (too many quarantined files: "Clear MQE").
    void LoadBouncers();

    // The rows, highest number first, as the page shows them.
    const ListModel& list() const { return list_; }
    // The nine column captions; the first is empty.
    const StringList& captions() const { return captions_; }

    // The excerpt of a row: folder + the subject as a file name + "-" + n + ".eml".
    std::string ExcerptPath(std::size_t row) const;
    // generatereport: the Log-Book rows, one per list row, linked only when
    // the excerpt exists; every text from the log escaped.
    StringList generatereport() const;
    // "Report": writes the Log-Book and opens it; nothing with an empty list.
    ReportOutcome tlbtnPrintreportClick(const FileOpener& open) const;
    // lvbouncersDblClick: opens the excerpt of the first selected row.
    void lvbouncersDblClick(const RowSelection& selected, const FileOpener& open) const;

    // BounceSend: one bouncer from row `row` with the current template of
    // `kind` (Rejection for "Bounce", Rescue for "Rescue"); false when the
    // row names no valid address to answer (nothing queued).
    bool BounceSend(std::size_t row, TemplateKind kind);
    // "Rescue" and "Bounce": BounceSend for each selected row, top to
    // bottom; a queued row shows icon 4. Returns the number queued.
    int tlbtnrejectClick(const RowSelection& selected, TemplateKind kind);

  private:
    std::string appPath_;
    std::string quarantineFolder_;
    Ports ports_;
    ListModel list_;
    StringList captions_;
    bool clearing_ = false;  // the threshold rule's "Clear MQE" runs

    std::time_t Now() const;
    void Tell(int panel, const std::string& text);
    const std::string& Field(std::size_t row, LogColumn column) const;
};

}  // namespace orvel
