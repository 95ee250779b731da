// The check cycle's port onto the analysis, the verdict score and the lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_settings.hpp"
#include "analysis/reference_lists.hpp"
#include "config/options.hpp"
#include "cycle/cycle_ports.hpp"
#include "lists/lists.hpp"

namespace orvel {

class AnalysisBridge : public AnalysisPort {
  public:
    // `templates` gives the Heavy template for overweight messages (may be null).
    AnalysisBridge(const config::Options& options, ListsModel& lists,
                   const TemplatesPort* templates = nullptr);

    // The address-book entries the verdict consults.
    std::vector<std::string> addressBook;

    void Analyze(TTavMsg& m) override;
    VerdictResult Verdict(TTavMsg& m) override;
    bool IsKnownNewsletter(const std::string& text) const override;
    bool HasDangerousAttachment(const TTavMsg& m) const override;
    std::string ShortDate(const std::string& date) const override;
    int MarkerIndex(const TTavMsg& m) const override;
    void ProtectSender(const std::string& sender) override;

    // For a run in which nobody can change the options (a command-line
    // analysis): the settings are then read once, at the next message, and
    // kept, where a check in orvel reads them anew before each message
    // since the user may change them while it runs.
    void KeepSettingsForTheRun() { keep_settings_ = true; }

  private:
    const config::Options& options_;
    ListsModel& lists_;
    const TemplatesPort* templates_;
    AnalysisSettings settings_;
    std::optional<ReferenceLists> reference_;
    ForbiddenWordsCache forbidden_cache_;
    std::uint64_t revision_ = 0;
    bool keep_settings_ = false;
    bool settings_taken_ = false;

    // The settings as they stand now, and the reference lists compiled anew
    // when the lists have changed since.
    void Refresh();
};

}  // namespace orvel
