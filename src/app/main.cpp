// orvel: the main program of Orvel Guard.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("orvel");
    QMainWindow window;
    window.setObjectName("FrmMain");
    window.setWindowTitle(QStringLiteral("Brennix' Orvel Guard!- 1.5"));
    window.resize(800, 560);
    window.show();
    return app.exec();
}
