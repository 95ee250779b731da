// The exit's saving sequence: reports that are due, the accounts, the
// settings, the bouncing settings and the personal lists, in that order.
// The steps that belong to other parts of the program come in as hooks, so
// this sequence stays the one place that fixes the order. Every step runs
// whatever happened to the ones before it: a report that cannot be written
// is no reason to lose the user's settings or lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/accounts.hpp"
#include "config/options.hpp"
#include "store/settings_store.hpp"

namespace orvel::config {

struct ExitHooks {
    // Each returns false on a failure (or throws). An unset hook counts as done.
    std::function<bool()> write_deletion_report;  // when its option is ticked
    std::function<bool()> write_bouncing_report;  // when its option is ticked
    std::function<bool()> save_personal_lists;    // the four list files, in their order
};

// Runs every step in order. False when a step failed or threw; its name
// ("deletion report", "bouncing report", "accounts", "settings", "bouncing
// settings", "personal lists") is then added to `failed_steps` when given.
// The release of the in-memory lists is left to the caller, which still
// needs the messages for the exit's bounce dispatch.
bool SaveAllAndEverything(store::SettingsStore& store, const Options& options,
                          const AccountBook& accounts, const ExitHooks& hooks,
                          std::vector<std::string>* failed_steps = nullptr);

}  // namespace orvel::config
