// The exit's saving sequence: reports that are due, the accounts, the
// settings, the bouncing settings and the personal lists, in that order.
// The steps that belong to other parts of the program come in as hooks, so
// this sequence stays the one place that fixes the order and the rule that a
// failed step abandons the steps after it.
#pragma once

#include <functional>

#include "config/accounts.hpp"
#include "config/options.hpp"
#include "store/settings_store.hpp"

namespace orvel::config {

struct ExitHooks {
    // Each returns false on a failure. An unset hook counts as done.
    std::function<bool()> write_deletion_report;  // when its option is ticked
    std::function<bool()> write_bouncing_report;  // when its option is ticked
    std::function<bool()> save_personal_lists;    // the four list files, in their order
};

// False when a step failed; the steps after it did not run. The release of
// the in-memory lists is left to the caller, which still needs the messages
// for the exit's bounce dispatch.
bool SaveAllAndEverything(store::SettingsStore& store, const Options& options,
                          const AccountBook& accounts, const ExitHooks& hooks);

}  // namespace orvel::config
