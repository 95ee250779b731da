// orvel: the main program of Orvel Guard.
#include "app/main_window/main_window.hpp"

int main(int argc, char** argv) {
    return orvel::gui::RunWindowProgram(argc, argv, orvel::gui::OrvelIdentity(),
                                        [] { return std::make_unique<orvel::gui::TFrmMain>(); });
}
