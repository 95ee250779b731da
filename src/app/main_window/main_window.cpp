#include "app/main_window/main_window.hpp"

// The resources live in a static library: nothing would pull them into the
// program unless they are initialised by name (outside any namespace).
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace orvel::gui {

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Brennix' Orvel Guard!- 1.5"));
    resize(800, 560);
}

ProgramIdentity OrvelIdentity() {
    InitAppResources();
    return {QStringLiteral("orvel"), QStringLiteral(":/orvel/orvel.png")};
}

}  // namespace orvel::gui
