#include "wizard/main_window.hpp"

namespace orvel::gui {

TWizardForm::TWizardForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Brennix' Orvel Setup Wizard"));
    resize(800, 560);
}

}  // namespace orvel::gui
