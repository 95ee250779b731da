#include "app/main_window/single_instance.hpp"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace orvel::gui {

namespace {
constexpr int kConnectMs = 1000;
const QByteArray kRaise = QByteArrayLiteral("raise\n");
}  // namespace

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // Any peer that connects is a later start: it needs to say nothing.
            emit raiseRequested();
        }
    });
}

QString SingleInstance::UserSocketName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("orvel.instance"));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("orvel-%1.instance").arg(static_cast<qulonglong>(::getuid())));
}

bool SingleInstance::RaiseRunningInstance() const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen() {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(name_)) return true;
    // A socket left by an instance that crashed: nobody answers on it.
    if (RaiseRunningInstance()) return false;
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}

}  // namespace orvel::gui
