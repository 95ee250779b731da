/*
 * Runs the exit's save steps one after another through a wrapper that counts a false return or any
 * exception as a failure, records the step's name and goes on to the next step.
 */
#include "config/exit_sequence.hpp"

#include "config/options_io.hpp"

namespace orvel::config {

bool SaveAllAndEverything(store::SettingsStore& store, const Options& options,
                          const AccountBook& accounts, const ExitHooks& hooks,
                          std::vector<std::string>* failed_steps) {
    bool all_done = true;
    // all_done only ever goes from true to false, so one failure anywhere makes the whole sequence
    // return false.
    auto step = [&](const char* name, const std::function<bool()>& run) {
        bool done = false;
        try {
            done = !run || run();
        } catch (...) {
            // A step that throws has failed like one that says so.
        }
        if (done) return;
        all_done = false;
        if (failed_steps) failed_steps->emplace_back(name);
    };
    // A report whose option is off is skipped entirely, so it can neither fail nor appear in
    // failed_steps.
    if (options.settings.generate_deletion_report)
        step("deletion report", hooks.write_deletion_report);
    if (options.settings.generate_bouncing_report)
        step("bouncing report", hooks.write_bouncing_report);
    step("accounts", [&] { return SaveAccountdata(store, accounts); });
    step("settings", [&] { return SaveTopics(store, options, accounts.profile_box); });
    step("bouncing settings", [&] { return SaveBouncingdata(store, options); });
    step("personal lists", hooks.save_personal_lists);
    return all_done;
}

}  // namespace orvel::config
