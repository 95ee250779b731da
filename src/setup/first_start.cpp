/*
 * Checks, on orvel's first start, whether the store is still untouched and, if so, offers the
 * setup wizard. The store is only opened and read here, never created. True tells the caller the
 * wizard has started.
 */
#include "setup/first_start.hpp"

#include <filesystem>

#include "config/store_layout.hpp"
#include "platform/prompt.hpp"
#include "store/settings_store.hpp"

namespace orvel::setup {

bool StoreNeverSetUp(const std::string& storePath) {
    std::error_code ec;
    // A missing file counts as never set up only when the existence check itself did not fail; an
    // error code gives false.
    if (!std::filesystem::exists(storePath, ec)) return !ec;
    auto store = store::SettingsStore::Open(storePath);
    if (!store) return false;  // orvel's own start tells why it cannot be opened
    return !store->KeyExists(store::Root::CurrentUser, config::kAccountsKey) &&
           !store->KeyExists(store::Root::CurrentUser, config::kSettingsKey);
}

bool OfferSetupWizard(Prompt& prompt, const std::string& storePath,
                      const std::function<std::string()>& startWizard) {
    // The question is asked only for a store never set up, and the wizard starts only on Yes.
    if (!StoreNeverSetUp(storePath) || !prompt.AskYesNo(kRunWizardQuestion)) return false;
    const std::string failure = startWizard();
    if (failure.empty()) return true;
    prompt.Message(failure);
    return false;
}

}  // namespace orvel::setup
