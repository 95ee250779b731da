// orvel: the main program of Orvel Guard.
#include <QApplication>

#include "main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvel"));
    orvel::gui::TFrmMain window;
    window.show();
    return app.exec();
}
