// OrvelWiz: the setup wizard of Orvel Guard.
#include "qtsupport/application.hpp"
#include "wizard/main_window.hpp"

int main(int argc, char** argv) {
    return orvel::gui::RunWindowProgram(argc, argv, {QStringLiteral("OrvelWiz"), {}},
                                        [] { return std::make_unique<orvel::gui::TWizardForm>(); });
}
