// OrvelWiz: the setup wizard of Orvel Guard.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("OrvelWiz");
    QMainWindow window;
    window.setObjectName("Form1");
    window.setWindowTitle(QStringLiteral("Brennix' Orvel Setup Wizard"));
    window.resize(560, 400);
    window.show();
    return app.exec();
}
