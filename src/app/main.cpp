// orvel: the main program of Orvel Guard.
#include <memory>

#include "app/main_window/main_window.hpp"
#include "app/main_window/orvel_program.hpp"

int main(int argc, char** argv) {
    std::unique_ptr<orvel::gui::OrvelProgram> program;
    return orvel::gui::RunWindowProgram(argc, argv, orvel::gui::OrvelIdentity(), [&program] {
        program = std::make_unique<orvel::gui::OrvelProgram>();
        return program->MakeMainWindow();
    });
}
