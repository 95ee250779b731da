/*
 * Sets up the bare main window: its object name, title and starting size.
 */
#include "main_window.hpp"

namespace orvel::gui {

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Brennix' Orvel Guard!- 1.5"));
    resize(800, 560);
}

}  // namespace orvel::gui
