#include "config/exit_sequence.hpp"

#include "config/options_io.hpp"

namespace orvel::config {

namespace {
bool Run(const std::function<bool()>& hook) { return !hook || hook(); }
}  // namespace

bool SaveAllAndEverything(store::SettingsStore& store, const Options& options,
                          const AccountBook& accounts, const ExitHooks& hooks) {
    if (options.settings.generate_deletion_report && !Run(hooks.write_deletion_report))
        return false;
    if (options.settings.generate_bouncing_report && !Run(hooks.write_bouncing_report))
        return false;
    return SaveAccountdata(store, accounts) && SaveTopics(store, options, accounts.profile_box) &&
           SaveBouncingdata(store, options) && Run(hooks.save_personal_lists);
}

}  // namespace orvel::config
