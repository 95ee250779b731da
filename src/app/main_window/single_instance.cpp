#include "app/main_window/single_instance.hpp"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace orvel::gui {

namespace {
constexpr int kConnectMs = 1000;
const QByteArray kRaise = QByteArrayLiteral("raise\n");
}  // namespace

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // A later start says so; a peer that only looks whether we are
            // here says nothing.
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains(kRaise)) emit raiseRequested();
            });
        }
    });
}

QString SingleInstance::UserSocketName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("orvel.instance"));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("orvel-%1.instance").arg(static_cast<qulonglong>(::getuid())));
}

bool SingleInstance::Contact(bool raise) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    if (raise) {
        socket.write(kRaise);
        socket.waitForBytesWritten(kConnectMs);
    }
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::RaiseRunningInstance() const { return Contact(true); }

bool SingleInstance::Listen() {
    // Qt would replace a socket in use: ask first whether anyone answers on it.
    if (Contact(false)) return false;
    // What is left is a socket of an instance that crashed.
    QLocalServer::removeServer(name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(name_);
}

}  // namespace orvel::gui
