/*
 * Builds the updater's window and the objects its model talks through, and ties their lifetimes to
 * the window. MakeUpdaterWindow reads the update settings from the default settings store, builds
 * a Parts holding the prompt, event pump, HTTP client and UpdaterModel, and hands it to
 * UpdaterWindow. The window passes the model's address to the form and then keeps the Parts.
 */
#include "updater/updater_program.hpp"

#include <QDateTime>
#include <QLocale>

#include "app/bridge/qt_event_pump.hpp"
#include "app/bridge/qt_prompt.hpp"
#include "contacts/program_start.hpp"
#include "platform/paths.hpp"
#include "store/settings_store.hpp"
#include "update/http_client.hpp"
#include "update/updater_model.hpp"
#include "updater/main_window.hpp"

namespace orvel::gui {

namespace {

// The window together with what its model uses; they go when it goes.
class UpdaterWindow : public TUpdaterForm {
  public:
    struct Parts {
        QtPrompt prompt;
        QtEventPump pump;
        update::HttpClient http;
        update::UpdaterModel model;

        // Members are built in declaration order, so pump exists before http is given it, and
        // prompt and http exist before Ports hands them to the model.
        explicit Parts(const update::UpdateSettings& settings)
            : http({}, pump), model(Ports(settings)) {}

        update::UpdaterPorts Ports(const update::UpdateSettings& settings) {
            update::UpdaterPorts ports{prompt, http, GetAppPath(), settings};
            ports.startProgram = [](const std::string& path) {
                return StartProgram(LaunchCommand{path, {}});
            };
            // Turns seconds since the epoch into a date only, in the default locale's short
            // format, dropping the time of day.
            ports.shortDate = [](std::time_t t) {
                return QLocale()
                    .toString(QDateTime::fromSecsSinceEpoch(t).date(), QLocale::ShortFormat)
                    .toStdString();
            };
            return ports;
        }
    };

    // The base gets the model's address before the move into parts_; the address stays valid
    // because the move transfers only the pointer, not the heap-held Parts.
    explicit UpdaterWindow(std::unique_ptr<Parts> parts)
        : TUpdaterForm(&parts->model), parts_(std::move(parts)) {}

  private:
    std::unique_ptr<Parts> parts_;
};

update::UpdateSettings StoredSettings() {
    const std::unique_ptr<store::SettingsStore> store = store::SettingsStore::OpenDefault();
    return update::ReadUpdateSettings(store.get());
}

}  // namespace

std::unique_ptr<QWidget> MakeUpdaterWindow() {
    return std::make_unique<UpdaterWindow>(
        std::make_unique<UpdaterWindow::Parts>(StoredSettings()));
}

}  // namespace orvel::gui
