// OrvelUp: the web updater of Orvel Guard.
#include <QApplication>

#include "main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelUp"));
    orvel::gui::TUpdaterForm window;
    window.show();
    return app.exec();
}
