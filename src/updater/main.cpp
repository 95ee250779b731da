// OrvelUp: the web updater of Orvel Guard.
#include "qtsupport/application.hpp"
#include "updater/updater_program.hpp"

int main(int argc, char** argv) {
    return orvel::gui::RunWindowProgram(argc, argv, {QStringLiteral("OrvelUp"), {}},
                                        [] { return orvel::gui::MakeUpdaterWindow(); });
}
