// Writes a settings store with one account for the check-cycle benchmark:
//   orvel_bench_cycle_setup STORE POST_OFFICE USER PASSWORD [incremental]
// The account is the only one ticked; the delivery method is "Selected
// accounts simultaneously".
#include <iostream>
#include <string>

#include "config/accounts.hpp"
#include "config/options.hpp"
#include "config/options_io.hpp"
#include "platform/scripted_prompt.hpp"
#include "store/settings_store.hpp"

int main(int argc, char** argv) {
    using namespace orvel;
    if (argc < 5) {
        std::cerr
            << "usage: orvel_bench_cycle_setup STORE POST_OFFICE USER PASSWORD [incremental]\n";
        return 2;
    }
    std::string error;
    auto store = store::SettingsStore::Open(argv[1], &error);
    if (!store || !config::PrepareAccountSlots(*store)) {
        std::cerr << "cannot prepare " << argv[1] << ": " << error << "\n";
        return 1;
    }
    ScriptedPrompt prompt;
    config::AccountBook book;
    config::GetAccoundata(*store, book, prompt);
    if (book.accounts.empty()) return 1;
    for (auto& a : book.accounts) a.included = false;
    config::Account& a = book.accounts[0];
    a.full_address = std::string(argv[3]) + "@example.org";
    a.post_office = argv[2];
    a.user = argv[3];
    a.password = argv[4];
    a.email_called = "0";
    a.included = true;
    config::Options options;
    options.bouncing.all_or_selected = config::kSelectedSimultaneously;
    options.bouncing.incremental_delivery = argc > 5 && std::string(argv[5]) == "incremental";
    return config::SaveAccountdata(*store, book) && config::SaveBouncingdata(*store, options) ? 0
                                                                                              : 1;
}
