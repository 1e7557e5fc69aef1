#include "shell/close_request_listener.h"

#include "base/close_request_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

namespace velkora::shell {

namespace {
// A client that says nothing useful is dropped after this long.
constexpr int kClientTimeoutMs = 5000;
} // namespace

CloseRequestListener::CloseRequestListener(QWidget* window)
    : QObject(window), m_window(window), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = CloseRequestChannel::serverName();
    // A socket left behind by a copy that was killed would block the name;
    // the single-instance lock already tells that no other copy is running.
    QLocalServer::removeServer(name);
    m_server->listen(name); // without the channel the program runs on
    connect(m_server, &QLocalServer::newConnection, this, &CloseRequestListener::onNewConnection);
}

bool CloseRequestListener::isListening() const {
    return m_server->isListening();
}

void CloseRequestListener::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QTimer::singleShot(kClientTimeoutMs, socket, &QLocalSocket::abort);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void CloseRequestListener::onReadyRead(QLocalSocket* socket) {
    const QByteArray request = CloseRequestChannel::closeRequest();
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > request.size())
            socket->abort(); // not a request this channel knows
        return;
    }
    const QByteArray line = socket->readLine(request.size() + 1);
    socket->disconnectFromServer();
    if (line != request || !m_window)
        return;
    emit closeRequested();
    // From the event loop, not from inside the socket's notification: the
    // window's closing may ask questions in a modal box.
    QTimer::singleShot(0, m_window, [window = m_window] {
        if (window)
            window->close();
    });
}

} // namespace velkora::shell
