// OrvelWiz: the setup wizard of Orvel Guard.
#include "qtsupport/application.hpp"
#include "store/settings_store.hpp"
#include "wizard/main_window.hpp"

int main(int argc, char** argv) {
    // Opened before the window so an import of the Windows account keys can
    // read it; a store that cannot be opened leaves the wizard able to show
    // its pages, and its save says that nothing was saved.
    std::unique_ptr<orvel::store::SettingsStore> store = orvel::store::SettingsStore::OpenDefault();
    return orvel::gui::RunWindowProgram(argc, argv, {QStringLiteral("OrvelWiz"), {}},
                                        [&] { return orvel::gui::MakeUserWizard(store.get()); });
}
