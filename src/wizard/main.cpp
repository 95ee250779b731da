// OrvelWiz: the setup wizard of Orvel Guard.
#include <QApplication>

#include "main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelWiz"));
    orvel::gui::TWizardForm window;
    window.show();
    return app.exec();
}
