// orvel's first start: a store nobody has set up yet is offered to the
// setup wizard before orvel fills it with its initial values.
#pragma once

#include <functional>
#include <string>

namespace orvel {

class Prompt;

namespace setup {

inline constexpr const char* kRunWizardQuestion =
    "Brennix' Orvel Guard has not been set up yet.\r"
    "Run the Setup Wizard now? It finds the accounts your mail programs know.";

// True when the store at `storePath` does not exist, or holds neither
// accounts nor settings (it is not created here).
bool StoreNeverSetUp(const std::string& storePath);

// On a store never set up, asks whether to run the wizard and, on Yes,
// starts it with `startWizard` (a text it returns is a failure, told to the
// user). True when the wizard started: orvel then ends without loading, so
// that its exit cannot overwrite what the wizard saves.
bool OfferSetupWizard(Prompt& prompt, const std::string& storePath,
                      const std::function<std::string()>& startWizard);

}  // namespace setup
}  // namespace orvel
