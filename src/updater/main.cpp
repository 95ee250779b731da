// OrvelUp: the web updater of Orvel Guard.
#include "qtsupport/application.hpp"
#include "updater/main_window.hpp"

int main(int argc, char** argv) {
    return orvel::gui::RunWindowProgram(argc, argv, {QStringLiteral("OrvelUp"), {}}, [] {
        return std::make_unique<orvel::gui::TUpdaterForm>();
    });
}
