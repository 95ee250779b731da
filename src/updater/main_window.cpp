#include "updater/main_window.hpp"

namespace orvel::gui {

TUpdaterForm::TUpdaterForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Brennix' Orvel Web Updater"));
    resize(800, 560);
}

}  // namespace orvel::gui
